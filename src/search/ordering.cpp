// Staged move pickers, root ordering and the per-thread killer, counter-move and history tables.
#include "search/ordering.h"

#include <algorithm>

#include "board/exchange.h"
#include "board/rules.h"

namespace {

// The stage sequences, shared by all threads.
constexpr picker_stage SEQ_FULL_EVASIONS[] = {STAGE_EVASIONS, STAGE_END};
// The table stage comes first so that its move can be tried before any list is generated. Each
// later stage builds its list only when the one before it has run out.
constexpr picker_stage SEQ_FULL[] = {STAGE_TABLE,  STAGE_CAPTURES,     STAGE_KILLERS,
                                     STAGE_QUIETS, STAGE_BAD_CAPTURES, STAGE_END};
constexpr picker_stage SEQ_QS_EVASIONS[] = {STAGE_QS_EVASIONS, STAGE_END};
constexpr picker_stage SEQ_QS_WITH_CHECKS[] = {STAGE_QS_CAPTURES, STAGE_QS_CHECKS, STAGE_END};
constexpr picker_stage SEQ_QS_CAPTURES[] = {STAGE_QS_CAPTURES, STAGE_END};

// The bands keep every value within 16 bits. Good captures sit above the killers. Quiet moves lie
// around -14000, so one with no history still ranks above a bad capture near -28000.
constexpr int VALUE_TABLE_MOVE = 32766;
constexpr int VALUE_GOOD_CAPTURE = 4000;
constexpr int VALUE_BAD_CAPTURE = -28000;
constexpr int VALUE_KILLER1 = 4;
constexpr int VALUE_KILLER2 = 2;

// Heights past the table share its last row, so height 300 uses row 255.
inline int clamp_height(int height) {
    return std::clamp(height, 0, KILLER_HEIGHTS - 1);
}

// Stored history stays between -18768 and 2047, which gives values from -32768 to -11953. A move
// with no index is valued like one whose history is 0.
inline int quiet_value(move m, const board *b, const ordering_memory &memory) {
    int index = history_index(m, b);
    return index < 0 ? -HISTORY_QUIET_BASE : memory.history[index] - HISTORY_QUIET_BASE;
}

// The value of a move in a fully ordered list (check evasions, the root list).
int full_value(move m, board *b, move table_move, move killer1, move killer2, const ordering_memory &memory) {
    // Tested first, so the table move leads the list even when it is a losing capture.
    if (m == table_move) return VALUE_TABLE_MOVE;
    if (move_is_forcing(m, b))
        return capture_score(m, b) + (capture_is_bad(m, b) ? VALUE_BAD_CAPTURE : VALUE_GOOD_CAPTURE);
    if (m == killer1) return VALUE_KILLER1;
    if (m == killer2) return VALUE_KILLER2;
    return quiet_value(m, b, memory);
}

// Lists of fewer than two moves return early, with their values left unset.
void sort_by_capture_score(move_list *list, const board *b) {
    if (list->size < 2) return;
    for (int i = 0; i < list->size; i++) list->value[i] = (int16_t)capture_score(list->move[i], b);
    move_list_sort(list);
}

// Moves to the next stage of the sequence and generates its list.
void picker_advance(move_picker *p) {
    // The pointer walks a constant sequence and must not pass STAGE_END. The pickers ensure this
    // by returning at that stage before they get here.
    p->stage++;
    // The bad-capture stage has no list to generate and needs only this reset to read the deferred
    // moves from the start.
    p->position = 0;
    move_list *list = &p->list;
    switch (*p->stage) {
    case STAGE_CAPTURES:
    case STAGE_QS_CAPTURES:
        collect_captures(list, p->b);
        sort_by_capture_score(list, p->b);
        break;
    case STAGE_KILLERS:
        list->size = 0;
        if (p->killer1) list->move[list->size++] = p->killer1;
        if (p->killer2) list->move[list->size++] = p->killer2;
        // The killers need no check against each other, because history_on_best never stores the
        // same move in both slots. The counter-move comes from another table and may equal either
        // one.
        if (p->counter_move && p->counter_move != p->killer1 && p->counter_move != p->killer2)
            list->move[list->size++] = p->counter_move;
        break;
    case STAGE_QUIETS:
        collect_quiet_moves(list, p->b);
        if (list->size >= 2) {
            // Values are taken when this stage begins, so they include the history learned while
            // the node's earlier moves were searched.
            for (int i = 0; i < list->size; i++)
                list->value[i] = (int16_t)quiet_value(list->move[i], p->b, *p->memory);
            move_list_sort(list);
        }
        break;
    case STAGE_QS_CHECKS:
        collect_quiet_checks(list, p->b);
        break;
    default:
        break;
    }
}

} // namespace

