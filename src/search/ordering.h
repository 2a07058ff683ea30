// Move ordering: the staged move pickers of the full-width and quiescence searches, the ordering of the
// root list, and each thread's ordering memory (killers, counter-moves, history and the success/try
// counters that feed history pruning) with its updates.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"

constexpr int KILLER_HEIGHTS = 256;
constexpr int HISTORY_INDICES = 768;

// History values at or above this halve the thread's whole history table.
constexpr int HISTORY_HALVING = 2048;
// Quiet moves are ordered by history - 14000, which must stay a 16-bit value.
constexpr int HISTORY_QUIET_BASE = 14000;
constexpr int HISTORY_FLOOR = -32768 + HISTORY_QUIET_BASE;
// The success/try counters halve when the try count reaches this.
constexpr int HISTORY_COUNT_LIMIT = 2048;
// success_ratio of a move that is not a history-ordered quiet move (100 %).
constexpr int SUCCESS_RATIO_FULL = 16384;

// One search thread's ordering memory.
struct ordering_memory {
    move killers[KILLER_HEIGHTS][2];  // by height: the last two quiet moves that were best
    move counter_moves[12][64][64];   // by the previous move's piece (kind12), from and to
    int16_t history[HISTORY_INDICES]; // by history_index
    uint16_t history_hit[HISTORY_INDICES];
    uint16_t history_tried[HISTORY_INDICES];
};

// Stages of the pickers; each picker runs one constant sequence of them.
enum picker_stage : uint8_t {
    STAGE_EVASIONS,     // full width: legal evasions, generated and sorted at picker start
    STAGE_TABLE,        // the table move, validated
    STAGE_CAPTURES,     // good captures and promotions (bad ones are deferred)
    STAGE_KILLERS,      // killer 1, killer 2, the counter-move
    STAGE_QUIETS,       // other quiet moves by history
    STAGE_BAD_CAPTURES, // the deferred captures
    STAGE_QS_EVASIONS,  // quiescence: pseudo-legal evasions, filtered by legality
    STAGE_QS_CAPTURES,  // quiescence: non-losing captures and queen promotions
    STAGE_QS_CHECKS,    // quiescence: quiet checks that do not lose material
    STAGE_END
};

struct move_picker {
    int depth;
    int height;
    move table_move;
    move killer1;
    move killer2;
    move counter_move;
    const picker_stage *stage; // current stage within its sequence
    int position;              // next entry of the current list
    int success_ratio;         // of the move last handed out
    board *b;
    const checkers *chk;
    const ordering_memory *memory; // none for the quiescence picker, which has no quiet stage
    move_list list;
    int bad_count;
    move bad[MOVE_LIST_CAPACITY];
};

void ordering_clear(ordering_memory &memory);

void picker_init(move_picker *p, const ordering_memory &memory, board *b, const checkers *chk, int depth,
                 int height, move table_move, move previous_move);
move picker_next(move_picker *p);

void qs_picker_init(move_picker *p, board *b, const checkers *chk, bool with_checks);
move qs_picker_next(move_picker *p);

void root_order(move_list *list, board *b, move table_move, const ordering_memory &memory);

void history_on_best(ordering_memory &memory, move m, const board *b, int depth, int height);
void history_on_fail(ordering_memory &memory, move m, const board *b, int depth);
void counter_move_store(ordering_memory &memory, move m, move previous_move, const board *b);
// One more try of a quiet move at a node that was cut, and one more hit when it made the cut.
void history_count(ordering_memory &memory, move m, const board *b, bool success);

// Ordering helpers shared with the tests: the capture score, whether a capture or promotion is bad,
// and the 0..767 history index (-1 when the from-square holds no man).
int capture_score(move m, const board *b);
bool capture_is_bad(move m, board *b);
int history_index(move m, const board *b);
