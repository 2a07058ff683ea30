// Line occupancy: the men on each rank, file and diagonal as one byte per line, kept by make and
// take back beside the cells, and the reach table that turns a line's byte into the distances to
// the first man or the edge either way. A walk along a line (a slider's moves, an attack, a clear
// path) becomes a few table reads with no loop and no data-dependent branch, and stops on exactly
// the cell the walk would stop on.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "board/board.h"

// The four orientations, each by its positive step. A line's bit k stands for its square at
// position k: the file on ranks and diagonals, the rank on files, 7 - file on anti-diagonals, so
// that the positive step always raises the position.
constexpr int LINE_RANK = 0;     // step 1
constexpr int LINE_FILE = 1;     // step 16
constexpr int LINE_DIAGONAL = 2; // step 17, a1-h8
constexpr int LINE_ANTI = 3;     // step 15, h1-a8

constexpr int line_orientation_at(int step) {
    const int s = step < 0 ? -step : step;
    return s == 1 ? LINE_RANK : s == 16 ? LINE_FILE : s == 17 ? LINE_DIAGONAL : LINE_ANTI;
}
// By step + 17, so that a step known only at run time costs one read and no branch.
inline constexpr std::array<uint8_t, 35> line_orientation_table =
    board_table_from<uint8_t, 35>([](int i) { return line_orientation_at(i - 17); });
constexpr int line_orientation_of(int step) {
    return line_orientation_table[step + 17];
}

// Where a square sits in its four lines: the line's index in board::line_bits, the position and
// its bit.
struct line_place {
    uint8_t index[4];
    uint8_t position[4];
    uint8_t bit[4];
};

constexpr line_place line_place_at(int sq) {
    line_place p{};
    if (!square_is_playing(sq)) return p; // unused: only playing squares are placed
    const int file = (sq & 15) - 4, rank = (sq >> 4) - 4;
    p.index[LINE_RANK] = static_cast<uint8_t>(rank);
    p.position[LINE_RANK] = static_cast<uint8_t>(file);
    p.index[LINE_FILE] = static_cast<uint8_t>(8 + file);
    p.position[LINE_FILE] = static_cast<uint8_t>(rank);
    p.index[LINE_DIAGONAL] = static_cast<uint8_t>(16 + file - rank + 7);
    p.position[LINE_DIAGONAL] = static_cast<uint8_t>(file);
    p.index[LINE_ANTI] = static_cast<uint8_t>(31 + file + rank);
    p.position[LINE_ANTI] = static_cast<uint8_t>(7 - file);
    for (int o = 0; o < 4; o++) p.bit[o] = static_cast<uint8_t>(1 << p.position[o]);
    return p;
}

inline constexpr std::array<line_place, 256> line_places = board_table_from<line_place, 256>(line_place_at);

// The bytes of the empty board. A diagonal shorter than eight squares has the positions it lacks
// set, as if a man stood there: the square one step past its end is then the reach's stop, which
// is the edge cell a walk would stop on.
constexpr std::array<uint8_t, BOARD_LINE_BYTES> line_bits_empty_board() {
    std::array<uint8_t, BOARD_LINE_BYTES> bits{};
    for (auto &b : bits) b = 0xFF;
    for (int rank = 0; rank < 8; rank++)
        for (int file = 0; file < 8; file++) {
            const line_place p = line_place_at(square_at(file, rank));
            for (int o = 0; o < 4; o++) bits[p.index[o]] &= static_cast<uint8_t>(~(1 << p.position[o]));
        }
    for (int i = 46; i < BOARD_LINE_BYTES; i++) bits[i] = 0; // padding
    return bits;
}
inline constexpr std::array<uint8_t, BOARD_LINE_BYTES> line_bits_empty = line_bits_empty_board();

// The steps from position k of a line with byte `bits` to the first set position above and below
// it (bit k itself is not read), or to the position one past the line's end.
struct line_reach {
    uint8_t up, down;
};
inline constexpr std::array<std::array<line_reach, 256>, 8> line_reach_table = [] {
    std::array<std::array<line_reach, 256>, 8> t{};
    for (int k = 0; k < 8; k++)
        for (int bits = 0; bits < 256; bits++) {
            int up = 1, down = 1;
            while (k + up < 8 && !(bits & (1 << (k + up)))) up++;
            while (k - down >= 0 && !(bits & (1 << (k - down)))) down++;
            t[k][bits] = {static_cast<uint8_t>(up), static_cast<uint8_t>(down)};
        }
    return t;
}();

inline line_reach board_line_reach(const board *b, int sq, int orientation) {
    assert(square_is_playing(sq) && orientation >= LINE_RANK && orientation <= LINE_ANTI);
    const line_place &p = line_places[sq];
    return line_reach_table[p.position[orientation]][b->line_bits[p.index[orientation]]];
}

// The first cell from sq along `step` (any of the eight line steps) that is not empty: a man or
// the edge cell past the board's last square, as `t = sq + step; while (cell[t] == EMPTY) t +=
// step;` finds.
inline int board_line_stop(const board *b, int sq, int step) {
    assert(step == 1 || step == -1 || step == 15 || step == -15 || step == 16 || step == -16 || step == 17 ||
           step == -17);
    const line_reach r = board_line_reach(b, sq, line_orientation_of(step));
    return sq + step * (step > 0 ? r.up : r.down);
}

// Whether every cell strictly between from and to is empty, `to` lying on the ray from `from`
// along `step`: a line step, or a knight's jump or king's step that reaches it at once.
inline bool board_line_open(const board *b, int from, int to, int step) {
    return from + step == to || (board_line_stop(b, from, step) - to) * step >= 0;
}

// A man arrives on or leaves the empty / occupied playing square sq.
inline void board_lines_set(board *b, int sq) {
    assert(square_is_playing(sq));
    const line_place &p = line_places[sq];
    for (int o = 0; o < 4; o++) b->line_bits[p.index[o]] |= p.bit[o];
}
inline void board_lines_clear(board *b, int sq) {
    assert(square_is_playing(sq));
    const line_place &p = line_places[sq];
    for (int o = 0; o < 4; o++) b->line_bits[p.index[o]] &= static_cast<uint8_t>(~p.bit[o]);
}

// The bytes rebuilt from the cells.
inline void board_lines_rebuild(board *b) {
    for (int i = 0; i < BOARD_LINE_BYTES; i++) b->line_bits[i] = line_bits_empty[i];
    for (int i = 0; i < 64; i++)
        if (b->cell[square_from_64[i]] != EMPTY) board_lines_set(b, square_from_64[i]);
}
