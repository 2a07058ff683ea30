// Temporary declaration of the fatal-error routine until the output module is merged.
#pragma once

[[noreturn]] void fatal_error(const char *fmt, ...);
