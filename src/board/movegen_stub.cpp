// Temporary, slow evasion test (weak, so the generator's definition wins) until the move
// generator is merged: tries every from/to pair of the side to move.
#include "board/movegen_stub.h"

#include "board/make_move.h"

// Answers whether the side to move has at least one legal move by brute force over the 64 by 64
// square pairs. Geometry filters each pair first, by pawn rules or by walking piece steps, then
// the move is played, the king's square tested and the move taken back. The search stops at the
// first success, with the board restored.
static bool attacks_from(const board *b, int from, int target) {
    int code = b->cell[from];
    if (code & (FLAG_WHITE_PAWN | FLAG_BLACK_PAWN)) {
        int fwd = (code & FLAG_WHITE_PAWN) ? 16 : -16;
        return target == from + fwd - 1 || target == from + fwd + 1;
    }
    const int32_t *steps = piece_steps[code];
    if (!steps) return false;
    bool slides = (code & (FLAG_DIAGONAL | FLAG_STRAIGHT)) && !(code & FLAG_KING);
    for (; *steps; steps++) {
        int sq = from + *steps;
        while (b->cell[sq] != EDGE) {
            if (sq == target) return true;
            // The target test comes first, so an occupied target still counts as reached; any
            // other man ends the ray.
            if (!slides || b->cell[sq] != EMPTY) break;
            sq += *steps;
        }
    }
    return false;
}

static bool legal_after(board *b, move m) {
    undo_info u;
    int c = b->side_to_move;
    board_play_move(b, m, &u);
    // The king's square is read after the move, so a king move is tested on its destination.
    bool ok = !square_attacked_by(b, b->piece_list[c][0], c ^ 1);
    board_take_back(b, m, &u);
    return ok;
}

__attribute__((weak)) bool evasion_exists(board *b, const checkers *) {
    int c = b->side_to_move, flag = c + 1;
    for (int i = 0; i < 64; i++) {
        int from = square_from_64[i], code = b->cell[from];
        if (!(code & flag)) continue;
        for (int j = 0; j < 64; j++) {
            int to = square_from_64[j], target = b->cell[to];
            if (target & flag) continue;
            if (code & (FLAG_WHITE_PAWN | FLAG_BLACK_PAWN)) {
                int fwd = pawn_step[c];
                bool push = target == EMPTY && to == from + fwd;
                bool take =
                    (to == from + fwd - 1 || to == from + fwd + 1) && (target != EMPTY || to == b->en_passant);
                // For White, from 0x54 passes 0x64, which must be empty, and lands on 0x74.
                bool twice = target == EMPTY && to == from + 2 * fwd && b->cell[from + fwd] == EMPTY &&
                             ((from >> 4) == (c == WHITE ? 5 : 10));
                if (!push && !take && !twice) continue;
                int flags = (take && target == EMPTY) ? MOVE_EN_PASSANT : 0;
                // One promotion piece is enough, since any of them shields the king equally.
                if (back_rank[to]) flags = MOVE_PROMOTION | MOVE_PROMOTE_QUEEN;
                if (legal_after(b, move_make(from, to, flags))) return true;
            } else if (attacks_from(b, from, to) && legal_after(b, move_make(from, to))) {
                return true;
            }
        }
    }
    return false;
}
