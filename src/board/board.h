// The board record: a 16x16 mailbox (a1 = 68) with line occupancy, piece lists, counters, the
// piece-square sums and the three position keys, plus the fixed square and
// piece tables every other module reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using hash_key = uint64_t;

// Colours.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece-code bits.
constexpr int FLAG_WHITE = 1;
constexpr int FLAG_BLACK = 2;
constexpr int FLAG_WHITE_PAWN = 4;
constexpr int FLAG_BLACK_PAWN = 8;
constexpr int FLAG_KNIGHT = 16;
constexpr int FLAG_DIAGONAL = 32;
constexpr int FLAG_STRAIGHT = 64;
constexpr int FLAG_KING = 128;
// Either pawn, and either slider kind (a queen carries both).
constexpr int FLAG_PAWN = FLAG_WHITE_PAWN | FLAG_BLACK_PAWN;
constexpr int FLAG_SLIDER = FLAG_DIAGONAL | FLAG_STRAIGHT;

// Piece codes.
constexpr int EMPTY = 0;
constexpr int EDGE = 16;
constexpr int WHITE_PAWN = 5;
constexpr int BLACK_PAWN = 10;
constexpr int WHITE_KNIGHT = 17;
constexpr int BLACK_KNIGHT = 18;
constexpr int WHITE_BISHOP = 33;
constexpr int BLACK_BISHOP = 34;
constexpr int WHITE_ROOK = 65;
constexpr int BLACK_ROOK = 66;
constexpr int WHITE_QUEEN = 97;
constexpr int BLACK_QUEEN = 98;
constexpr int WHITE_KING = 129;
constexpr int BLACK_KING = 130;

constexpr bool piece_is_pawn(int code) {
    return (code & FLAG_PAWN) != 0;
}

// Castling rights: the bits of board::castling.
constexpr int CASTLE_WHITE_KING = 1;
constexpr int CASTLE_WHITE_QUEEN = 2;
constexpr int CASTLE_BLACK_KING = 4;
constexpr int CASTLE_BLACK_QUEEN = 8;
constexpr int CASTLE_ALL = 15;
// The index of a right's bit (0 to 3): colour * 2, plus 1 on the queen's side.
constexpr int castle_index(int colour, bool queen_side) {
    return colour * 2 + (queen_side ? 1 : 0);
}

// Squares of the 16x16 mailbox: 68 + 16 * rank + file.
constexpr int square_at(int file, int rank) {
    return 68 + 16 * rank + file;
}
constexpr bool square_is_playing(int sq) {
    return ((sq - 68) & ~0x77) == 0;
}
// The square of a name such as "e4" (no test of the text).
constexpr int square_named(const char *name) {
    return square_at(name[0] - 'a', name[1] - '1');
}
// The row seen from a colour's side: rank_flip[colour] turns the rows over for Black, so that
// 4 is the colour's own first rank and 11 its eighth.
inline constexpr int32_t rank_flip[2] = {0, 15};
constexpr int square_relative_row(int sq, int colour) {
    return (sq >> 4) ^ rank_flip[colour];
}
// Relative rows by the colour's own rank: the first, second, seventh and eighth.
constexpr int ROW_FIRST = 4;
constexpr int ROW_SECOND = 5;
constexpr int ROW_SEVENTH = 10;
constexpr int ROW_LAST = 11;
// The colour of a square: 0 for a1's (dark), 1 for light.
constexpr int square_colour(int sq) {
    return (sq ^ (sq >> 4)) & 1;
}
constexpr int SQ_A1 = 68, SQ_B1 = 69, SQ_C1 = 70, SQ_D1 = 71, SQ_E1 = 72, SQ_F1 = 73, SQ_G1 = 74, SQ_H1 = 75;
constexpr int SQ_A8 = 180, SQ_B8 = 181, SQ_C8 = 182, SQ_D8 = 183, SQ_E8 = 184, SQ_F8 = 185, SQ_G8 = 186,
              SQ_H8 = 187;

// key_history is a ring of this many slots (see make_move.cpp); a power of two.
constexpr int HISTORY_SIZE = 4096;
static_assert((HISTORY_SIZE & (HISTORY_SIZE - 1)) == 0, "the key history ring needs a power of two");
constexpr int HISTORY_MASK = HISTORY_SIZE - 1;

// Bytes of board::line_bits: 8 ranks, 8 files, 15 diagonals and 15 anti-diagonals (lines.h), and
// two of padding.
constexpr int BOARD_LINE_BYTES = 48;

struct board {
    int32_t cell[256];
    uint8_t line_bits[BOARD_LINE_BYTES];
    int32_t list_slot[256];
    int32_t piece_list[2][32];
    int32_t piece_count[2];
    int32_t pawn_list[2][16];
    int32_t pawn_count[2];
    int32_t men_count;
    int32_t kind_count[12];
    int32_t pawn_rank_bits[2][16];
    int32_t side_to_move;
    int32_t castling;
    int32_t en_passant;
    int32_t halfmove_clock;
    int32_t history_len;
    int32_t psq_opening;
    int32_t psq_endgame;
    hash_key position_key;
    hash_key pawn_key;
    hash_key material_key;
    // Castling as this board plays it, filled by the FEN reader and fixed for the game: the king's
    // start square per colour, the rook's start square per right (castle_index; 0 for a right the
    // FEN does not give), and the rights a move from or to each cell keeps. Without chess960 these
    // are the usual e-file king and corner rooks.
    int32_t castle_king_from[2];
    int32_t castle_rook_from[4];
    int32_t castle_keep[256];
    // The variant's rules: any king and rook files, and castling encoded and written as the king
    // taking its own rook.
    int32_t chess960;
    hash_key key_history[HISTORY_SIZE];
};

// A table of N entries whose entry i is entry(i), for the fixed tables built at compile time.
template <typename T, std::size_t N, typename F> constexpr std::array<T, N> board_table_from(F entry) {
    std::array<T, N> table{};
    for (std::size_t i = 0; i < N; i++) table[i] = static_cast<T>(entry(static_cast<int>(i)));
    return table;
}

// Square tables.
extern const std::array<int32_t, 256> square_to_64; // 0..63 on playing squares, else -1
extern const int32_t square_from_64[64];
extern const std::array<uint8_t, 256> back_rank; // 1 on the first and eighth ranks
extern const std::array<int32_t, 16> rank_bit;   // row 4 + k -> 1 << k, other rows 0

// Piece tables.
extern const std::array<int32_t, 256> piece_to_kind12; // -1 for values that are no piece code
extern const int32_t kind12_to_piece[12];
extern const std::array<int32_t, 256> piece_order;         // kind12 / 2, -1 for no piece code
extern const std::array<const int32_t *, 256> piece_steps; // 0-terminated, nullptr for pawns
extern const int32_t pawn_code[2];
extern const int32_t pawn_step[2];
extern const char PIECE_LETTERS[];

void board_copy(board *dst, const board *src);
bool piece_valid(int code);