// Ranks captures by victim first: one step in the victim's order weighs as much as six steps in
// the attacker's. A capturing promotion is scored by its victim and the moving pawn, not by the
// new piece.
int capture_score(move m, const board *b) {
    // The to-square of an en passant capture is empty, so without this test the move would be
    // scored as a promotion.
    if (move_kind(m) == MOVE_EN_PASSANT) return 5;
    int victim = b->cell[move_to(m)];
    if (victim != EMPTY) return 6 * piece_order[victim] - piece_order[b->cell[move_from(m)]] + 5;
    return piece_order[move_promotion_piece(m)] - 5;
}

// The exchange evaluation runs only when it can matter: for a promotion to an empty square, or
// when the victim is worth less than the capturing man. Taking an equal or dearer man is accepted
// without it, as is a promotion that captures, unless it is a minor one.
bool capture_is_bad(move m, board *b) {
    if (move_is_minor_promotion(m)) return true;
    if (move_kind(m) == MOVE_EN_PASSANT) return false;
    int victim = b->cell[move_to(m)];
    bool cheap_victim = victim == EMPTY || (move_kind(m) != MOVE_PROMOTION &&
                                            exchange_value[victim] < exchange_value[b->cell[move_from(m)]]);
    return cheap_victim && exchange_eval(m, b) < 0;
}

// The man is read from the from-square, so the board must be the position before the move. The
// largest index is 11 * 64 + 63 = 767.
int history_index(move m, const board *b) {
    int kind12 = piece_to_kind12[b->cell[move_from(m)]];
    return kind12 < 0 ? -1 : kind12 * 64 + (m & 63);
}

void ordering_clear(ordering_memory &memory) {
    std::fill(&memory.killers[0][0], &memory.killers[0][0] + KILLER_HEIGHTS * 2, MOVE_NONE);
    std::fill(&memory.counter_moves[0][0][0], &memory.counter_moves[0][0][0] + 12 * 64 * 64, MOVE_NONE);
    std::fill(memory.history, memory.history + HISTORY_INDICES, 0);
    // Hits and tries both start at 1, so an untried move has the full ratio and the division in
    // picker_next never has a zero divisor.
    std::fill(memory.history_hit, memory.history_hit + HISTORY_INDICES, 1);
    std::fill(memory.history_tried, memory.history_tried + HISTORY_INDICES, 1);
}

// The counter-move slot of the previous move, by its piece (now on its to-square), from and to: -1
// for a null or absent move, or when that square is empty (the move is not the one that led here).
static int counter_move_index(move previous_move, const board *b) {
    if (previous_move == MOVE_NONE || previous_move == MOVE_NULL) return -1;
    // This reads the board after the previous move was made, unlike history_index, which needs the
    // board before its move.
    const int kind12 = piece_to_kind12[b->cell[move_to(previous_move)]];
    // The low twelve bits hold the from- and to-squares, so the largest index is 11 * 4096 + 4095
    // = 49151, the last slot of the table.
    return kind12 < 0 ? -1 : kind12 * 4096 + (previous_move & 0xFFF);
}

// The table is indexed as one flat array, which is right only while its size matches the 12 * 4096
// layout of counter_move_index.
static_assert(sizeof(ordering_memory::counter_moves) == 12 * 4096 * sizeof(move));

// Killers and the counter-move are copied, so later updates do not change this picker's choice,
// while history is read through the pointer as it stands. The picker also keeps the board pointer,
// so the board must be back at this node's position before each picker_next call.
void picker_init(move_picker *p, const ordering_memory &memory, board *b, const checkers *chk, int depth,
                 int height, move table_move, move previous_move) {
    p->depth = depth;
    p->height = height;
    p->table_move = table_move;
    p->memory = &memory;
    const move *killers = memory.killers[clamp_height(height)];
    p->killer1 = killers[0];
    p->killer2 = killers[1];
    const int counter = counter_move_index(previous_move, b);
    p->counter_move = counter < 0 ? MOVE_NONE : (&memory.counter_moves[0][0][0])[counter];
    p->position = 0;
    p->success_ratio = SUCCESS_RATIO_FULL;
    p->b = b;
    p->chk = chk;
    p->bad_count = 0;
    if (chk->count > 0) {
        // These moves are already legal, so picker_next hands them out untested. The table move
        // gets no stage of its own here: its value puts it first, and only if it is in the list.
        collect_legal_evasions(&p->list, b, chk);
        if (p->list.size >= 2) {
            for (int i = 0; i < p->list.size; i++)
                p->list.value[i] =
                    (int16_t)full_value(p->list.move[i], b, table_move, p->killer1, p->killer2, memory);
            move_list_sort(&p->list);
        }
        p->stage = SEQ_FULL_EVASIONS;
    } else {
        p->list.size = 0;
        p->stage = SEQ_FULL;
    }
}

