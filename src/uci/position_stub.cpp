// Stand-in for the position command until the move code is merged.
#include "uci/position.h"

void handle_position(char *) {}
