// The analysis of a game's positions: the engine made ready, and runs of positions searched
// through its own commands.
#include "review/analysis.h"

#include <string>
#include <vector>

#include "board/rules.h"
#include "board/movegen.h"
#include "search/pool.h"
#include "search/score.h"
#include "uci/command.h"
#include "uci/go.h"
#include "uci/option.h"

namespace {

// Hands one command line to the engine, as the command loop would (writable: handlers cut it).
void command(engine &e, const std::string &text) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    command_execute(e, line.data());
}

// The first limit above 0 wins, in the same order as in review_effort_text, so that the text shown
// names the limit searched with. With none set the command asks for depth 0.
std::string go_line(const review_effort &effort) {
    if (effort.nodes > 0) return "go nodes " + std::to_string(effort.nodes);
    if (effort.movetime > 0) return "go movetime " + std::to_string(effort.movetime);
    return "go depth " + std::to_string(effort.depth);
}

} // namespace

std::string review_effort_text(const review_effort &effort) {
    if (effort.nodes > 0) return std::to_string(effort.nodes) + " nodes";
    if (effort.movetime > 0) return std::to_string(effort.movetime) + " ms a move";
    return "depth " + std::to_string(effort.depth);
}

void review_engine_prepare(engine &e, int hash_mb, int threads, book_state *book) {
    // This has to come before the next command, which turns off the very option tested here.
    if (option_bool(e.options, OPT_OWN_BOOK)) book_open(*book, option_text(e.options, OPT_BOOK_FILE));
    command(e, "setoption name OwnBook value false");
    command(e, "setoption name Hash value " + std::to_string(hash_mb));
    command(e, "setoption name Number of Threads value " + std::to_string(threads));
    command(e, "isready");
    search_set_poll_hook(e.pool, nullptr, nullptr);
}

bool review_book_holds(const book_state &book, const board *b, move m) {
    if (book.file == nullptr || book.entry_count == 0) return false;
    // A book entry holds a move's squares alone (see book_pick_move).
    book_entry entry;
    // Entries with the same key stand together, so the scan starts at the first one and ends at
    // the first different key.
    for (int i = book_find_first(book, b->position_key); i < book.entry_count; i++) {
        read_entry(book, &entry, i);
        if (entry.key != b->position_key) break;
        // The low 12 bits are the two squares. They cannot say which piece a pawn becomes, so
        // promotions are left out.
        if (entry.raw_move == (m & 0xFFF) && move_kind(m) != MOVE_PROMOTION) return true;
    }
    return false;
}

bool review_analyse_run(engine &e, const book_state *book, const review_game &g, size_t first, size_t last,
                        const review_effort &effort, review_position *out, bool (*step)(void *context),
                        void *context) {
    command(e, "ucinewgame");
    const std::string go = go_line(effort);
    for (size_t p = first; p <= last; p++) {
        command(e, review_position_command(g, p));
        const board *b = &e.position;
        review_position &r = out[p];
        r = review_position();
        move_list legal;
        collect_legal_moves(&legal, b);
        r.legal_moves = legal.size;
        r.in_check = side_in_check(b);
        // The position after the last move has no game move to look up, hence the bound on p.
        r.book = book != nullptr && p < g.moves.size() && review_book_holds(*book, b, g.moves[p]);
        if (legal.size == 0) {
            // Without a legal move there is nothing to search: checkmate scores as a full loss for
            // the side to move, stalemate as 0. The best move and line stay empty.
            r.value = r.in_check ? -SCORE_MATE : 0;
        } else {
            command(e, go);
            const best_line &line = go_played_line(e);
            r.value = line.value;
            r.best = line.move;
            for (int i = 0; i < PV_LINE_SIZE && line.pv[i] != MOVE_NONE; i++) r.line.push_back(line.pv[i]);
            // Later steps take the first move of the line as the best move, so it is put in front
            // when the line is empty or begins otherwise. The moves behind it may then not fit,
            // which line_texts handles by stopping at the first illegal one.
            if (r.line.empty() || r.line[0] != r.best) r.line.insert(r.line.begin(), r.best);
        }
        r.analysed = true;
        // The results up to and including this position stay in out. A false from the step after
        // the last position also makes the run return false.
        if (step != nullptr && !step(context)) return false;
    }
    return true;
}
