// The inspection commands d, eval and go perft.
#include "uci/examine.h"

#include <cinttypes>
#include <memory>

#include "base/output.h"
#include "board/attack.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/perft.h"
#include "eval/terms.h"

// Prints a position's diagram, evaluation terms or perft counts through emit_line, reading the
// caller's board through a const pointer and keeping no state between calls. The diagram and
// evaluation work straight from that board, while perft runs on a private copy. Larger results go
// into heap records that are freed on return.
void examine_board(const board *b) {
    static const char RULE[] = " +---+---+---+---+---+---+---+---+";
    emit_line("%s", RULE);
    for (int rank = 7; rank >= 0; rank--) {
        // A row takes 1 + 8 * 4 = 33 characters and the terminator, so 34 of the 40 bytes.
        char row[40];
        int n = 0;
        row[n++] = ' ';
        for (int file = 0; file < 8; file++) {
            const int code = b->cell[square_at(file, rank)];
            row[n++] = '|';
            row[n++] = ' ';
            row[n++] = code == EMPTY ? ' ' : piece_to_letter(code);
            row[n++] = ' ';
        }
        row[n] = '\0';
        emit_line("%s| %d", row, rank + 1);
        emit_line("%s", RULE);
    }
    emit_line("   a   b   c   d   e   f   g   h");
    emit_line("%s", "");
    char fen[FEN_BUFFER_MIN];
    board_write_fen(b, fen, sizeof fen);
    emit_line("Fen: %s", fen);
    emit_line("Key: %016" PRIX64, static_cast<uint64_t>(b->position_key));
    checkers found;
    find_king_checkers(&found, b);
    // Each checker takes a blank and two square characters; the next blank overwrites the
    // terminator between them, and the + 1 holds the last one. Without checkers the text stays
    // empty.
    char squares[CHECKERS_CAPACITY * 3 + 1];
    int n = 0;
    for (int i = 0; i < found.count; i++) {
        squares[n++] = ' ';
        square_write_text(found.square[i], squares + n, 3);
        n += 2;
    }
    squares[n] = '\0';
    emit_line("Checkers:%s", squares);
}

void examine_eval(const board *b, const eval_weights &weights) {
    // A cache without tables: every entry is computed afresh and no search thread's cache is touched.
    eval_cache cache{};
    cache.weights = weights;
    const auto report = std::make_unique<eval_terms_text>();
    eval_terms_write(b, cache, report.get());
    for (int i = 0; i < report->count; i++) emit_line("%s", report->line[i]);
}

void examine_perft(const board *b, int depth) {
    // go_read_words hands the depth over unchecked, so 0, a negative number or 11 is turned away
    // here, before anything is allocated.
    if (depth < 1 || depth > INSPECT_PERFT_DEPTH_MAX) {
        emit_line("info string perft depth %d is outside 1 to %d", depth, INSPECT_PERFT_DEPTH_MAX);
        return;
    }
    // Large (the key history and the lists), so not on the stack.
    struct divide_work {
        board position;
        move_list moves;
        uint64_t counts[MOVE_LIST_CAPACITY];
    };
    const auto work = std::make_unique<divide_work>();
    board_copy(&work->position, b);
    // Moves and counts are parallel: counts[i] belongs to moves.move[i]. From the start position,
    // depth 2 gives 20 moves of 20 leaves each, total 400.
    const uint64_t total = perft_divide(&work->position, depth, &work->moves, work->counts);
    for (int i = 0; i < work->moves.size; i++) {
        char text[8];
        move_write_text(work->moves.move[i], text, sizeof text);
        emit_line("%s: %" PRIu64, text, work->counts[i]);
    }
    emit_line("%s", "");
    emit_line("Nodes searched: %" PRIu64, total);
}
