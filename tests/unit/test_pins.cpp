// The pin record and the legal-move generator built on it, against the plain rule (play the move:
// is the own king attacked?), and the generators' lists against a plain generator walking the
// piece_steps tables, over every position of the perft files, hand-made pins, en passant along
// the rank and checks, and the positions two plies from each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "movegen_support.h"
#include "perft_positions.h"

namespace {

// Pins on every kind of line, by every slider, of every kind of man; en passant that opens the
// rank or a diagonal; single, double and sliding checks, some with a pin as well.
const char *const HAND_MADE[] = {
    "4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1",         // rook pinned on the file, moves along it
    "4k3/8/8/8/4q3/8/4N3/4K3 w - - 0 1",         // knight pinned on the file
    "4k3/8/8/8/8/8/8/r2BK3 w - - 0 1",           // bishop pinned on the rank
    "4k3/8/8/8/8/8/8/q1Q1K3 w - - 0 1",          // queen pinned on the rank
    "4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1",          // pawn pinned on a diagonal
    "4k3/8/8/8/8/2b5/3Q4/4K3 w - - 0 1",         // queen pinned next to the pinner
    "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1",          // bishop pinned on the diagonal by a queen
    "4k3/8/8/7b/8/5R2/8/3K4 w - - 0 1",          // rook pinned on the other diagonal
    "4k3/4r3/8/8/4P3/8/8/4K3 w - - 0 1",         // pawn pinned on the file pushes
    "4k3/8/8/8/8/8/4P3/4K2r w - - 0 1",          // check along the rank, a pawn beside the king
    "3rk3/8/8/8/8/8/3PP3/3QK3 w - - 0 1",        // no pin behind an own man
    "4k3/8/8/1b6/2P5/3P4/8/5K2 w - - 0 1",       // two own men on the line: no pin
    "4k3/8/8/1b6/2n5/3P4/4K3/8 w - - 0 1",       // an enemy man between: no pin
    "7k/8/8/K1pP3r/8/8/8/8 w - c6 0 1",          // en passant opens the rank
    "7k/8/8/r1pP3K/8/8/8/8 w - c6 0 1",          // the same, the rook on the other side
    "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",         // for Black, the queen on the rank
    "8/8/8/8/1k1Pp2R/8/8/3K4 b - d3 0 1",        // blocked by nothing else on the rank
    "8/8/8/8/1k1PpN1R/8/8/3K4 b - d3 0 1",       // blocked: legal
    "4k3/8/8/2pP4/8/8/8/6KB w - c6 0 1",         // en passant with a bishop behind
    "8/8/1k6/2pP4/8/4B3/8/6K1 w - c6 0 1",       // the captured pawn shielded a diagonal
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", // the classic rank pins
    "8/8/3k4/8/8/3K4/8/3r4 w - - 0 1",           // check along the file
    "4k3/8/8/8/1b6/8/3P4/4K2r w - - 0 1",        // check on the rank, a pinned pawn
    "4k3/8/8/8/1b6/8/3N4/r3K3 w - - 0 1",        // check and a pinned knight
    "4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1",          // double check
    "4k3/8/8/8/8/5n2/3b4/4K3 w - - 0 1",         // double check by a knight and a bishop
    "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1",         // check by the pawn that may be taken en passant
    "4k3/8/8/q2pP2K/8/8/8/8 w - d6 0 1",         // en passant out of the pin, not out of check
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",      // castling both ways
    "r3k2r/8/8/8/8/8/8/R2rK2R w KQkq - 0 1",     // castling under check
    "1r2kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1",       // castling through an attacked square
    "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1",        // castling onto an attacked square
    "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1",         // the queen's side crosses d1
    "4k3/1P6/8/8/8/8/8/q3K3 w - - 0 1",          // promotions while in check
    "2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1",         // promotion by capture
    "4k3/8/8/8/8/8/1p6/2R1K3 b - - 0 1",         // black promotions
    "K1r5/1P6/8/8/8/8/8/4k2b w - - 0 1",         // a pinned pawn neither promotes nor takes
    "k7/8/8/8/q3P2K/8/8/8 w - - 0 1",            // a pawn on the pinning rank pushes off it
    "3k4/8/8/8/3Q4/8/8/3K4 b - - 0 1",           // Black in check along the file
    "6k1/8/8/8/8/8/1Q6/K6r w - - 0 1",           // White in check along the first rank
};

std::vector<start_position> start_positions() {
    std::vector<start_position> out;
    for (const char *fen : HAND_MADE) out.push_back({fen, false, {}});
    for (const start_position &p : perft_file_positions()) out.push_back(p);
    return out;
}

bool legal_by_playing(move m, board *b) {
    undo_info undo;
    board_play_move(b, m, &undo);
    const bool legal = position_is_legal(b);
    board_take_back(b, m, &undo);
    return legal;
}

// The plain rule for a pin: the own man on s is pinned when taking it off the board lets an enemy
// slider reach the king, along the line through s.
bool pinned_by_removal(board *b, int s) {
    const int c = b->side_to_move, k = b->piece_list[c][0];
    const int line = delta_line_step[s - k + DELTA_OFFSET];
    if (!line) return false;
    const int code = b->cell[s];
    b->cell[s] = EMPTY;
    int t = k + line;
    while (b->cell[t] == EMPTY) t += line;
    const int x = b->cell[t];
    b->cell[s] = code;
    const bool beyond = delta_line_step[t - s + DELTA_OFFSET] == line; // past s, not short of it
    return beyond && (x & ((c ^ 1) + 1)) && (x & step_mask_of(line));
}

// A plain generator in the generators' order: pieces in list order along piece_steps, then
// pawns (captures towards the lower file first, then pushes), then en passant; castling is left
// out. WHICH: 0 every move, 1 captures and promotions, 2 quiet moves.
std::vector<move> plain_moves(const board *b, int which) {
    std::vector<move> out;
    const int c = b->side_to_move, enemy = (c ^ 1) + 1;
    const auto add = [&](int from, int to, int flags) { out.push_back(move_make(from, to, flags)); };
    const auto add_pawn = [&](int from, int to) {
        if (!back_rank[to]) return add(from, to, 0);
        for (int piece : {MOVE_PROMOTE_QUEEN, MOVE_PROMOTE_KNIGHT, MOVE_PROMOTE_ROOK, MOVE_PROMOTE_BISHOP})
            add(from, to, MOVE_PROMOTION | piece);
    };
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        const int from = *p, x = b->cell[from];
        for (const int32_t *st = piece_steps[x]; *st; st++) {
            int t = from + *st;
            while (b->cell[t] == EMPTY) {
                if (which != 1) add(from, t, 0);
                if (!(x & FLAG_SLIDER)) break;
                t += *st;
            }
            if (which != 2 && (b->cell[t] & enemy)) add(from, t, 0);
        }
    }
    const int s = pawn_step[c];
    for (const int32_t *p = b->pawn_list[c]; *p; p++) {
        const int from = *p, t = from + s;
        if (which != 2) {
            if (b->cell[t - 1] & enemy) add_pawn(from, t - 1);
            if (b->cell[t + 1] & enemy) add_pawn(from, t + 1);
        }
        if (b->cell[t] != EMPTY || (which == 1 && !back_rank[t]) || (which == 2 && back_rank[t])) continue;
        add_pawn(from, t);
        if (which != 1 && square_relative_row(from, c) == 5 && b->cell[t + s] == EMPTY) add(from, t + s, 0);
    }
    if (which != 2 && b->en_passant) {
        for (int from : {b->en_passant - s + 1, b->en_passant - s - 1})
            if (b->cell[from] == pawn_code[c]) add(from, b->en_passant, MOVE_EN_PASSANT);
    }
    return out;
}

