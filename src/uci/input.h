// Looking for commands while a search runs on the command thread.
#pragma once

// True when a command is taken to be waiting on standard input (also when the test fails, so that
// the reader then meets the end of input or the error). Never blocks, never reads.
bool stdin_has_input();

// Serves every waiting command line until none is left or thread 0 has been told to stop.
void poll_input();
