// Temporary stand-in for the static exchange until the board module's is merged.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

int32_t exchange_eval(move m, const board *b);
