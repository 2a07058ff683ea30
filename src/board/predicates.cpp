// Facts about moves and positions for the search's rules.
#include "board/predicates.h"

#include <algorithm>
#include <iterator>

#include "board/attack.h"
#include "board/legality.h"

namespace {

constexpr int CORNERS[4] = {SQ_A1, SQ_H1, SQ_A8, SQ_H8};

} // namespace

bool move_is_passed_pawn_push(move m, const board *b) {
    int from = move_from(m);
    if (!piece_is_pawn(b->cell[from])) return false;
    int to = move_to(m);
    int c = b->side_to_move, o = c ^ 1;
    int column = to & 15;
    int rank = ((to >> 4) ^ rank_flip[c]) - 4; // 0..7 from the mover's side
    // Ranks strictly beyond the target, in the mover's terms and in the opponent's (bit k <-> 7 - k).
    int ahead_own = (0xFF << (rank + 1)) & 0xFF;
    // With rank 4, ahead_own is 0xE0 (ranks 5 to 7) and ahead_enemy 0x07, the same ranks counted
    // from the other side; with rank 7 both are 0, so promotions pass.
    int ahead_enemy = (1 << (7 - rank)) - 1;
    if (b->pawn_rank_bits[c][column] & ahead_own) return false;
    // Columns beyond the edge files hold no pawns and read as zero, so they need no bounds test.
    for (int col = column - 1; col <= column + 1; col++)
        if (b->pawn_rank_bits[o][col] & ahead_enemy) return false;
    return true;
}

bool side_is_cornered_lone_king(const board *b) {
    int c = b->side_to_move, o = c ^ 1;
    if (b->piece_count[c] != 1 || b->pawn_count[c] != 0) return false;
    int king = b->piece_list[c][0];
    if (std::find(std::begin(CORNERS), std::end(CORNERS), king) == std::end(CORNERS)) return false;
    for (const int32_t *step = piece_steps[b->cell[king]]; *step != 0; step++) {
        int to = king + *step;
        int code = b->cell[to];
        bool free = code == EMPTY || (code & (o + 1)) != 0;
        // The king still occupies its corner during this test, but shields no square: the line
        // behind it leaves the board.
        if (free && !square_attacked_by(b, to, o)) return false;
    }
    return true;
}

bool move_is_delta_prunable(move m, board *b) {
    int c = b->side_to_move;
    int from = move_from(m), to = move_to(m);
    if (piece_is_pawn(b->cell[from]) && square_relative_row(to, c) >= ROW_SEVENTH) return false;
    int victim = move_victim(m, b);
    // Masking the two colour bits lets one comparison match either side's queen.
    if ((victim & ~3) == (WHITE_QUEEN & ~3)) return false;
    // Rows count from the mover's side, so this victim is an enemy pawn one step from promoting.
    if (move_kind(m) != MOVE_EN_PASSANT && piece_is_pawn(victim) && square_relative_row(to, c) <= ROW_SECOND)
        return false;
    // Tested last because castling, promotions and en passant are played and taken back to find
    // out.
    return !move_checks_king(m, b);
}