// Hands out the next legal move, or MOVE_NONE when the sequence is finished. A stage that runs out
// leaves the switch, picker_advance prepares the next one, and the loop tries again.
move picker_next(move_picker *p) {
    board *b = p->b;
    for (;;) {
        switch (*p->stage) {
        case STAGE_EVASIONS:
            if (p->position < p->list.size) {
                p->success_ratio = SUCCESS_RATIO_FULL;
                return p->list.move[p->position++];
            }
            break;
        case STAGE_TABLE:
            // No list exists yet, so position serves as a flag that the table move has been tried.
            if (p->position == 0) {
                p->position = 1;
                move m = p->table_move;
                // The table move was not generated from this board, so it must prove playable here
                // before its legality is tested.
                if (m != MOVE_NONE && move_is_playable(m, b) && move_pseudo_is_legal(m, b)) {
                    p->success_ratio = SUCCESS_RATIO_FULL;
                    return m;
                }
            }
            break;
        case STAGE_CAPTURES:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                // The table stage has already dealt with this move, so returning it again would
                // search it twice.
                if (m == p->table_move) continue;
                if (move_kind(m) != MOVE_EN_PASSANT && capture_is_bad(m, b)) {
                    // Deferred moves keep their capture-score order. Their legality is tested only
                    // when they are handed out, which saves the test if the node is cut earlier.
                    p->bad[p->bad_count++] = m;
                    continue;
                }
                if (move_pseudo_is_legal(m, b)) {
                    p->success_ratio = SUCCESS_RATIO_FULL;
                    return m;
                }
            }
            break;
        case STAGE_KILLERS:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                // Killers come from other nodes of the same height and may be impossible here, or
                // may now capture something, so they are checked against this board.
                if (m != p->table_move && move_is_playable_quiet(m, b) && move_pseudo_is_legal(m, b)) {
                    p->success_ratio = SUCCESS_RATIO_FULL;
                    return m;
                }
            }
            break;
        case STAGE_QUIETS:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                if (m == p->table_move || m == p->killer1 || m == p->killer2 || m == p->counter_move)
                    continue;
                if (move_pseudo_is_legal(m, b)) {
                    int index = history_index(m, b);
                    // Three hits in four tries give 3 * 16384 / 4 = 12288, or 75 %. The counters
                    // are read as the move is handed out, so they include updates made since the
                    // list was sorted.
                    p->success_ratio = index < 0 ? SUCCESS_RATIO_FULL
                                                 : p->memory->history_hit[index] * SUCCESS_RATIO_FULL /
                                                       p->memory->history_tried[index];
                    return m;
                }
            }
            break;
        case STAGE_BAD_CAPTURES:
            while (p->position < p->bad_count) {
                move m = p->bad[p->position++];
                if (move_pseudo_is_legal(m, b)) {
                    p->success_ratio = SUCCESS_RATIO_FULL;
                    return m;
                }
            }
            break;
        default:
            // The stage is not advanced here, so further calls keep returning MOVE_NONE.
            return MOVE_NONE;
        }
        picker_advance(p);
    }
}

// The first stage's list must be built here, because picker_advance generates only for the stages
// after it. The null memory is harmless, as no quiescence stage reads it.
void qs_picker_init(move_picker *p, board *b, const checkers *chk, bool with_checks) {
    p->depth = 0;
    p->height = 0;
    p->table_move = p->killer1 = p->killer2 = p->counter_move = MOVE_NONE;
    p->memory = nullptr;
    p->position = 0;
    p->success_ratio = SUCCESS_RATIO_FULL;
    p->b = b;
    p->chk = chk;
    p->bad_count = 0;
    if (chk->count > 0) {
        p->stage = SEQ_QS_EVASIONS;
        collect_evasions(&p->list, b, chk);
        if (p->list.size >= 2) {
            for (int i = 0; i < p->list.size; i++) {
                move m = p->list.move[i];
                // Quiet evasions share one low value and so follow the forcing ones. Losing
                // captures get no penalty here.
                p->list.value[i] =
                    (int16_t)(move_is_forcing(m, b) ? capture_score(m, b) : -HISTORY_QUIET_BASE);
            }
            move_list_sort(&p->list);
        }
    } else {
        p->stage = with_checks ? SEQ_QS_WITH_CHECKS : SEQ_QS_CAPTURES;
        collect_captures(&p->list, b);
        sort_by_capture_score(&p->list, b);
    }
}