// The list of a generator: the plain moves, then castling moves only.
void expect_plain_then_castling(const move_list &list, const std::vector<move> &plain, const char *name) {
    ASSERT_GE(list.size, static_cast<int>(plain.size())) << name;
    for (size_t i = 0; i < plain.size(); i++) ASSERT_EQ(list.move[i], plain[i]) << name << " entry " << i;
    for (int i = static_cast<int>(plain.size()); i < list.size; i++)
        ASSERT_EQ(move_kind(list.move[i]), MOVE_CASTLE) << name << " " << move_text(list.move[i]);
}

// Every check of one position.
void check_position(board *b) {
    SCOPED_TRACE(::testing::Message() << "key " << std::hex << b->position_key);
    const int c = b->side_to_move;
    checkers ch;
    find_king_checkers(&ch, b);

    pin_record pins;
    legality_pins(&pins, b);
    ASSERT_EQ(pins.king, b->piece_list[c][0]);
    ASSERT_EQ(pins.king64, square_to_64[pins.king]);
    uint64_t expected_pins = 0;
    for (int i = 0; i < 64; i++) {
        const int s = square_from_64[i];
        if (!(b->cell[s] & (c + 1)) || s == pins.king) continue;
        ASSERT_EQ(pinned_by_removal(b, s), blocks_king_line(b, s, c)) << "square " << i;
        if (pinned_by_removal(b, s)) expected_pins |= uint64_t{1} << i;
    }
    ASSERT_EQ(pins.pinned, expected_pins);
    // The one-pass form finds the same pins and the checkers of find_king_checkers, in its order.
    checkers found;
    pin_record pins_too;
    pins_and_checks(&found, &pins_too, b);
    ASSERT_EQ(pins_too.pinned, pins.pinned);
    ASSERT_EQ(found.count, ch.count);
    for (int i = 0; i <= ch.count; i++) {
        ASSERT_EQ(found.square[i], ch.square[i]) << "checker " << i;
        ASSERT_EQ(found.step[i], ch.step[i]) << "checker " << i;
    }

    // Every generated move: the pin test says what move_pseudo_is_legal says, and both say what
    // playing the move says wherever that is the rule (out of check, or among the evasions).
    move_list pseudo, captures, quiets;
    collect_moves(&pseudo, b);
    expect_plain_then_castling(pseudo, plain_moves(b, 0), "collect_moves");
    collect_captures(&captures, b);
    expect_plain_then_castling(captures, plain_moves(b, 1), "collect_captures");
    for (int i = 0; i < captures.size; i++) ASSERT_NE(move_kind(captures.move[i]), MOVE_CASTLE);
    collect_quiet_moves(&quiets, b);
    expect_plain_then_castling(quiets, plain_moves(b, 2), "collect_quiet_moves");
    if (testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < pseudo.size; i++) {
        const move m = pseudo.move[i];
        ASSERT_EQ(move_legal_with_pins(m, b, &pins), move_pseudo_is_legal(m, b)) << move_text(m);
        if (ch.count == 0) {
            ASSERT_EQ(move_legal_with_pins(m, b, &pins), legal_by_playing(m, b)) << move_text(m);
        }
    }
    if (ch.count > 0) {
        move_list evasions;
        collect_evasions(&evasions, b, &ch);
        for (int i = 0; i < evasions.size; i++) {
            const move m = evasions.move[i];
            ASSERT_EQ(move_legal_with_pins(m, b, &pins), legal_by_playing(m, b)) << move_text(m);
        }
        // In check the legal list is that of the legal evasions, in their order.
        move_list legal_evasions, legal;
        collect_legal_evasions(&legal_evasions, b, &ch);
        collect_legal_moves(&legal, b);
        ASSERT_EQ(list_text(legal), list_text(legal_evasions));
        return;
    }
    // The legal list is the generated list less the illegal moves, in the same order.
    move_list expected, legal;
    expected.size = 0;
    for (int i = 0; i < pseudo.size; i++)
        if (legal_by_playing(pseudo.move[i], b)) expected.move[expected.size++] = pseudo.move[i];
    collect_legal_moves(&legal, b);
    ASSERT_EQ(list_text(legal), list_text(expected));
}

// The position and every one up to `plies` legal moves away.
void walk(board *b, int plies, int *visited) {
    check_position(b);
    ++*visited;
    if (plies == 0 || testing::Test::HasFatalFailure()) return;
    move_list legal;
    collect_legal_moves(&legal, b);
    for (int i = 0; i < legal.size && !testing::Test::HasFatalFailure(); i++) {
        undo_info undo;
        board_play_move(b, legal.move[i], &undo);
        walk(b, plies - 1, visited);
        board_take_back(b, legal.move[i], &undo);
    }
}

} // namespace

TEST(LegalityPins, AgreeWithPlayingTheMoves) {
    movegen_tables_ready();
    const std::vector<start_position> positions = start_positions();
    ASSERT_GT(positions.size(), 80u);
    int visited = 0;
    for (const start_position &p : positions) {
        SCOPED_TRACE(p.fen);
        board b;
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, p.fen.c_str(), p.chess960);
        walk(&b, 2, &visited);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(visited, 50000);
}
