// Static exchange values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "movegen_support.h"
#include "random_placement.h"

TEST(Exchange, Values) {
    struct row {
        const char *fen, *move;
        int value;
    };
    const row rows[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},         // pawn takes an undefended knight
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},       // queen takes a pawn defended by a pawn
        {"3qk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 500},       // the queen does not recapture
        {"3qk3/8/8/3r4/8/8/3R4/4K3 w - - 0 1", "d2d5", 0},          // ... unless nothing stands behind
        {"4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3", -325},        // quiet move onto a pawn's square
        {"4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1a3", 0},           // quiet move onto a free square
        {"3rk3/8/8/3n4/8/8/B7/4K3 w - - 0 1", "a2d5", 0},           // the rook recaptures
        {"3rk3/8/8/3n4/8/1B6/Q7/4K3 w - - 0 1", "b3d5", 325},       // the queen behind joins
        {"r3k3/1Pn5/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 400},        // promotion on a defended square
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 1400},        // promotion, nothing recaptures
        {"r3k3/1Pn5/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 400},        // 500 + 225 - 325 for the new knight
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000}, // the king takes a defended man
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100},           // ... an undefended one
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},         // en passant
        {"8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},           // the king recaptures
        {"8/4k3/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},        // the rook behind the captured pawn
        {"2B1k3/1P6/3n4/8/8/8/8/4K3 b - - 0 1", "d6c8", -900},      // the recapturing pawn promotes
        {"2Bk4/1P6/3n4/8/8/8/8/4K3 b - - 0 1", "d6c8", 100},        // ... and the king takes the queen
        {"3r3k/1nP5/8/8/8/8/8/3R2K1 w - - 0 1", "d1d8", 500},       // a pawn taking back later promotes too
        {"7k/2B5/3b4/5Q2/8/4bP2/8/K7 w - - 0 1", "f3f4", 0},        // d6, listed last, goes first: c7 joins
        {"7k/8/2p5/3pK3/8/8/8/3R4 w - - 0 1", "e5d5", 100 - 10000}, // the king's own rook does not help it
    };
    for (const row &r : rows) {
        gen_board g(r.fen);
        move m = text_move(&g.b, r.move);
        ASSERT_TRUE(move_is_playable(m, &g.b)) << r.fen << " " << r.move;
        EXPECT_EQ(exchange_eval(m, &g.b), r.value) << r.fen << " " << r.move;
    }
}

TEST(Exchange, TableOfValues) {
    movegen_tables_ready();
    EXPECT_EQ(exchange_value[EMPTY], 0);
    EXPECT_EQ(exchange_value[EDGE], 0);
    EXPECT_EQ(exchange_value[WHITE_PAWN], 100);
    EXPECT_EQ(exchange_value[BLACK_KNIGHT], 325);
    EXPECT_EQ(exchange_value[WHITE_BISHOP], 325);
    EXPECT_EQ(exchange_value[BLACK_ROOK], 500);
    EXPECT_EQ(exchange_value[WHITE_QUEEN], 1000);
    EXPECT_EQ(exchange_value[BLACK_KING], 10000);
    EXPECT_EQ(exchange_value[3], -1);
    EXPECT_EQ(exchange_value[255], -1);
}

// Sixteen attackers and x-rays of one colour on one square fit the attacker list.
TEST(Exchange, CrowdedSquare) {
    // White: the king and fifteen men bearing on d5 directly or from behind; a black knight defends.
    const char *fen = "7k/3Q4/2QQQN2/QQQpQQQ1/1nQQQ3/3Q4/8/7K w - - 0 1";
    gen_board g(fen);
    move m = text_move(&g.b, "c5d5");
    // 100 for the pawn, the queen lost to the knight, the knight taken back by the white knight.
    EXPECT_EQ(exchange_eval(m, &g.b), 100 - (1000 - 325));
}

namespace {

// The reference: the plain exchange as first written, each colour's attackers collected by a scan
// of its piece list and kept sorted by code (equal codes in the order they joined).
struct reference_list {
    int count;
    int square[EXCHANGE_LIST_CAPACITY];
};

struct reference_state {
    const board *b;
    int target;
    reference_list list[2];
};

void reference_add(reference_state *st, int sq) {
    const int32_t *cell = st->b->cell;
    const int code = cell[sq];
    reference_list *l = &st->list[(code & FLAG_BLACK) ? BLACK : WHITE];
    int i = l->count;
    while (i > 0 && cell[l->square[i - 1]] < code) {
        l->square[i] = l->square[i - 1];
        i--;
    }
    l->square[i] = sq;
    l->count++;
}

void reference_xray(reference_state *st, int from) {
    const int line = delta_line_step_of(st->target - from);
    if (!line) return;
    int q = from - line;
    while (st->b->cell[q] == EMPTY) q -= line;
    if (st->b->cell[q] & step_mask_of(line)) reference_add(st, q);
}

void reference_attackers(reference_state *st, int c) {
    const board *b = st->b;
    const int d = st->target;
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        const int f = *p;
        if (!(b->cell[f] & delta_mask_of(d - f))) continue;
        const int step = delta_step_of(d - f);
        int t = f + step;
        while (t != d && b->cell[t] == EMPTY) t += step;
        if (t == d) reference_add(st, f);
    }
    const int pawn_from = d - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c]) reference_add(st, pawn_from + 1);
    if (b->cell[pawn_from - 1] == pawn_code[c]) reference_add(st, pawn_from - 1);
}

