// Shared set-up for the board tests: the fixed tables, positions from FEN, move text, a slow
// but plain legal-move lister, and the consistency checks used as oracles.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/key.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/setup.h"
#include "eval/king_safety.h"
#include "board/piece_square.h"
#include "uci/command.h"
#include "support/board_support.h"

// The engine the tests drive, as the program's (never destroyed).
inline engine &test_engine() {
    static engine tested;
    return tested;
}

// The program's own start-up, once: default options and what follows from them.
inline void board_tables_ready() {
    static bool done = false;
    if (done) return;
    engine_startup(test_engine());
    done = true;
}

// One board, set up afresh from a FEN text at every call (the tables ready first).
inline board *board_at(const char *fen) {
    board_tables_ready();
    static board b;
    board_from_fen(&b, fen);
    return &b;
}

// A board set up from a FEN text.
struct test_board {
    board b;
    explicit test_board(const char *fen = START_FEN) {
        board_tables_ready();
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen);
    }
};

// Plays space-separated move text without any legality test; returns the moves played.
inline std::vector<move> play_text(board *b, const std::string &text) {
    std::vector<move> played;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        if (word.empty()) continue;
        move m = move_read_text(word.c_str(), b);
        undo_info u;
        board_play_move(b, m, &u);
        played.push_back(m);
    }
    return played;
}

inline std::string move_text(move m) {
    char buffer[6];
    move_write_text(m, buffer, sizeof buffer);
    return buffer;
}

// Every legal move, found by trying each man's reach and rejecting moves that leave the own
// king attacked. Independent of the engine's generators on purpose.
inline std::vector<move> legal_moves(board *b) {
    std::vector<move> pseudo;
    const int c = b->side_to_move, own = c + 1, enemy = (c ^ 1) + 1;
    for (int i = 0; i < 64; i++) {
        const int from = square_from_64[i], code = b->cell[from];
        if (!(code & own)) continue;
        if (piece_is_pawn(code)) {
            const int fwd = pawn_step[c];
            std::vector<std::pair<int, int>> targets; // to, kind
            if (b->cell[from + fwd] == EMPTY) {
                targets.push_back({from + fwd, 0});
                int start_row = c == WHITE ? 5 : 10;
                if ((from >> 4) == start_row && b->cell[from + 2 * fwd] == EMPTY)
                    targets.push_back({from + 2 * fwd, 0});
            }
            for (int side : {-1, 1}) {
                int to = from + fwd + side;
                if (b->cell[to] & enemy)
                    targets.push_back({to, 0});
                else if (to == b->en_passant && b->en_passant)
                    targets.push_back({to, MOVE_EN_PASSANT});
            }
            for (auto [to, kind] : targets) {
                if (back_rank[to]) {
                    for (int p :
                         {MOVE_PROMOTE_KNIGHT, MOVE_PROMOTE_BISHOP, MOVE_PROMOTE_ROOK, MOVE_PROMOTE_QUEEN})
                        pseudo.push_back(move_make(from, to, MOVE_PROMOTION | p));
                } else {
                    pseudo.push_back(move_make(from, to, kind));
                }
            }
            continue;
        }
        const bool slides = (code & FLAG_SLIDER) && !(code & FLAG_KING);
        for (const int32_t *step = piece_steps[code]; *step; step++) {
            for (int to = from + *step; b->cell[to] != EDGE && !(b->cell[to] & own); to += *step) {
                pseudo.push_back(move_make(from, to));
                if (!slides || b->cell[to] != EMPTY) break;
            }
        }
    }
    // Castling: the right, empty squares between king and rook, king not passing an attacked square.
    const int home = c == WHITE ? SQ_E1 : SQ_E8;
    if (b->cell[home] == (WHITE_KING + c) && !square_attacked_by(b, home, c ^ 1)) {
        const int king_side = c == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING;
        const int queen_side = c == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN;
        if ((b->castling & king_side) && b->cell[home + 1] == EMPTY && b->cell[home + 2] == EMPTY &&
            !square_attacked_by(b, home + 1, c ^ 1))
            pseudo.push_back(move_make(home, home + 2, MOVE_CASTLE));
        if ((b->castling & queen_side) && b->cell[home - 1] == EMPTY && b->cell[home - 2] == EMPTY &&
            b->cell[home - 3] == EMPTY && !square_attacked_by(b, home - 1, c ^ 1))
            pseudo.push_back(move_make(home, home - 2, MOVE_CASTLE));
    }
    std::vector<move> legal;
    for (move m : pseudo) {
        undo_info u;
        board_play_move(b, m, &u);
        if (!square_attacked_by(b, b->piece_list[c][0], c ^ 1)) legal.push_back(m);
        board_take_back(b, m, &u);
    }
    return legal;
}

