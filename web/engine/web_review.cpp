// The page's review of a game, on an engine of its own, with the tools' analysis, judgement and
// writer; reported to the page as lines.
#include "web_review.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/output.h"
#include "book/pgn.h"
#include "review/analysis.h"
#include "review/annotate.h"
#include "review/game.h"
#include "search/pool.h"
#include "tool_args.h"
#include "uci/command.h"
#include "uci/engine.h"
#include "uci/settings.h"

namespace {

// A single slot shared by the script's thread, which fills it, and the command thread, which reads
// it, so the text and effort are touched only under the lock. A second request stored before the
// first is run replaces it.
struct review_request {
    std::mutex lock;
    std::string pgn;
    review_effort effort;
};
review_request request;

// The review's engine, made at the first review (the page's own keeps its options and table).
struct review_engine_record {
    // Null until the first review that reads a game; kept afterwards, so later reviews reuse the
    // engine and its book.
    engine *e = nullptr;
    book_state book;
};
review_engine_record reviewer;

// What the run shares with its step and poll.
struct review_run_state {
    const input_source *queue;
    void (*emit)(const char *line);
    std::vector<std::string> deferred; // lines read during the review, posted again after it
    bool cancelled = false;
    size_t done = 0, total = 0;
};

void emit_text(review_run_state &run, const std::string &line) {
    run.emit(line.c_str());
}

// Swallows what goes through emit_line during a review; emit_text calls the page's function
// directly, so the review's own lines still get out.
void ignore_line(const char *) {}

// Reads every waiting line: "stop" cancels the review (and its running search).
void review_read_waiting(review_run_state &run) {
    char line[COMMAND_LINE_SIZE];
    // has_line is asked first because read_line may wait for a post when the queue is empty, which
    // would stall the review.
    while (!run.cancelled && run.queue->has_line()) {
        if (!run.queue->read_line(line, sizeof line)) break;
        if (std::strcmp(line, "stop") == 0) {
            run.cancelled = true;
            // The flag alone ends the review only between positions; this also cuts short the
            // search now running.
            search_request_stop(reviewer.e->pool);
        } else {
            run.deferred.push_back(line);
        }
    }
}

// Runs from inside the search. In the one-thread form its has_line call is also what lets the
// event loop deliver a "stop".
void review_poll(void *context) {
    review_read_waiting(*static_cast<review_run_state *>(context));
}

// Counts the finished position, reports it, then reads the queue once more so that a "stop" is
// noticed between searches too; false means cancelled.
bool review_step(void *context) {
    review_run_state &run = *static_cast<review_run_state *>(context);
    run.done++;
    emit_text(run, "review position " + std::to_string(run.done) + " " + std::to_string(run.total));
    review_read_waiting(run);
    return !run.cancelled;
}

std::string side_line(const char *name, const review_side_summary &s) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "review side %s moves %d accuracy %.1f inaccuracies %d mistakes %d blunders %d loss %.0f",
                  name, s.moves, review_summary_accuracy(s), s.marks[REVIEW_MARK_INACCURACY],
                  s.marks[REVIEW_MARK_MISTAKE], s.marks[REVIEW_MARK_BLUNDER], review_summary_average_loss(s));
    return text;
}

// Reads the first game of the text; false with *error.
bool read_first_game(const std::string &text, review_game *g, std::string *error) {
    // Catches empty and blank text first, as fmemopen may refuse a size of zero and that would be
    // reported as a lack of memory.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        *error = "no game in the text";
        return false;
    }
    // The stream reads the string's own buffer, so text must outlive it; the cast is only for the
    // parameter type, since the mode is read-only.
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    if (f == nullptr) {
        *error = "no memory for the game";
        return false;
    }
    pgn_reader reader;
    pgn_reader_init(&reader, f, true);
    pgn_game record;
    const bool found = pgn_read_game(&reader, &record);
    // Closed before the result is tested, so both outcomes release the stream.
    std::fclose(f);
    if (!found) {
        *error = "no game in the text";
        return false;
    }
    return review_game_read(record, g, error);
}

} // namespace

