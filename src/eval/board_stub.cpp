// Stand-in for the board module's constant tables until its code is merged.
#include "board/board.h"

const int32_t rank_flip[2] = {0, 15};
