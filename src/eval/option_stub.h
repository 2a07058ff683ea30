// Temporary declaration of the option reader until the option module is merged.
#pragma once

int option_int(const char *name);
