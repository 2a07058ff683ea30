// Temporary declaration of the evasion test until the move generator is merged.
#pragma once

#include "board/attack.h"

bool evasion_exists(board *b, const checkers *ch);
