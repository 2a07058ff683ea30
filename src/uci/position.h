// The position command.
#pragma once

// Sets the global board from a position command line (writable: it is cut in place).
void handle_position(char *line);
