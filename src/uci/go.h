// The go command and the final bestmove.
#pragma once

// Reads the go line (writable), sets the limits and runs the whole search.
void parse_go(char *line);
// Sends the closing statistics, the hash fullness and the bestmove line.
void report_best_move();
