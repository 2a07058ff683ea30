// The evaluation driver: eval_position, which runs the evaluation terms in a
// fixed order, blends opening and endgame by the game phase and applies the
// draw scales; and the per-thread caches the terms share.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/weights.h"

// Scores beyond this are mate scores; the evaluation never returns them.
constexpr int32_t EVAL_LIMIT = 29744;

// Tempo for the side to move.
constexpr int32_t TEMPO_OPENING = 20;
constexpr int32_t TEMPO_ENDGAME = 10;

// How far an evaluation of a position got, remembered so that the next evaluation of the same
// position (the search asks again with other windows, and meets transpositions) replays the lazy
// cut-offs from the remembered sums instead of recomputing the terms.
struct alignas(8) eval_memo_entry {
    uint32_t lock;  // high 32 bits of the position key
    uint8_t stage;  // EVAL_MEMO_*: the steps whose results below are known
    uint8_t lazy;   // the lazy cut-offs apply to this position
    int32_t result; // the full value, side to move's view (EVAL_MEMO_FULL)
    int64_t first;  // blended sums at the first lazy cut-off, side to move's view
    int64_t second; // the same at the second
};
static_assert(sizeof(eval_memo_entry) == 32);
constexpr uint8_t EVAL_MEMO_NONE = 0;   // an empty slot
constexpr uint8_t EVAL_MEMO_DRAWN = 1;  // both draw scales 0: the value is 0
constexpr uint8_t EVAL_MEMO_FIRST = 2;  // first known
constexpr uint8_t EVAL_MEMO_SECOND = 3; // first and second known
constexpr uint8_t EVAL_MEMO_FULL = 4;   // all known
constexpr uint32_t EVAL_MEMO_SIZE = 32768;
using eval_memo = eval_key_cache<eval_memo_entry, EVAL_MEMO_SIZE>;

// What one search thread's evaluations keep: the weights they apply, its pawn and material caches
// and its memo of whole positions. The cached entries hold values of the weights: set them through
// eval_cache_set_weights, which empties the caches, and only while no search runs (the search threads
// are woken through a lock after that, so each sees the values set without atomics).
struct eval_cache {
    eval_weights weights;
    pawn_cache pawns;
    material_cache materials;
    eval_memo positions;
};
// Allocates the caches, empty; eval_cache_free releases them. A cache that holds no tables
// computes every entry afresh.
void eval_cache_alloc(eval_cache *cache);
void eval_cache_free(eval_cache *cache);
void eval_cache_clear(eval_cache *cache);
void eval_cache_set_weights(eval_cache *cache, const eval_weights &weights);

// The static value of the position for the side to move. alpha and beta only
// serve the lazy cut-offs. The board is not changed.
int32_t eval_position(const board *b, int32_t alpha, int32_t beta, eval_cache &cache);

// How the driver reached its value, for the printout tool and the tests.
// Every pair is (opening, endgame) from White's point of view.
enum eval_exit : int32_t {
    EVAL_EXIT_FULL = 0,     // all steps ran
    EVAL_EXIT_DRAWN = 1,    // both draw scales were 0
    EVAL_EXIT_LAZY = 2,     // first lazy cut-off, before the pawn terms
    EVAL_EXIT_LAZY_MOB = 3, // second lazy cut-off, before mobility
};

struct eval_trace {
    int32_t material[2];      // material entry (after the "Material" weight)
    int32_t piece_square[2];  // the board's piece-square sums
    int32_t tempo[2];         // +/- (20, 10) for the side to move
    int32_t patterns[2];      // trapped and blocked pieces
    int32_t pawns[2];         // pawn-structure entry (after its weight)
    int32_t king_safety;      // opening only, weighted
    int32_t passed_sum[2][2]; // [colour][phase] raw passed-pawn sums
    int32_t passed[2];        // (White - Black) * passed-pawn weight / 256
    int32_t pieces[2];        // piece activity, weighted
    int32_t entry_scale[2];   // draw scales of the material entry
    int32_t scale[2];         // draw scales after the endgame recogniser and bishops
    int32_t phase;            // 0 (all pieces) .. 256 (none)
    int32_t blended;          // blended score, White's view, before scaling
    int32_t scaled;           // after the draw scale, before limiting
    int32_t exit;             // an eval_exit
    int32_t result;           // what eval_position returns (side to move's view)
};

// eval_position that also fills *trace (which must not be null).
int32_t eval_position_traced(const board *b, int32_t alpha, int32_t beta, eval_cache &cache,
                             eval_trace *trace);

// The terms the driver calls, each at its step: eval_endgame_scales and
// eval_passed_pawns (passed.h), eval_patterns and eval_pieces (pieces.h),
// eval_king_safety (king_safety.h).
