// Static exchange evaluation.
#include "board/exchange.h"

#include <cassert>

#include "board/attack.h"
#include "board/lines.h"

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
    assert(l->count < EXCHANGE_LIST_CAPACITY);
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
inline void add_xray(exchange_state *st, int from) {
    int line = delta_line_step[st->target - from + DELTA_OFFSET];
    if (!line) return;
    const int q = board_line_stop(st->b, from, -line);
    if (st->b->cell[q] & step_mask[line + STEP_OFFSET]) list_add(st, q);
}

// The man on sq joins its colour's list ahead of every entry of an equal code, as if it had
// joined before them.
void list_add_first(exchange_state *st, int sq) {
    const int32_t *cell = st->b->cell;
    int code = cell[sq];
    exchange_list *l = &st->list[(code & FLAG_BLACK) ? BLACK : WHITE];
    assert(l->count < EXCHANGE_LIST_CAPACITY);
    int i = l->count;
    while (i > 0 && cell[l->square[i - 1]] <= code) {
        l->square[i] = l->square[i - 1];
        i--;
    }
    l->square[i] = sq;
    l->count++;
}

// Men of colour c that attack the target directly, pieces in list order, then pawns; the moving
// man on `from` stays out, as if taken off its list once found. Returns the slider of colour c whose
// line to the target `from` blocks (the x-ray behind the moving man), or 0: the scan meets it
// anyway, which spares a walk behind `from`.
inline int add_attackers(exchange_state *st, int c, int from) {
    const board *b = st->b;
    const int32_t *cell = b->cell;
    int d = st->target;
    // The tables' rows at f - d, read at f for a man on f: for every man but a pawn the difference
    // f - d has the same bits as d - f and the opposite step.
    const int32_t *mask = delta_mask.data() + DELTA_OFFSET - d;
    const int32_t *step_away = delta_step.data() + DELTA_OFFSET - d;
    int xray = 0;
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int f = *p;
        if (!(cell[f] & mask[f])) continue;
        // Nothing between the man and the target: it attacks; else the moving man may be the
        // first in the way.
        const int step = -step_away[f];
        if (board_line_open(b, f, d, step)) {
            if (f != from) list_add(st, f);
        } else if (board_line_stop(b, f, step) == from) {
            xray = f;
        }
    }
    int pawn_from = d - pawn_step[c];
    if (cell[pawn_from + 1] == pawn_code[c] && pawn_from + 1 != from) list_add(st, pawn_from + 1);
    if (cell[pawn_from - 1] == pawn_code[c] && pawn_from - 1 != from) list_add(st, pawn_from - 1);
    return xray;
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
    // The captures in turn while the side to capture has a man left, then each side's gain folded
    // back from the last: gain = max(0, value taken - the other side's gain after it). The same
    // answers as the recursion, without a call per capture. Every capture takes a man off a list,
    // so there are at most two lists' worth.
    int32_t taken[2 * EXCHANGE_LIST_CAPACITY];
    int n = 0;
    int32_t result;
    for (;;) {
        if (st->list[a].count == 0) {
            result = 0;
            break;
        }
        int sq = take_cheapest(st, a);
        if (value == KING_VALUE) {
            result = KING_VALUE;
            break;
        }
        int32_t w = exchange_value[st->b->cell[sq]];
        if (w == 100 && back_rank[st->target]) {
            value += 900;
            w = 1000;
        }
        taken[n++] = value;
        value = w;
        a ^= 1;
    }
    while (n > 0) {
        const int32_t reply = taken[--n] - result;
        result = reply > 0 ? reply : 0;
    }
    return result;
}

int32_t exchange_eval(move m, const board *b) {
    int from = move_from(m), d = move_to(m);
    assert(piece_valid(b->cell[from])); // a man makes the move
    int kind = move_kind(m);
    // A chess960 castling (the king onto its own rook) exchanges nothing.
    if (kind == MOVE_CASTLE && b->chess960) return 0;
    // Only the counts need a start: entries are written before they are read.
    exchange_state st;
    st.b = b;
    st.target = d;
    st.list[WHITE].count = 0;
    st.list[BLACK].count = 0;
    int o = (b->cell[from] & FLAG_BLACK) ? BLACK : WHITE, t = o ^ 1;

    int32_t v = exchange_value[kind == MOVE_PROMOTION ? move_promotion_piece(m) : b->cell[from]];
    int32_t gain = exchange_value[b->cell[d]];
    if (kind == MOVE_PROMOTION) gain += v - 100;
    // The slider behind the moving man joins first of all. The scans below find it; only en
    // passant, with the rook or queen behind the captured pawn joining second, adds it up front.
    const bool en_passant = kind == MOVE_EN_PASSANT;
    if (en_passant) {
        add_xray(&st, from);
        gain += 100;
        const int captured = d ^ 0x10;
        const int q = board_line_stop(b, captured, captured - d);
        if (b->cell[q] & FLAG_STRAIGHT) list_add(&st, q);
    }

    int xray = add_attackers(&st, t, from);
    if (xray && !en_passant) list_add_first(&st, xray);
    if (st.list[t].count == 0) return gain;
    // A king going where it can be taken: the mover's own attackers change nothing.
    if (v == KING_VALUE) return gain - KING_VALUE;
    xray = add_attackers(&st, o, from);
    if (xray && !en_passant) list_add_first(&st, xray);

    int sq = take_cheapest(&st, t);
    int32_t w = exchange_value[b->cell[sq]];
    if (w == 100 && back_rank[d]) {
        w = 1000;
        v += 900;
    }
    int32_t loss = v - exchange_step(&st, o, w);
    return gain - (loss > 0 ? loss : 0);
}
