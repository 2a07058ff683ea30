// Temporary declarations of the attack queries until the attack and generator modules are merged.
#pragma once

#include "board/board.h"

struct checkers {
    int32_t count;
    int32_t square[3];
    int32_t step[3];
};

bool square_attacked_by(const board *b, int square, int colour);
void find_king_checkers(checkers *ch, const board *b);
bool evasion_exists(board *b, const checkers *ch);
