// Stand-in for the go command until the search is merged: no search, no output.
#include "uci/go.h"

void parse_go(char *) {}
void report_best_move() {}
