// The passed-pawn sums, the material entry and the endgame scales against plain reference
// routines written here (the straightforward form of each computation), over the positions of
// tests/data/perft.txt and perft960.txt and those reached from them by random play that favours
// captures, so that endings with few men come up too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/movegen.h"
#include "eval/passed.h"
#include "eval_terms_setup.h"

namespace {

// ---- Passed pawns, the plain way: every file tested, the push always given to the exchange.

int32_t reference_base(const board *b, int c, int s) {
    const int e = c ^ 1;
    const int t = s + pawn_step[c];
    const int q = ((11 ^ rank_flip[c]) << 4) | (s & 15);
    const int own_king = b->piece_list[c][0], enemy_king = b->piece_list[e][0];
    if (b->piece_count[e] == 1) {
        bool own_ahead = false;
        for (int x = t;; x += pawn_step[c]) {
            if (b->cell[x] & (c + 1)) own_ahead = true;
            if (x == q) break;
        }
        if (!own_ahead) {
            const int from = square_relative_row(s, c) == 5 ? t : s;
            const int d = king_distance(from, q) + (b->side_to_move == e ? 1 : 0);
            if (d < king_distance(enemy_king, q)) return 920;
        }
        const int column = s & 15;
        if (king_distance(own_king, q) <= 1 && king_distance(own_king, s) <= 1 &&
            !((own_king & 15) == column && (column == 4 || column == 11)))
            return 920;
    }
    if (b->cell[t] == EMPTY && exchange_eval(move_make(s, t), b) >= 0) return 180;
    return 120;
}

void reference_passed(const board *b, const pawn_entry *pe, int32_t op_sum[2], int32_t eg_sum[2]) {
    for (int c = WHITE; c <= BLACK; ++c) {
        const int e = c ^ 1, flip = rank_flip[c];
        const int own_king = b->piece_list[c][0], enemy_king = b->piece_list[e][0];
        int32_t op = 0, eg = 0;
        for (int f = 0; f < 8; ++f) {
            if (!(pe->passed_files[c] & (1 << f))) continue;
            const int column = f + 4;
            const int ranks = b->pawn_rank_bits[c][column];
            if (ranks == 0) continue;
            const int row = last_bit[ranks];
            const int s = ((row ^ flip) << 4) | column;
            const int t = s + pawn_step[c];
            op += rank_bonus(10, 70, row);
            const int32_t base = reference_base(b, c, s);
            eg += 20;
            const int32_t f_value = base + 20 * king_distance(enemy_king, t) - 5 * king_distance(own_king, t);
            if (f_value > 0) eg += rank_bonus(0, f_value, row);
        }
        op_sum[c] = op;
        eg_sum[c] = eg;
    }
}

// ---- The endgame kind, the plain way: each side's men as a code, looked up in the table of kinds.

enum ref_code { R_NONE, R_P, R_N, R_B, R_R, R_Q, R_BP, R_NP, R_RP, R_OTHER };

ref_code reference_code(const int32_t *k, int c) {
    const int p = k[0 + c], n = k[2 + c], bi = k[4 + c], r = k[6 + c], q = k[8 + c];
    const int total = p + n + bi + r + q;
    if (total == 0) return R_NONE;
    if (total == 1) return p ? R_P : n ? R_N : bi ? R_B : r ? R_R : R_Q;
    if (total == 2 && p == 1) {
        if (bi) return R_BP;
        if (n) return R_NP;
        if (r) return R_RP;
    }
    return R_OTHER;
}

int reference_endgame_kind(const int32_t *k) {
    static constexpr struct {
        ref_code white, black;
        int kind;
    } kinds[] = {
        {R_NONE, R_NONE, EG_KvK}, {R_B, R_NONE, EG_KBvK},   {R_NONE, R_B, EG_KvKB},   {R_N, R_NONE, EG_KNvK},
        {R_NONE, R_N, EG_KvKN},   {R_P, R_NONE, EG_KPvK},   {R_NONE, R_P, EG_KvKP},   {R_Q, R_Q, EG_KQvKQ},
        {R_Q, R_P, EG_KQvKP},     {R_P, R_Q, EG_KPvKQ},     {R_R, R_R, EG_KRvKR},     {R_R, R_P, EG_KRvKP},
        {R_P, R_R, EG_KPvKR},     {R_B, R_B, EG_KBvKB},     {R_B, R_P, EG_KBvKP},     {R_P, R_B, EG_KPvKB},
        {R_BP, R_NONE, EG_KBPvK}, {R_NONE, R_BP, EG_KvKBP}, {R_N, R_N, EG_KNvKN},     {R_N, R_P, EG_KNvKP},
        {R_P, R_N, EG_KPvKN},     {R_NP, R_NONE, EG_KNPvK}, {R_NONE, R_NP, EG_KvKNP}, {R_RP, R_R, EG_KRPvKR},
        {R_R, R_RP, EG_KRvKRP},   {R_BP, R_B, EG_KBPvKB},   {R_B, R_BP, EG_KBvKBP},
    };
    const ref_code w = reference_code(k, WHITE), bl = reference_code(k, BLACK);
    for (const auto &row : kinds)
        if (row.white == w && row.black == bl) return row.kind;
    return EG_NONE;
}

// ---- The positions.

struct start_position {
    std::string fen;
    bool chess960;
};

std::vector<start_position> start_positions() {
    std::vector<start_position> out;
    for (const char *name : {"perft.txt", "perft960.txt"}) {
        std::FILE *f = std::fopen((std::string(VEXA_TEST_DATA) + "/" + name).c_str(), "r");
        EXPECT_NE(f, nullptr) << name;
        if (!f) continue;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            if (line[0] == '#' || line[0] == '\n') continue;
            out.push_back(
                {std::string(line, std::strcspn(line, ";")), std::strcmp(name, "perft960.txt") == 0});
        }
        std::fclose(f);
    }
    return out;
}

