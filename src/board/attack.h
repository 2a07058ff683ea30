// Attack tables indexed by square differences, and the attack queries built on
// them: is a square attacked, is a path clear, does a man block a king line,
// and which men give check to the side to move.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "board/lines.h"

// The difference of two playing squares lies in -119..+119; tables indexed by a
// difference d are read at d + DELTA_OFFSET.
constexpr int DELTA_OFFSET = 119;
constexpr int DELTA_SIZE = 239;
// step_mask is indexed by a step in -17..+17, read at step + STEP_OFFSET.
constexpr int STEP_OFFSET = 17;
constexpr int STEP_SIZE = 35;

// Piece-code bits of every kind of man that attacks along a difference.
extern const std::array<int32_t, DELTA_SIZE> delta_mask;
// The step leading along a difference (knight jump or slider step), else 0.
extern const std::array<int32_t, DELTA_SIZE> delta_step;
// The slider step of a diagonal or straight difference, else 0.
extern const std::array<int32_t, DELTA_SIZE> delta_line_step;
// The slider bits of the men that move along a step.
extern const std::array<int32_t, STEP_SIZE> step_mask;
// The bits of delta_mask over the differences to the squares near a square (its eight neighbours
// and the two squares two files away, where a king castles): a man whose code meets
// delta_near_mask[square - man + DELTA_OFFSET] may attack a square near `square`.
extern const std::array<int32_t, DELTA_SIZE> delta_near_mask;

inline int32_t delta_mask_of(int diff) {
    assert(diff >= -DELTA_OFFSET && diff <= DELTA_OFFSET);
    return delta_mask[diff + DELTA_OFFSET];
}
inline int32_t delta_line_step_of(int diff) {
    assert(diff >= -DELTA_OFFSET && diff <= DELTA_OFFSET);
    return delta_line_step[diff + DELTA_OFFSET];
}

// Room for every checker a position can hold. A legal game never has more than
// two, but a board built from FEN only guarantees that the side not to move is
// not in check, so the side to move may face up to fifteen checkers (every man
// but the king). The list keeps them all, followed by a 0 terminator.
constexpr int CHECKERS_CAPACITY = 16;

// The men giving check to the side to move.
struct checkers {
    int32_t count;
    int32_t square[CHECKERS_CAPACITY]; // in the order found, then 0
    int32_t step[CHECKERS_CAPACITY];   // king-to-slider step, 0 for pawns and knights, then 0
};

bool square_attacked_by(const board *b, int square, int colour);
bool path_is_clear(const board *b, int from, int to);
bool blocks_king_line(const board *b, int square, int colour);
void find_king_checkers(checkers *r, const board *b);

// For the king's steps and castling: the men of `colour` (its piece list; pawns are read from the
// board) that may attack some square near `square`, followed by a 0; at most every man but pawns.
void near_attackers(int32_t men[CHECKERS_CAPACITY + 1], const board *b, int square, int colour);
// square_attacked_by for a square near the one near_attackers was given, reading only its men. The
// men are near, so the walks are short: cheaper here than reading the lines' stops.
inline bool square_attacked_by_near(const board *b, int s, int c, const int32_t *men) {
    int pawn_from = s - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c] || b->cell[pawn_from - 1] == pawn_code[c]) return true;
    for (const int32_t *p = men; *p; p++) {
        int f = *p;
        if (!(b->cell[f] & delta_mask[s - f + DELTA_OFFSET])) continue;
        const int step = delta_step[s - f + DELTA_OFFSET];
        int t = f + step;
        while (t != s && b->cell[t] == EMPTY) t += step;
        if (t == s) return true;
    }
    return false;
}