int reference_take(reference_state *st, int c) {
    reference_list *l = &st->list[c];
    const int sq = l->square[--l->count];
    reference_xray(st, sq);
    return sq;
}

int reference_step(reference_state *st, int a, int value) {
    if (st->list[a].count == 0) return 0;
    const int sq = reference_take(st, a);
    if (value == 10000) return 10000;
    int w = exchange_value[st->b->cell[sq]];
    if (w == 100 && back_rank[st->target]) {
        value += 900;
        w = 1000;
    }
    const int reply = value - reference_step(st, a ^ 1, w);
    return reply > 0 ? reply : 0;
}

int reference_exchange(move m, const board *b) {
    reference_state st{};
    st.b = b;
    const int from = move_from(m), d = move_to(m);
    st.target = d;
    const int o = (b->cell[from] & FLAG_BLACK) ? BLACK : WHITE, t = o ^ 1;
    const int kind = move_kind(m);
    if (kind == MOVE_CASTLE && b->chess960) return 0;
    int v = exchange_value[kind == MOVE_PROMOTION ? move_promotion_piece(m) : b->cell[from]];
    reference_xray(&st, from);
    int gain = exchange_value[b->cell[d]];
    if (kind == MOVE_PROMOTION) gain += v - 100;
    if (kind == MOVE_EN_PASSANT) {
        gain += 100;
        const int captured = d ^ 0x10, step = captured - d;
        int q = captured + step;
        while (b->cell[q] == EMPTY) q += step;
        if (b->cell[q] & FLAG_STRAIGHT) reference_add(&st, q);
    }
    reference_attackers(&st, t);
    if (st.list[t].count == 0) return gain;
    reference_attackers(&st, o);
    reference_list *mine = &st.list[o];
    for (int i = 0; i < mine->count; i++) {
        if (mine->square[i] != from) continue;
        for (int j = i + 1; j < mine->count; j++) mine->square[j - 1] = mine->square[j];
        mine->count--;
        break;
    }
    const int sq = reference_take(&st, t);
    if (v == 10000) return gain - 10000;
    int w = exchange_value[b->cell[sq]];
    if (w == 100 && back_rank[d]) {
        w = 1000;
        v += 900;
    }
    const int loss = v - reference_step(&st, o, w);
    return gain - (loss > 0 ? loss : 0);
}

// Every generated move of the board: the exchange equals the reference's.
void expect_reference_exchange(const board *b, int *moves) {
    move_list list;
    collect_moves(&list, b);
    for (int i = 0; i < list.size; i++) {
        const move m = list.move[i];
        ASSERT_EQ(exchange_eval(m, b), reference_exchange(m, b)) << move_text(m);
        ++*moves;
    }
}

// The positions of a perft file, every position one ply on, every second of those one ply further
// and a short random game from each start: every generated move of each is compared.
void expect_reference_over_file(const char *path, bool chess960, int *positions, int *moves) {
    std::FILE *f = std::fopen(path, "r");
    ASSERT_NE(f, nullptr) << path;
    char line[512];
    unsigned seed = 20261225;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\n') continue;
        const std::string fen(line, std::strcspn(line, ";"));
        SCOPED_TRACE(fen);
        movegen_tables_ready();
        static board b;
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen.c_str(), chess960);
        expect_reference_exchange(&b, moves);
        ++*positions;
        move_list first;
        collect_legal_moves(&first, &b);
        for (int i = 0; i < first.size; i++) {
            undo_info u1;
            board_play_move(&b, first.move[i], &u1);
            expect_reference_exchange(&b, moves);
            ++*positions;
            move_list second;
            collect_legal_moves(&second, &b);
            for (int j = i % 2; j < second.size; j += 2) {
                undo_info u2;
                board_play_move(&b, second.move[j], &u2);
                expect_reference_exchange(&b, moves);
                ++*positions;
                board_take_back(&b, second.move[j], &u2);
            }
            board_take_back(&b, first.move[i], &u1);
            if (testing::Test::HasFatalFailure()) return;
        }
        for (int ply = 0; ply < 40; ply++) {
            move_list legal;
            collect_legal_moves(&legal, &b);
            if (legal.size == 0) break;
            seed = seed * 1103515245u + 12345u;
            undo_info u;
            board_play_move(&b, legal.move[(seed >> 16) % legal.size], &u);
            expect_reference_exchange(&b, moves);
            ++*positions;
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    std::fclose(f);
}

} // namespace

// Many men on few lines: which of two equal attackers goes first decides which x-ray joins.
TEST(Exchange, EqualsTheReferenceOverRandomPlacements) {
    std::mt19937 rng(20261225);
    int positions = 0, moves = 0;
    while (positions < 20000) {
        const std::string fen = random_placement(rng);
        if (fen.empty()) continue;
        SCOPED_TRACE(fen);
        movegen_tables_ready();
        static board b;
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen.c_str());
        expect_reference_exchange(&b, &moves);
        ++positions;
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(moves, 300000);
}

// Promotions, en passant, castling of both kinds and crowded x-rays all come up in these files.
TEST(Exchange, EqualsTheReferenceOverThePerftPositions) {
    int positions = 0, moves = 0;
    expect_reference_over_file(VEXA_TEST_DATA "/perft.txt", false, &positions, &moves);
    expect_reference_over_file(VEXA_TEST_DATA "/perft960.txt", true, &positions, &moves);
    EXPECT_GT(positions, 10000);
    EXPECT_GT(moves, 300000);
}