// Must be called before the "review" line is posted. A node count above 0 wins over the depth:
// depth 12 with nodes 5000 sets nodes, depth 12 with nodes 0 sets depth 12, and depth 64 with
// nodes 0 falls back to the default depth.
void web_review_request(const char *pgn, int depth, int nodes) {
    std::lock_guard<std::mutex> hold(request.lock);
    request.pgn = pgn;
    // Starts from a fresh effort, so a node limit of an earlier request cannot linger beside a new
    // depth.
    request.effort = review_effort();
    if (nodes > 0)
        request.effort.nodes = nodes;
    else
        request.effort.depth = depth >= 1 && depth <= 63 ? depth : REVIEW_DEFAULT_DEPTH;
}

void web_review_run(engine &page, const input_source &queue, void (*emit)(const char *line)) {
    std::string text;
    review_effort effort;
    {
        // Copied out and released at once, so the page can store another request without waiting
        // for this review or changing its text.
        std::lock_guard<std::mutex> hold(request.lock);
        text = request.pgn;
        effort = request.effort;
    }
    review_run_state run{&queue, emit, {}, false, 0, 0};
    review_game g;
    std::string error;
    // Leaves before the output or the poll hook is changed, so there is nothing to restore.
    if (!read_first_game(text, &g, &error)) {
        emit_text(run, "review error " + error);
        return;
    }

    // The engine's protocol lines and reports are not the page's during the review.
    emit_line_redirect(ignore_line);
    if (reviewer.e == nullptr) {
        reviewer.e = &tool_engine_make();
        // Its start-up set the weights from its own options: the page's engine has its own.
        settings_apply_weights(page);
        review_engine_prepare(*reviewer.e, REVIEW_DEFAULT_HASH, 1, &reviewer.book);
        search_set_reporter(reviewer.e->pool, nullptr);
    }
    // Set for each review because run is a local of this call; it is cleared below before run goes
    // away.
    search_set_poll_hook(reviewer.e->pool, review_poll, &run);

    const review_choice choice;
    const size_t first = review_first_position(g, choice);
    std::vector<review_position> positions(g.moves.size() + 1);
    // A game of n moves has n + 1 positions: 40 moves with first at 10 give 41 - 10 = 31. The test
    // also keeps the unsigned subtraction from wrapping when first lies past the end.
    run.total = first < g.moves.size() ? g.moves.size() + 1 - first : 0;
    emit_text(run, "review start " + std::to_string(run.total));
    // The runs the tool shares out, one after another.
    for (size_t p = first; run.total > 0 && p <= g.moves.size() && !run.cancelled; p += REVIEW_RUN_POSITIONS)
        review_analyse_run(*reviewer.e, &reviewer.book, g, p,
                           std::min(p + REVIEW_RUN_POSITIONS - 1, g.moves.size()), effort, positions.data(),
                           review_step, &run);

    search_set_poll_hook(reviewer.e->pool, nullptr, nullptr);
    emit_line_redirect(emit);
    if (run.cancelled) {
        emit_text(run, "review cancelled");
    } else {
        // Judged only after every run is finished; a cancelled review reports no partial results.
        const review_result result = review_judge_game(g, positions, choice);
        for (size_t ply = 0; ply < result.moves.size(); ply++) {
            const review_move_note &note = result.moves[ply];
            char chance[32];
            std::snprintf(chance, sizeof chance, "%.4f", note.white_chance);
            std::string line = "review move " + std::to_string(ply) + " eval " +
                               (note.evaluated && !note.game_over ? note.eval : "-") + " chance " + chance +
                               " mark " +
                               std::to_string(note.judged ? note.judgement.mark : REVIEW_MARK_NONE) + " line";
            for (const std::string &m : note.line_coordinates) line += " " + m;
            emit_text(run, line);
        }
        emit_text(run, side_line("white", result.sides[WHITE]));
        emit_text(run, side_line("black", result.sides[BLACK]));
        const std::string annotated =
            review_write_pgn(g, result, std::string(ENGINE_NAME) + " (" + review_effort_text(effort) + ")");
        // Sends each newline-ended piece without its newline; an empty line goes out as a bare
        // "review pgn ".
        for (size_t start = 0, end; (end = annotated.find('\n', start)) != std::string::npos; start = end + 1)
            emit_text(run, "review pgn " + annotated.substr(start, end - start));
        emit_text(run, "review done");
    }
    // Posted only now: during the review, review_read_waiting would read them straight back and
    // never empty the queue.
    for (const std::string &line : run.deferred) input_queue_post(line.c_str());
}
