// The rules a position or a move is judged by: check, mate and stalemate, whether a move is legal
// or playable, what it takes and whether it checks, passed-pawn pushes, and the repetition and
// fifty-move draws. Above the generator, which some of them ask.
#include "board/rules.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <iterator>

#include "board/attack.h"
#include "board/lines.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/pins.h"

namespace {

// Whether collect_moves lists the move here (castling, promotions, en passant).
bool in_generated_list(move m, const board *b) {
    move_list list;
    collect_moves(&list, b);
    return move_list_contains(&list, m);
}

constexpr int CORNERS[4] = {SQ_A1, SQ_H1, SQ_A8, SQ_H8};

} // namespace

bool side_in_check(const board *b) {
    int c = b->side_to_move;
    return square_attacked_by(b, b->piece_list[c][0], c ^ 1);
}

bool side_is_mated(const board *b) {
    checkers r;
    find_king_checkers(&r, b);
    return r.count > 0 && !evasion_exists(b, &r);
}

bool move_is_passed_pawn_push(move m, const board *b) {
    int from = move_from(m);
    if (!piece_is_pawn(b->cell[from])) return false;
    int to = move_to(m);
    int c = b->side_to_move, o = c ^ 1;
    int column = to & 15;
    int rank = ((to >> 4) ^ rank_flip[c]) - 4; // 0..7 from the mover's side
    // Ranks strictly beyond the target, in the mover's terms and in the opponent's (bit k <-> 7 - k).
    int ahead_own = (0xFF << (rank + 1)) & 0xFF;
    int ahead_enemy = (1 << (7 - rank)) - 1;
    if (b->pawn_rank_bits[c][column] & ahead_own) return false;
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
        if (free && !square_attacked_by(b, to, o)) return false;
    }
    return true;
}

bool move_pseudo_is_legal(move m, const board *b) {
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move;
    if (move_kind(m) == MOVE_EN_PASSANT) return en_passant_is_legal(b, from, to);
    if (b->cell[from] & FLAG_KING) {
        // A chess960 castling is generated legal; its `to` is the rook's square.
        if (move_kind(m) == MOVE_CASTLE && b->chess960) return true;
        return !square_attacked_by(b, to, c ^ 1);
    }
    if (!blocks_king_line(b, from, c)) return true;
    int k = b->piece_list[c][0];
    return delta_line_step[k - to + DELTA_OFFSET] == delta_line_step[k - from + DELTA_OFFSET];
}

bool move_is_playable(move m, const board *b) {
    int kind = move_kind(m);
    if (kind != 0) return in_generated_list(m, b);
    // A plain move carries no promotion bits; any other value is no move at all.
    if (m & 0x3000) return false;
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move, own = c + 1;
    int x = b->cell[from];
    if (!(x & own) || (b->cell[to] & own)) return false;
    if (piece_is_pawn(x)) {
        if (back_rank[to]) return false;
        int s = pawn_step[c], d = to - from;
        if (b->cell[to] == EMPTY)
            return d == s || (d == 2 * s && square_relative_row(from, c) == 5 && b->cell[from + s] == EMPTY);
        return d == s - 1 || d == s + 1;
    }
    return (x & delta_mask[to - from + DELTA_OFFSET]) && path_is_clear(b, from, to);
}

bool move_is_playable_quiet(move m, const board *b) {
    int kind = move_kind(m);
    if (kind == MOVE_CASTLE) return in_generated_list(m, b);
    if (kind != 0 || (m & 0x3000)) return false;
    int from = move_from(m), to = move_to(m);
    int c = b->side_to_move, own = c + 1;
    int x = b->cell[from];
    if (!(x & own) || b->cell[to] != EMPTY) return false;
    if (piece_is_pawn(x)) {
        if (back_rank[to]) return false;
        int s = pawn_step[c], d = to - from;
        return d == s || (d == 2 * s && square_relative_row(from, c) == 5 && b->cell[from + s] == EMPTY);
    }
    return (x & delta_mask[to - from + DELTA_OFFSET]) && path_is_clear(b, from, to);
}

bool move_checks_king(move m, board *b) {
    int c = b->side_to_move, o = c ^ 1;
    if (move_kind(m) != 0) {
        undo_info undo;
        board_play_move(b, m, &undo);
        bool check = square_attacked_by(b, b->piece_list[o][0], c);
        board_take_back(b, m, &undo);
        return check;
    }
    int from = move_from(m), to = move_to(m);
    int k = b->piece_list[o][0];
    if ((b->cell[from] & delta_mask[k - to + DELTA_OFFSET]) && path_is_clear(b, to, k)) return true;
    return blocks_king_line(b, from, o) &&
           delta_line_step[k - to + DELTA_OFFSET] != delta_line_step[k - from + DELTA_OFFSET];
}

// A castling takes nothing (in chess960 its to-square holds the own rook).
bool move_takes(move m, const board *b) {
    return move_kind(m) == MOVE_EN_PASSANT || (move_kind(m) != MOVE_CASTLE && b->cell[move_to(m)] != EMPTY);
}

bool move_is_forcing(move m, const board *b) {
    return (m & 0x8000) || (move_kind(m) != MOVE_CASTLE && b->cell[move_to(m)] != EMPTY);
}

bool move_is_minor_promotion(move m) {
    return move_kind(m) == MOVE_PROMOTION && (m & 0xF000) != 0xB000;
}

int move_victim(move m, const board *b) {
    if (move_kind(m) == MOVE_EN_PASSANT) return b->cell[move_from(m)] ^ 15;
    if (move_kind(m) == MOVE_CASTLE) return EMPTY;
    return b->cell[move_to(m)];
}

bool position_is_drawn(const board *b) {
    const int h = b->halfmove_clock;
    if (h < 100) {
        const unsigned n = static_cast<unsigned>(b->history_len);
        for (int d = 4; d <= h; d += 2)
            if (b->key_history[(n - d) & HISTORY_MASK] == b->position_key) return true;
        return false;
    }
    if (h == 100) {
        checkers ch;
        find_king_checkers(&ch, b);
        return ch.count == 0 || evasion_exists(b, &ch);
    }
    return true;
}
