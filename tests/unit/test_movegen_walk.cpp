// Random walks through many positions, checking after every move that the
// generators and predicates agree with each other and with playing the moves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "board/setup.h"
#include "movegen_support.h"

namespace {

std::vector<uint16_t> sorted_moves(const move_list &list) {
    std::vector<uint16_t> v(list.move, list.move + list.size);
    std::sort(v.begin(), v.end());
    return v;
}

bool legal_by_playing(move m, board *b) {
    undo_info undo;
    board_play_move(b, m, &undo);
    bool legal = position_is_legal(b);
    board_take_back(b, m, &undo);
    return legal;
}

bool check_by_playing(board *b, move m) {
    undo_info undo;
    board_play_move(b, m, &undo);
    bool check = side_in_check(b);
    board_take_back(b, m, &undo);
    return check;
}

// The first man from `from` along `step`, walked on the cells.
int first_man(const board *b, int from, int step) {
    int t = from + step;
    while (b->cell[t] == EMPTY) t += step;
    return t;
}

// Whether the piece on from (no pawn, no king) moves freely for a direct check: it does not stand
// between an own slider and the enemy king on k.
bool gives_direct_checks(const board *b, int from, int k) {
    const int x = b->cell[from];
    if (piece_is_pawn(x) || (x & FLAG_KING)) return false;
    const int line = delta_line_step_of(k - from);
    if (!line || first_man(b, k, -line) != from) return true;
    const int behind = first_man(b, from, -line);
    return !((b->cell[behind] & (b->side_to_move + 1)) && (b->cell[behind] & step_mask_of(line)));
}

// The direct checks of the quiet-check list: those pieces' quiet moves in generation order onto a
// square from which their kind reaches the king along empty cells.
std::vector<uint16_t> reference_direct_checks(const board *b, const move_list &quiet) {
    const int k = b->piece_list[b->side_to_move ^ 1][0];
    std::vector<uint16_t> out;
    for (int i = 0; i < quiet.size; i++) {
        const move m = quiet.move[i];
        const int from = move_from(m), to = move_to(m), x = b->cell[from];
        if (!gives_direct_checks(b, from, k) || !(x & delta_mask_of(k - to))) continue;
        if (!(x & FLAG_KNIGHT) && first_man(b, to, delta_step_of(k - to)) != k) continue;
        out.push_back(m);
    }
    return out;
}

// Every agreement the position must show; returns the legal moves.
void check_position(board *b, std::mt19937 &rng, const move_list &previous, move_list *legal) {
    SCOPED_TRACE(::testing::Message() << "key " << std::hex << b->position_key);
    checkers ch;
    find_king_checkers(&ch, b);
    bool in_check = ch.count > 0;
    ASSERT_EQ(in_check, side_in_check(b));

    move_list pseudo;
    collect_moves(&pseudo, b);
    collect_legal_moves(legal, b);

    // The legal moves are the generated moves that do not leave the king attacked,
    // in generation order when not in check.
    move_list expected;
    expected.size = 0;
    for (int i = 0; i < pseudo.size; i++) {
        move m = pseudo.move[i];
        if (in_check && move_kind(m) == MOVE_CASTLE) continue;
        if (legal_by_playing(m, b)) expected.move[expected.size++] = m;
    }
    if (in_check) {
        ASSERT_EQ(sorted_moves(*legal), sorted_moves(expected));
        move_list evasions;
        collect_evasions(&evasions, b, &ch);
        move_list_filter(&evasions, b, legal_by_playing, true);
        ASSERT_EQ(list_text(*legal), list_text(evasions));
        ASSERT_EQ(evasion_exists(b, &ch), legal->size > 0);
    } else {
        ASSERT_EQ(list_text(*legal), list_text(expected));
        move_list captures, quiet;
        collect_captures(&captures, b);
        collect_quiet_moves(&quiet, b);
        std::vector<uint16_t> both(captures.move, captures.move + captures.size);
        both.insert(both.end(), quiet.move, quiet.move + quiet.size);
        std::sort(both.begin(), both.end());
        ASSERT_EQ(both, sorted_moves(pseudo));

        // Quiet checks: quiet moves only, and every quiet check except a king's step.
        static board before;
        std::memcpy(&before, b, sizeof before);
        move_list checks;
        collect_quiet_checks(&checks, b);
        ASSERT_EQ(std::memcmp(&before, b, sizeof before), 0);
        for (int i = 0; i < checks.size; i++) ASSERT_TRUE(move_list_contains(&quiet, checks.move[i]));
        // The pieces' direct checks, exactly and in order.
        std::vector<uint16_t> listed;
        for (int i = 0; i < checks.size; i++)
            if (gives_direct_checks(b, move_from(checks.move[i]), b->piece_list[b->side_to_move ^ 1][0]))
                listed.push_back(checks.move[i]);
        ASSERT_EQ(listed, reference_direct_checks(b, quiet));
        for (int i = 0; i < quiet.size; i++) {
            move m = quiet.move[i];
            bool king_step = (b->cell[move_from(m)] & FLAG_KING) && move_kind(m) != MOVE_CASTLE;
            if (!king_step && check_by_playing(b, m)) {
                ASSERT_TRUE(move_list_contains(&checks, m)) << move_text(m);
            }
        }

        // Table moves: exactly the generated moves are playable.
        std::uniform_int_distribution<int> any(0, 0xFFFF);
        for (int i = 0; i < pseudo.size; i++) ASSERT_TRUE(move_is_playable(pseudo.move[i], b));
        for (int i = 0; i < 48 + previous.size; i++) {
            move m = static_cast<move>(i < 48 ? any(rng) : previous.move[i - 48]);
            ASSERT_EQ(move_is_playable(m, b), move_list_contains(&pseudo, m)) << std::hex << m;
            ASSERT_EQ(move_is_playable_quiet(m, b), move_list_contains(&quiet, m)) << std::hex << m;
        }
        ASSERT_EQ(side_is_stalemated(b), legal->size == 0);
    }
    ASSERT_EQ(side_is_mated(b), in_check && legal->size == 0);

    for (int i = 0; i < legal->size; i++) {
        move m = legal->move[i];
        ASSERT_TRUE(move_pseudo_is_legal(m, b) || in_check) << move_text(m);
        ASSERT_EQ(move_checks_king(m, b), check_by_playing(b, m)) << move_text(m);
        if (move_takes(m, b)) {
            // Each side may stop capturing, so the first gain is an upper bound.
            int gain = exchange_value[move_kind(m) == MOVE_EN_PASSANT ? BLACK_PAWN : b->cell[move_to(m)]];
            if (move_kind(m) == MOVE_PROMOTION) gain += exchange_value[move_promotion_piece(m)] - 100;
            ASSERT_LE(exchange_eval(m, b), gain) << move_text(m);
        }
    }
}

void expect_consistent(const board *b) {
    ASSERT_EQ(b->position_key, key_compute(b));
    ASSERT_EQ(b->pawn_key, pawn_key_compute(b));
    ASSERT_EQ(b->material_key, material_key_compute(b));
    ASSERT_EQ(b->psq_opening, board_psq_opening_sum(b));
    ASSERT_EQ(b->psq_endgame, board_psq_endgame_sum(b));
}

} // namespace