// Empty when every incremental field of the board equals a rebuild from its cells; otherwise
// the names of the fields that differ.
inline std::string board_fault(const board &b) {
    std::string fault;
    auto note = [&](bool bad, const char *what) {
        if (bad) fault += std::string(what) + " ";
    };
    note(b.position_key != key_compute(&b), "position_key");
    note(b.pawn_key != pawn_key_compute(&b), "pawn_key");
    note(b.material_key != material_key_compute(&b), "material_key");
    note(b.psq_opening != board_psq_opening_sum(&b), "psq_opening");
    note(b.psq_endgame != board_psq_endgame_sum(&b), "psq_endgame");

    static board rebuilt;
    board_copy(&rebuilt, &b);
    board_init_list(&rebuilt);
    note(std::memcmp(b.kind_count, rebuilt.kind_count, sizeof b.kind_count) != 0, "kind_count");
    note(std::memcmp(b.piece_count, rebuilt.piece_count, sizeof b.piece_count) != 0, "piece_count");
    note(std::memcmp(b.pawn_count, rebuilt.pawn_count, sizeof b.pawn_count) != 0, "pawn_count");
    note(b.men_count != rebuilt.men_count, "men_count");
    note(std::memcmp(b.line_bits, rebuilt.line_bits, sizeof b.line_bits) != 0, "line_bits");
    note(std::memcmp(b.pawn_rank_bits, rebuilt.pawn_rank_bits, sizeof b.pawn_rank_bits) != 0,
         "pawn_rank_bits");
    note(b.psq_opening != rebuilt.psq_opening || b.psq_endgame != rebuilt.psq_endgame, "psq_rebuild");
    note(b.position_key != rebuilt.position_key || b.pawn_key != rebuilt.pawn_key ||
             b.material_key != rebuilt.material_key,
         "keys_rebuild");

    // Lists: each man once at its list_slot, king first, pieces by code highest first, 0 after the last.
    int listed = 0;
    for (int c = WHITE; c <= BLACK; c++) {
        for (int i = 0; i < b.piece_count[c]; i++) {
            int sq = b.piece_list[c][i];
            note(b.list_slot[sq] != i || !(b.cell[sq] & (c + 1)), "piece_list");
            if (i > 1) note(b.cell[b.piece_list[c][i - 1]] < b.cell[sq], "piece_order");
        }
        note(!(b.cell[b.piece_list[c][0]] & FLAG_KING), "king_first");
        for (int i = 0; i < b.pawn_count[c]; i++) {
            int sq = b.pawn_list[c][i];
            note(b.list_slot[sq] != i || b.cell[sq] != pawn_code[c], "pawn_list");
        }
        note(b.piece_list[c][b.piece_count[c]] != 0 || b.pawn_list[c][b.pawn_count[c]] != 0, "terminator");
        listed += b.piece_count[c] + b.pawn_count[c];
    }
    int men = 0;
    for (int sq = 0; sq < 256; sq++) {
        bool man = square_is_playing(sq) && b.cell[sq] != EMPTY;
        men += man;
        if (!man) note(b.list_slot[sq] != -1, "list_slot");
        if (!square_is_playing(sq)) note(b.cell[sq] != EDGE, "border");
    }
    note(men != listed || men != b.men_count, "men_listed");
    return fault;
}

// True when two boards are identical byte for byte, comparing the key history over the entries
// in use (a take-back does not clear the slot the move wrote).
inline bool same_board(const board &a, const board &b) {
    if (std::memcmp(&a, &b, offsetof(board, key_history)) != 0) return false;
    int n = a.history_len < HISTORY_SIZE ? a.history_len : HISTORY_SIZE;
    return std::memcmp(a.key_history, b.key_history, sizeof(hash_key) * n) == 0;
}

inline std::vector<int> squares(const std::vector<const char *> &names) {
    std::vector<int> out;
    for (const char *n : names) out.push_back(square_read_text(n));
    return out;
}

inline std::vector<int> piece_list_of(const board &b, int c) {
    return std::vector<int>(b.piece_list[c], b.piece_list[c] + b.piece_count[c]);
}

inline std::vector<int> pawn_list_of(const board &b, int c) {
    return std::vector<int>(b.pawn_list[c], b.pawn_list[c] + b.pawn_count[c]);
}
