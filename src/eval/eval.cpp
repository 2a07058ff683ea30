// The evaluation driver: the order of the terms, tempo, the lazy cut-offs,
// the blend by game phase, the draw scales and the result limit; and the
// evaluation weights read from the options.
#include "eval/eval.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pawn.h"
#include "eval/pieces.h"

static int32_t saturate_int32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

void eval_cache_alloc(eval_cache *cache) {
    eval_key_cache_alloc(cache->pawns);
    eval_key_cache_alloc(cache->materials);
    eval_key_cache_alloc(cache->positions);
}

void eval_cache_free(eval_cache *cache) {
    eval_key_cache_free(cache->pawns);
    eval_key_cache_free(cache->materials);
    eval_key_cache_free(cache->positions);
}

void eval_cache_clear(eval_cache *cache) {
    eval_key_cache_clear(cache->pawns);
    eval_key_cache_clear(cache->materials);
    eval_key_cache_clear(cache->positions);
}

void eval_cache_set_weights(eval_cache *cache, const eval_weights &weights) {
    cache->weights = weights;
    eval_cache_clear(cache);
}

namespace {

// The driver's running sums, White's view. They are 64-bit, so that no
// weight, however extreme, can overflow them; each term adds into a 32-bit
// pair of its own.
struct sums {
    int64_t opening;
    int64_t endgame;
};

inline int64_t blend(const sums &s, int32_t phase) {
    return (s.opening * (256 - phase) + s.endgame * phase) / 256;
}

// A lazy value is returned unscaled; it is still kept within the non-mate
// range, which only an extreme weight could leave, so that the search never
// reads it as a mate score.
inline int32_t lazy_result(int64_t s) {
    return static_cast<int32_t>(std::clamp<int64_t>(s, -EVAL_LIMIT, EVAL_LIMIT));
}

// 1. Material and the piece-square sums; the entry's draw scales go to scale.
template <bool TRACE>
inline sums material_step(const board *b, const material_entry &me, int32_t scale[2], eval_trace *trace) {
    scale[WHITE] = me.draw_scale[WHITE];
    scale[BLACK] = me.draw_scale[BLACK];
    if constexpr (TRACE) {
        *trace = eval_trace{};
        trace->material[0] = me.opening;
        trace->material[1] = me.endgame;
        trace->piece_square[0] = b->psq_opening;
        trace->piece_square[1] = b->psq_endgame;
        trace->entry_scale[WHITE] = me.draw_scale[WHITE];
        trace->entry_scale[BLACK] = me.draw_scale[BLACK];
        trace->phase = me.phase;
    }
    return {int64_t{me.opening} + b->psq_opening, int64_t{me.endgame} + b->psq_endgame};
}

// 3. Endgame scales: per side the smaller of the entry's and the recogniser's.
template <bool TRACE>
inline void endgame_scale_step(const board *b, const material_entry &me, const pawn_entry &pe,
                               int32_t scale[2], eval_trace *trace) {
    int32_t recognised[2] = {scale[WHITE], scale[BLACK]};
    eval_endgame_scales(b, &me, &pe, recognised);
    scale[WHITE] = std::min(scale[WHITE], recognised[WHITE]);
    scale[BLACK] = std::min(scale[BLACK], recognised[BLACK]);
    if constexpr (TRACE) {
        trace->scale[WHITE] = scale[WHITE];
        trace->scale[BLACK] = scale[BLACK];
    }
}

// 4. Tempo, then 5. patterns.
template <bool TRACE> inline void tempo_and_pattern_steps(const board *b, sums &s, eval_trace *trace) {
    const bool black_to_move = b->side_to_move == BLACK;
    const int32_t tempo_opening = black_to_move ? -TEMPO_OPENING : TEMPO_OPENING;
    const int32_t tempo_endgame = black_to_move ? -TEMPO_ENDGAME : TEMPO_ENDGAME;
    s.opening += tempo_opening;
    s.endgame += tempo_endgame;
    if constexpr (TRACE) {
        trace->tempo[0] = tempo_opening;
        trace->tempo[1] = tempo_endgame;
    }

    int32_t o = 0, e = 0;
    eval_patterns(b, &o, &e);
    s.opening += o;
    s.endgame += e;
    if constexpr (TRACE) {
        trace->patterns[0] = o;
        trace->patterns[1] = e;
    }
}

// The blended sums from the side to move's view, which the lazy cut-offs compare with the window.
inline int64_t side_blend(const sums &sum, const board *b, const material_entry &me) {
    const int64_t s = blend(sum, me.phase);
    return b->side_to_move == BLACK ? -s : s;
}

inline bool lazy_outside(int64_t s, int32_t margin, int32_t alpha, int32_t beta) {
    return s - margin >= beta || s + margin <= alpha;
}

// A lazy cut-off (steps 6 and 10): true, with *result set, when the side's blended sums s lie
// beyond the window by more than the margin.
template <bool TRACE>
inline bool lazy_cut(int64_t s, int32_t margin, int32_t alpha, int32_t beta, int32_t exit, int32_t *result,
                     eval_trace *trace) {
    if (!lazy_outside(s, margin, alpha, beta)) return false;
    if constexpr (TRACE) {
        trace->exit = exit;
        trace->result = lazy_result(s);
    }
    *result = lazy_result(s);
    return true;
}

// Replays a remembered evaluation for this window: true, with *result set, when what is known
// decides it, exactly as the steps would.
inline bool memo_replay(const eval_memo_entry &m, const eval_weights &w, int32_t alpha, int32_t beta,
                        int32_t *result) {
    if (m.stage == EVAL_MEMO_NONE) return false;
    if (m.stage == EVAL_MEMO_DRAWN) {
        *result = 0;
        return true;
    }
    if (m.lazy && lazy_outside(m.first, w.lazy_margin, alpha, beta)) {
        *result = lazy_result(m.first);
        return true;
    }
    if (m.stage < EVAL_MEMO_SECOND) return false;
    if (m.lazy && lazy_outside(m.second, w.lazy_mobility_margin, alpha, beta)) {
        *result = lazy_result(m.second);
        return true;
    }
    if (m.stage < EVAL_MEMO_FULL) return false;
    *result = m.result;
    return true;
}

// 7. Pawn structure, 8. king safety (opening only), 9. passed pawns, weighted here.
template <bool TRACE>
inline void pawn_steps(const board *b, const eval_weights &w, const material_entry &me, const pawn_entry &pe,
                       sums &s, eval_trace *trace) {
    s.opening += pe.opening;
    s.endgame += pe.endgame;
    if constexpr (TRACE) {
        trace->pawns[0] = pe.opening;
        trace->pawns[1] = pe.endgame;
    }

    int32_t king = 0;
    eval_king_safety(b, &me, w, &king);
    s.opening += king;
    if constexpr (TRACE) trace->king_safety = king;

    int32_t sum_opening[2] = {0, 0}, sum_endgame[2] = {0, 0};
    eval_passed_pawns(b, &pe, sum_opening, sum_endgame);
    const int32_t o = eval_apply_weight(int64_t{sum_opening[WHITE]} - sum_opening[BLACK], w.passed_pawns);
    const int32_t e = eval_apply_weight(int64_t{sum_endgame[WHITE]} - sum_endgame[BLACK], w.passed_pawns);
    s.opening += o;
    s.endgame += e;
    if constexpr (TRACE) {
        for (int c = WHITE; c <= BLACK; c++) {
            trace->passed_sum[c][0] = sum_opening[c];
            trace->passed_sum[c][1] = sum_endgame[c];
        }
        trace->passed[0] = o;
        trace->passed[1] = e;
    }
}

// 11. Piece activity.
template <bool TRACE>
inline void piece_step(const board *b, const eval_weights &w, const material_entry &me, const pawn_entry &pe,
                       sums &s, eval_trace *trace) {
    int32_t o = 0, e = 0;
    eval_pieces(b, &me, &pe, w, &o, &e);
    s.opening += o;
    s.endgame += e;
    if constexpr (TRACE) {
        trace->pieces[0] = o;
        trace->pieces[1] = e;
    }
}

// 12. Blend, 13. opposite-coloured lone bishops halve a full scale, 14. the
// draw scale of the side that is ahead, 15. limit, then the side to move's view.
template <bool TRACE>
inline int32_t final_steps(const board *b, const material_entry &me, const sums &sum, int32_t scale[2],
                           eval_trace *trace) {
    int64_t s = blend(sum, me.phase);
    if constexpr (TRACE) trace->blended = saturate_int32(s);

    if ((me.material_flags & MATERIAL_LONE_BISHOPS) &&
        square_colour(b->piece_list[WHITE][1]) != square_colour(b->piece_list[BLACK][1])) {
        for (int c = WHITE; c <= BLACK; c++)
            if (scale[c] == 16) scale[c] = 8;
    }

    if (s > 0) s = s * scale[WHITE] / 16;
    if (s < 0) s = s * scale[BLACK] / 16;

    int32_t result = static_cast<int32_t>(std::clamp<int64_t>(s, -EVAL_LIMIT, EVAL_LIMIT));
    if (b->side_to_move == BLACK) result = -result;
    if constexpr (TRACE) {
        trace->scale[WHITE] = scale[WHITE];
        trace->scale[BLACK] = scale[BLACK];
        trace->scaled = saturate_int32(s);
        trace->exit = EVAL_EXIT_FULL;
        trace->result = result;
    }
    return result;
}

// The steps in their order; the numbers are those of the steps' comments. Without a trace, the
// thread's memo of positions answers repeated evaluations and learns each new step reached.
template <bool TRACE>
int32_t evaluate(const board *b, int32_t alpha, int32_t beta, eval_cache &cache, eval_trace *trace) {
    const eval_weights &w = cache.weights;
    eval_memo_entry scratch;
    eval_memo_entry *memo = &scratch;
    if constexpr (!TRACE) {
        if (eval_memo_entry *slot = eval_key_cache_slot(cache.positions, b->position_key)) {
            const uint32_t lock = eval_key_lock(b->position_key);
            if (int32_t result; slot->lock == lock && memo_replay(*slot, w, alpha, beta, &result))
                return result;
            if (slot->lock != lock) *slot = eval_memo_entry{lock, EVAL_MEMO_NONE, 0, 0, 0, 0};
            memo = slot;
        }
    }

    material_entry me;
    material_probe(&me, b, cache.materials, w);
    int32_t scale[2];
    sums s = material_step<TRACE>(b, me, scale, trace);

    // 2. The pawn entry.
    pawn_entry pe;
    pawn_probe(&pe, b, cache.pawns, w);

    endgame_scale_step<TRACE>(b, me, pe, scale, trace);
    if (scale[WHITE] == 0 && scale[BLACK] == 0) {
        if constexpr (TRACE) trace->exit = EVAL_EXIT_DRAWN;
        memo->stage = EVAL_MEMO_DRAWN;
        return 0;
    }

    tempo_and_pattern_steps<TRACE>(b, s, trace);

    // 6. First lazy cut-off; never with two or fewer pieces besides a king.
    const bool lazy = w.lazy_eval && b->piece_count[WHITE] > 3 && b->piece_count[BLACK] > 3;
    memo->lazy = lazy;
    memo->first = side_blend(s, b, me);
    memo->stage = EVAL_MEMO_FIRST;
    int32_t result;
    if (lazy && lazy_cut<TRACE>(memo->first, w.lazy_margin, alpha, beta, EVAL_EXIT_LAZY, &result, trace))
        return result;

    pawn_steps<TRACE>(b, w, me, pe, s, trace);

    // 10. Second lazy cut-off.
    memo->second = side_blend(s, b, me);
    memo->stage = EVAL_MEMO_SECOND;
    if (lazy && lazy_cut<TRACE>(memo->second, w.lazy_mobility_margin, alpha, beta, EVAL_EXIT_LAZY_MOB,
                                &result, trace))
        return result;

    piece_step<TRACE>(b, w, me, pe, s, trace);
    memo->result = final_steps<TRACE>(b, me, s, scale, trace);
    memo->stage = EVAL_MEMO_FULL;
    return memo->result;
}

} // namespace

int32_t eval_position(const board *b, int32_t alpha, int32_t beta, eval_cache &cache) {
    return evaluate<false>(b, alpha, beta, cache, nullptr);
}

int32_t eval_position_traced(const board *b, int32_t alpha, int32_t beta, eval_cache &cache,
                             eval_trace *trace) {
    assert(trace != nullptr);
    return evaluate<true>(b, alpha, beta, cache, trace);
}
