// Static exchange evaluation.
#include "board/exchange.h"

#include "board/attack.h"

namespace {

constexpr int32_t KING_VALUE = 10000;

constexpr int32_t exchange_value_of(int code) {
    switch (code) {
    case EMPTY:
    case EDGE:
        return 0;
    case WHITE_PAWN:
    case BLACK_PAWN:
        return 100;
    case WHITE_KNIGHT:
    case BLACK_KNIGHT:
    case WHITE_BISHOP:
    case BLACK_BISHOP:
        return 325;
    case WHITE_ROOK:
    case BLACK_ROOK:
        return 500;
    case WHITE_QUEEN:
    case BLACK_QUEEN:
        return 1000;
    case WHITE_KING:
    case BLACK_KING:
        return KING_VALUE;
    default:
        return -1;
    }
}

void list_add(exchange_state *st, int sq) {
    const int32_t *cell = st->b->cell;
    int code = cell[sq];
    exchange_list *l = &st->list[(code & FLAG_BLACK) ? BLACK : WHITE];
    // After every entry of a greater or equal code.
    int i = l->count;
    while (i > 0 && cell[l->square[i - 1]] < code) {
        l->square[i] = l->square[i - 1];
        i--;
    }
    l->square[i] = sq;
    l->count++;
}

// A slider of the line's kind standing behind `from`, as seen from the target, joins
// its own colour's list.
void add_xray(exchange_state *st, int from) {
    int line = delta_line_step[st->target - from + DELTA_OFFSET];
    if (!line) return;
    const int32_t *cell = st->b->cell;
    int q = from - line;
    while (cell[q] == EMPTY) q -= line;
    if (cell[q] & step_mask[line + STEP_OFFSET]) list_add(st, q);
}

// Men of colour c that attack the target directly, pieces in list order, then pawns.
void add_attackers(exchange_state *st, int c) {
    const board *b = st->b;
    int d = st->target;
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int f = *p;
        if (!(b->cell[f] & delta_mask[d - f + DELTA_OFFSET])) continue;
        int step = delta_step[d - f + DELTA_OFFSET];
        int t = f + step;
        while (t != d && b->cell[t] == EMPTY) t += step;
        if (t == d) list_add(st, f);
    }
    int pawn_from = d - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c]) list_add(st, pawn_from + 1);
    if (b->cell[pawn_from - 1] == pawn_code[c]) list_add(st, pawn_from - 1);
}

// Takes the cheapest attacker of colour c off its list; the man behind it joins.
int take_cheapest(exchange_state *st, int c) {
    exchange_list *l = &st->list[c];
    int sq = l->square[--l->count];
    add_xray(st, sq);
    return sq;
}

} // namespace

constexpr std::array<int32_t, 256> exchange_value = board_table_from<int32_t, 256>(exchange_value_of);

int32_t exchange_step(exchange_state *st, int a, int32_t value) {
    if (st->list[a].count == 0) return 0;
    int sq = take_cheapest(st, a);
    if (value == KING_VALUE) return KING_VALUE;
    int32_t w = exchange_value[st->b->cell[sq]];
    if (w == 100 && back_rank[st->target]) {
        value += 900;
        w = 1000;
    }
    int32_t reply = value - exchange_step(st, a ^ 1, w);
    return reply > 0 ? reply : 0;
}

int32_t exchange_eval(move m, const board *b) {
    exchange_state st{};
    st.b = b;
    int from = move_from(m), d = move_to(m);
    st.target = d;
    int o = (b->cell[from] & FLAG_BLACK) ? BLACK : WHITE, t = o ^ 1;
    int kind = move_kind(m);
    // A chess960 castling (the king onto its own rook) exchanges nothing.
    if (kind == MOVE_CASTLE && b->chess960) return 0;

    int32_t v = exchange_value[kind == MOVE_PROMOTION ? move_promotion_piece(m) : b->cell[from]];
    add_xray(&st, from);

    int32_t gain = exchange_value[b->cell[d]];
    if (kind == MOVE_PROMOTION) gain += v - 100;
    if (kind == MOVE_EN_PASSANT) {
        gain += 100;
        // A rook or queen behind the captured pawn, on its file, joins as well.
        int captured = d ^ 0x10, step = captured - d;
        int q = captured + step;
        while (b->cell[q] == EMPTY) q += step;
        if (b->cell[q] & FLAG_STRAIGHT) list_add(&st, q);
    }

    add_attackers(&st, t);
    if (st.list[t].count == 0) return gain;
    add_attackers(&st, o);
    exchange_list *mine = &st.list[o];
    for (int i = 0; i < mine->count; i++) {
        if (mine->square[i] != from) continue;
        for (int j = i + 1; j < mine->count; j++) mine->square[j - 1] = mine->square[j];
        mine->count--;
        break;
    }

    int sq = take_cheapest(&st, t);
    if (v == KING_VALUE) return gain - KING_VALUE;
    int32_t w = exchange_value[b->cell[sq]];
    if (w == 100 && back_rank[d]) {
        w = 1000;
        v += 900;
    }
    int32_t loss = v - exchange_step(&st, o, w);
    return gain - (loss > 0 ? loss : 0);
}