// Every start position and, from each, random games that take a capture three times in four
// when there is one; visit(board) sees every position reached.
template <typename Visit> void visit_positions(Visit visit) {
    std::mt19937 rng(20261225);
    for (const start_position &p : start_positions()) {
        for (int game = 0; game < 6; ++game) {
            board b;
            std::memset(&b, 0, sizeof b);
            board_from_fen(&b, p.fen.c_str(), p.chess960);
            visit(b);
            for (int ply = 0; ply < 150; ++ply) {
                move_list list;
                collect_legal_moves(&list, &b);
                if (list.size == 0 || b.halfmove_clock >= 100) break;
                std::vector<move> captures;
                for (int i = 0; i < list.size; ++i)
                    if (b.cell[move_to(list.move[i])] != EMPTY && move_kind(list.move[i]) != MOVE_CASTLE)
                        captures.push_back(list.move[i]);
                const move m = !captures.empty() && rng() % 4 != 0 ? captures[rng() % captures.size()]
                                                                   : list.move[rng() % list.size];
                undo_info u;
                board_play_move(&b, m, &u);
                visit(b);
            }
        }
    }
}

std::string fen_of(const board &b) {
    char buffer[128];
    EXPECT_TRUE(board_write_fen(&b, buffer, sizeof buffer));
    return buffer;
}

using EvalReferenceTest = eval_terms_test;

TEST_F(EvalReferenceTest, PassedPawnsEqualThePlainSums) {
    int positions = 0, with_passed = 0;
    visit_positions([&](const board &b) {
        pawn_entry pe;
        pawn_compute(&pe, &b);
        int32_t op[2] = {-1, -1}, eg[2] = {-1, -1}, rop[2], reg[2];
        eval_passed_pawns(&b, &pe, op, eg);
        reference_passed(&b, &pe, rop, reg);
        ++positions;
        if (pe.passed_files[WHITE] | pe.passed_files[BLACK]) ++with_passed;
        for (int c = WHITE; c <= BLACK; ++c) {
            ASSERT_EQ(op[c], rop[c]) << fen_of(b) << " colour " << c;
            ASSERT_EQ(eg[c], reg[c]) << fen_of(b) << " colour " << c;
        }
        // The base of every pawn, passed or not: more pushes for the exchange shortcuts.
        for (int c = WHITE; c <= BLACK; ++c)
            for (int i = 0; i < b.pawn_count[c]; ++i) {
                const int s = b.pawn_list[c][i];
                ASSERT_EQ(passed_pawn_base(&b, c, s), reference_base(&b, c, s)) << fen_of(b) << " " << s;
            }
    });
    EXPECT_GT(positions, 20000);
    EXPECT_GT(with_passed, 5000);
}

// Every material of up to three pawns, two of each minor and rook and one queen a side.
TEST_F(EvalReferenceTest, EndgameKindEqualsThePlainTable) {
    int32_t k[12] = {};
    int counted = 0, kinds = 0;
    const int most[10] = {3, 3, 2, 2, 2, 2, 2, 2, 1, 1};
    for (;;) {
        material_entry me;
        material_compute(&me, k);
        ASSERT_EQ(me.endgame_kind, reference_endgame_kind(k))
            << k[0] << k[1] << " " << k[2] << k[3] << " " << k[4] << k[5] << " " << k[6] << k[7] << " "
            << k[8] << k[9];
        ++counted;
        if (me.endgame_kind != EG_NONE) ++kinds;
        int i = 0;
        while (i < 10 && k[i] == most[i]) k[i++] = 0;
        if (i == 10) break;
        ++k[i];
    }
    EXPECT_EQ(counted, 4 * 4 * 3 * 3 * 3 * 3 * 3 * 3 * 2 * 2);
    EXPECT_EQ(kinds, 27);
}

} // namespace