TEST(MovegenWalk, GeneratorsAgreeAlongRandomGames) {
    const char *starts[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/6kR/8/8/8/bq6/1rqqqqqq/K1nqnbrq b - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "7k/PPPPPP2/8/8/8/8/pppppp2/7K w - - 0 1",
    };
    std::mt19937 rng(20261222);
    static board b;
    static board saved;
    int plies = 0;
    for (const char *fen : starts) {
        SCOPED_TRACE(fen);
        movegen_tables_ready();
        for (int game = 0; game < 12; game++) {
            board_from_fen(&b, fen);
            move_list previous;
            previous.size = 0;
            for (int ply = 0; ply < 300; ply++) {
                move_list legal;
                check_position(&b, rng, previous, &legal);
                if (HasFatalFailure()) return;
                if (legal.size == 0) break;
                move m = legal.move[std::uniform_int_distribution<int>(0, legal.size - 1)(rng)];
                std::memcpy(&saved, &b, sizeof saved);
                undo_info undo;
                board_play_move(&b, m, &undo);
                expect_consistent(&b);
                board_take_back(&b, m, &undo);
                ASSERT_EQ(std::memcmp(&saved, &b, sizeof saved), 0) << move_text(m);
                board_play_move(&b, m, &undo);
                move_list_copy(&previous, &legal);
                plies++;
            }
        }
    }
    EXPECT_GT(plies, 10000);
}
