// Building the piece-square table from its file and rank profiles and the three weights, and its
// copy indexed by mailbox square.
#include "board/piece_square.h"

#include <cstring>

#include "base/util.h"
#include "board/board.h"

namespace {

// The table in its two indexings; only the builder below writes it. Program-wide rather than carried
// by each board or thread: making a move reads it on every move, through a fixed address.
struct piece_square_values {
    int16_t by_square[12][64][2];
    int32_t by_cell[12][256][2];
};
piece_square_values values;

} // namespace

const int16_t (&piece_square_table)[12][64][2] = values.by_square;
const int32_t (&piece_square_cell)[12][256][2] = values.by_cell;

// Index 0 is the a-file or rank 1. A line profile serves both files and ranks, and the build
// multiplies the steps by 2 to 12 depending on kind and phase.
static constexpr int pawn_file_profile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
static constexpr int knight_line_profile[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
static constexpr int knight_rank_profile[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
static constexpr int bishop_line_profile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
static constexpr int rook_file_profile[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
static constexpr int queen_line_profile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
static constexpr int king_line_profile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
// The file and rank profiles shape only the opening king: g1 gives 10 * (4 + 1) = 50 before
// weighting. The endgame uses the line profile, which favours the centre.
static constexpr int king_file_profile[8] = {3, 4, 2, 0, 0, 2, 4, 3};
static constexpr int king_rank_profile[8] = {1, 0, -2, -3, -4, -5, -6, -7};

int64_t piece_square_weight(int percent) {
    return percent_fixed(percent, 256);
}

// v * weight / 256, truncated toward zero; an out-of-range weight wraps like a conversion to int16_t.
static int16_t weighted(int v, int64_t weight) {
    // Division, unlike a shift, treats both signs alike: -15 at weight 128 gives -7, as 15 gives
    // 7.
    return static_cast<int16_t>(v * weight / 256);
}

void piece_square_build(int64_t activity_weight, int64_t king_safety_weight, int64_t pawn_structure_weight) {
    std::memset(values.by_square, 0, sizeof values.by_square);
    for (int sq = 0; sq < 64; sq++) {
        const int f = sq & 7, r = sq >> 3;
        const bool d_or_e = f == 3 || f == 4;
        int16_t(*entry)[2] = nullptr;

        // Pawn.
        int pawn = 5 * pawn_file_profile[f];
        if (d_or_e && (r == 2 || r == 4)) pawn += 10;
        if (d_or_e && r == 3) pawn += 20;
        entry = &values.by_square[0][sq];
        (*entry)[PSQ_OPENING] = weighted(pawn, pawn_structure_weight);
        (*entry)[PSQ_ENDGAME] = 0;

        // Knight.
        int knight = 5 * (knight_line_profile[f] + knight_line_profile[r]);
        int knight_opening = knight + 5 * knight_rank_profile[r];
        if (r == 7 && (f == 0 || f == 7)) knight_opening -= 100;
        entry = &values.by_square[2][sq];
        (*entry)[PSQ_OPENING] = weighted(knight_opening, activity_weight);
        (*entry)[PSQ_ENDGAME] = weighted(knight, activity_weight);

        // Bishop.
        int bishop_line = bishop_line_profile[f] + bishop_line_profile[r];
        int bishop_opening = 2 * bishop_line;
        if (r == 0 && f >= 1 && f <= 6) bishop_opening -= 10;
        if (sq == 0 || sq == 7)
            bishop_opening -= 6;
        else if (f == r || f + r == 7)
            bishop_opening += 4;
        entry = &values.by_square[4][sq];
        (*entry)[PSQ_OPENING] = weighted(bishop_opening, activity_weight);
        (*entry)[PSQ_ENDGAME] = weighted(3 * bishop_line, activity_weight);

        // Rook.
        entry = &values.by_square[6][sq];
        (*entry)[PSQ_OPENING] = weighted(3 * rook_file_profile[f], activity_weight);
        (*entry)[PSQ_ENDGAME] = 0;

        // Queen.
        entry = &values.by_square[8][sq];
        (*entry)[PSQ_OPENING] = weighted(r == 0 ? -5 : 0, activity_weight);
        (*entry)[PSQ_ENDGAME] =
            weighted(4 * (queen_line_profile[f] + queen_line_profile[r]), activity_weight);

        // King.
        entry = &values.by_square[10][sq];
        (*entry)[PSQ_OPENING] =
            weighted(10 * (king_file_profile[f] + king_rank_profile[r]), king_safety_weight);
        (*entry)[PSQ_ENDGAME] = weighted(12 * (king_line_profile[f] + king_line_profile[r]), activity_weight);
    }
    // Black: the negated White value of the same kind on the vertically mirrored square.
    for (int kind = 0; kind < 12; kind += 2)
        for (int sq = 0; sq < 64; sq++)
            for (int phase = 0; phase < 2; phase++)
                values.by_square[kind + 1][sq][phase] =
                    static_cast<int16_t>(-values.by_square[kind][sq ^ 56][phase]);
    for (int kind = 0; kind < 12; kind++)
        for (int sq = 0; sq < 64; sq++)
            for (int phase = 0; phase < 2; phase++)
                values.by_cell[kind][square_from_64[sq]][phase] = values.by_square[kind][sq][phase];
}
