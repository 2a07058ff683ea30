// The evaluation's terms as lines of text.
#include "eval/terms.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

#include "base/output.h"
#include "eval/material.h"
#include "eval/pawn.h"

namespace {

// The separate declaration carries the format attribute, which GCC does not accept after the
// parameter list of a definition. 2 and 3 are the positions of the format and of its first
// variadic argument.
void report_add(eval_terms_text *out, const char *format, ...) VEXA_PRINTF_FORMAT(2, 3);
void report_add(eval_terms_text *out, const char *format, ...) {
    assert(out->count < EVAL_TERMS_LINES); // a line left out would go unnoticed
    // With NDEBUG the assert disappears and this test alone keeps the write inside the array. The
    // longest report, a full evaluation with its final eval line, takes 16 of the 20 lines.
    if (out->count >= EVAL_TERMS_LINES) return;
    va_list args;
    va_start(args, format);
    // A text longer than 159 characters is cut and still terminated, and the line counts as used
    // either way.
    std::vsnprintf(out->line[out->count++], EVAL_TERMS_LINE_SIZE, format, args);
    va_end(args);
}

void report_pair(eval_terms_text *out, const char *label, const int32_t pair[2]) {
    report_add(out, "%-16s opening %6d  endgame %6d", label, pair[0], pair[1]);
}

// The files of a bit set (bit 0 = a) as letters, "-" for none.
const char *report_files(int files, char text[9]) {
    // The buffer holds eight letters and the terminator, so even a full set fits. Bits 0 and 7 set
    // (129) give "ah".
    int n = 0;
    for (int f = 0; f < 8; f++)
        if (files & (1 << f)) text[n++] = static_cast<char>('a' + f);
    if (n == 0) text[n++] = '-';
    text[n] = '\0';
    return text;
}

// Rows are 16 cells wide and a1 lies at column 4, row 4, which is cell 68. Cell 120 is column 8,
// row 7, hence "e4". For a square off the playing area text stays unwritten, so callers must use
// the returned pointer, not the buffer.
const char *report_square(int sq, char text[3]) {
    if (!square_is_playing(sq)) return "-";
    text[0] = static_cast<char>('a' + (sq & 15) - 4);
    text[1] = static_cast<char>('1' + (sq >> 4) - 4);
    text[2] = '\0';
    return text;
}

} // namespace

void eval_terms_write(const board *b, eval_cache &cache, eval_terms_text *out) {
    out->count = 0;
    material_entry me;
    material_probe(&me, b, cache.materials, cache.weights);
    pawn_entry pe;
    pawn_probe(&pe, b, cache.pawns, cache.weights);
    eval_trace t;
    const int32_t value = eval_position_traced(b, -30000, 30000, cache, &t);

    // One buffer per colour, because both results are arguments of the same call and must hold
    // their texts until it has formatted them.
    char files[2][9], squares[2][3];
    report_add(out, "side to move     %s", b->side_to_move == WHITE ? "white" : "black");
    report_add(out, "material kind %d, flags %d, side flags %d %d, scales %d %d, phase %d", me.endgame_kind,
               me.material_flags, me.side_flags[WHITE], me.side_flags[BLACK], me.draw_scale[WHITE],
               me.draw_scale[BLACK], me.phase);
    report_add(out, "pawns passed files %s %s, second rank %d %d, single file square %s %s",
               report_files(pe.passed_files[WHITE], files[WHITE]),
               report_files(pe.passed_files[BLACK], files[BLACK]), pe.second_rank_flags[WHITE],
               pe.second_rank_flags[BLACK], report_square(pe.single_file_square[WHITE], squares[WHITE]),
               report_square(pe.single_file_square[BLACK], squares[BLACK]));
    report_pair(out, "material", t.material);
    report_pair(out, "piece-square", t.piece_square);
    // The exit reached decides which trace fields are printed below, so a term the evaluation
    // skipped gets no line.
    if (t.exit == EVAL_EXIT_DRAWN) {
        report_add(out, "draw scales      white %d  black %d: both 0", t.scale[WHITE], t.scale[BLACK]);
    } else {
        report_pair(out, "tempo", t.tempo);
        report_pair(out, "patterns", t.patterns);
        if (t.exit != EVAL_EXIT_LAZY) {
            report_pair(out, "pawn structure", t.pawns);
            report_add(out, "%-16s opening %6d", "king safety", t.king_safety);
            report_add(out, "%-16s opening %6d  endgame %6d  (white %d %d, black %d %d)", "passed pawns",
                       t.passed[0], t.passed[1], t.passed_sum[WHITE][0], t.passed_sum[WHITE][1],
                       t.passed_sum[BLACK][0], t.passed_sum[BLACK][1]);
            if (t.exit != EVAL_EXIT_LAZY_MOB) report_pair(out, "piece activity", t.pieces);
        }
        if (t.exit == EVAL_EXIT_FULL) {
            report_add(out, "phase            %d", t.phase);
            report_add(out, "blended          %d", t.blended);
            report_add(out, "draw scales      white %d  black %d  (material table %d %d)", t.scale[WHITE],
                       t.scale[BLACK], t.entry_scale[WHITE], t.entry_scale[BLACK]);
            report_add(out, "scaled           %d", t.scaled);
        } else {
            report_add(out, "lazy exit        %s", t.exit == EVAL_EXIT_LAZY ? "first" : "second");
        }
    }
    // Written on every path. This value is from the mover's side, so with Black to move its sign
    // is opposite to that of the term lines.
    report_add(out, "eval %d", value);
}