// Evasions are filtered by legality alone, since a side in check needs every reply. The other
// stages also drop moves that lose material.
move qs_picker_next(move_picker *p) {
    board *b = p->b;
    for (;;) {
        switch (*p->stage) {
        case STAGE_QS_EVASIONS:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                if (move_pseudo_is_legal(m, b)) return m;
            }
            break;
        case STAGE_QS_CAPTURES:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                // Bad captures are dropped for good here, not deferred as in the full-width
                // picker.
                if (capture_is_bad(m, b)) continue;
                if (move_pseudo_is_legal(m, b)) return m;
            }
            break;
        case STAGE_QS_CHECKS:
            while (p->position < p->list.size) {
                move m = p->list.move[p->position++];
                if (exchange_eval(m, b) < 0) continue;
                if (move_pseudo_is_legal(m, b)) return m;
            }
            break;
        default:
            return MOVE_NONE;
        }
        picker_advance(p);
    }
}

// Only fills in the values, using the killers of height 0. The moves stay in their places until
// the list is sorted.
void root_order(move_list *list, board *b, move table_move, const ordering_memory &memory) {
    if (list->size < 2) return;
    const move *killers = memory.killers[0];
    for (int i = 0; i < list->size; i++)
        list->value[i] = (int16_t)full_value(list->move[i], b, table_move, killers[0], killers[1], memory);
}

namespace {

// Adds delta to one history entry; halves the whole table when the entry reaches the halving limit.
// The entry never drops below HISTORY_FLOOR, so that history - 14000 stays a 16-bit ordering value.
void history_add(ordering_memory &memory, int index, int delta) {
    int16_t *table = memory.history;
    int value = std::max(table[index] + delta, HISTORY_FLOOR);
    table[index] = (int16_t)value;
    // Halving every entry keeps their relative order roughly intact. An entry of 2048 becomes
    // 1024, and a 1 stays 1 because of the rounding.
    if (value >= HISTORY_HALVING)
        for (int i = 0; i < HISTORY_INDICES; i++) table[i] = (int16_t)((table[i] + 1) / 2);
}

} // namespace

// The board must be the position before the move, since both the forcing test and the history
// index look at it.
void history_on_best(ordering_memory &memory, move m, const board *b, int depth, int height) {
    if (move_is_forcing(m, b)) return;
    move *killers = memory.killers[clamp_height(height)];
    // With killers A and B, a best move B gives B, A and a new move C gives C, A. A repeat of A
    // changes nothing, so B is not pushed out by a duplicate.
    if (m != killers[0]) {
        killers[1] = killers[0];
        killers[0] = m;
    }
    int index = history_index(m, b);
    // The reward grows with the square of the depth but the penalty in history_on_fail only
    // linearly: at depth 6 a best move gains 36 and a failed one loses 6.
    if (index >= 0) history_add(memory, index, depth * depth);
}

void history_on_fail(ordering_memory &memory, move m, const board *b, int depth) {
    if (move_is_forcing(m, b)) return;
    int index = history_index(m, b);
    if (index >= 0) history_add(memory, index, -depth);
}

// Here the board is the position after the previous move and before m. A newer reply overwrites
// the old one, and m may be a capture, which the killer stage then filters out.
void counter_move_store(ordering_memory &memory, move m, move previous_move, const board *b) {
    const int counter = counter_move_index(previous_move, b);
    if (counter >= 0) (&memory.counter_moves[0][0][0])[counter] = m;
}

void history_count(ordering_memory &memory, move m, const board *b, bool success) {
    if (move_is_forcing(m, b)) return;
    int index = history_index(m, b);
    if (index < 0) return;
    uint16_t &tried = memory.history_tried[index];
    uint16_t &hit = memory.history_hit[index];
    const int gain = success ? 1 : 0;
    // Near the counters' limit both are halved, the hit rounding up as if counted first.
    if (tried + 1 >= HISTORY_COUNT_LIMIT) {
        // With 1000 hits in 2047 tries, one more success gives (1000 + 2) / 2 = 501 hits and (2047
        // + 2) / 2 = 1024 tries. Hits never exceed tries, so the ratio stays at or below 100 %.
        hit = (uint16_t)((hit + 1 + gain) / 2);
        tried = (uint16_t)((tried + 2) / 2);
    } else {
        tried++;
        hit = (uint16_t)(hit + gain);
    }
}
