// Static exchange evaluation: the value of a move's sequence of captures on its
// destination square, and the table of exchange values by piece code.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"

// Value of each piece code in an exchange; -1 for values that are no piece code.
extern const std::array<int32_t, 256> exchange_value;

// Every man enters its colour's attacker list at most once (as a direct attacker
// or once the man in front of it on the line has captured), and a colour has at
// most sixteen men, so sixteen entries can never overflow.
constexpr int EXCHANGE_LIST_CAPACITY = 16;

// The attackers of one square for one colour, highest piece code first: the
// last entry is the cheapest, the next to capture.
struct exchange_list {
    int32_t count;
    int32_t square[EXCHANGE_LIST_CAPACITY];
};

// The working state of one exchange: the board, the square and both lists.
struct exchange_state {
    const board *b;
    int32_t target;
    exchange_list list[2];
};

int32_t exchange_eval(move m, const board *b);
// Best gain for `colour` from capturing a man worth `value` on the target square.
int32_t exchange_step(exchange_state *state, int colour, int32_t value);
