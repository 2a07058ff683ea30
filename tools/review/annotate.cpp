// The annotated game: the notes of each move from the analysis, the side summaries and the PGN
// writer.
#include "review/annotate.h"

#include <cstdio>
#include <memory>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/san.h"
#include "search/score.h"

namespace {

// Plies of the best line written as a variation.
constexpr size_t LINE_PLIES = 12;
constexpr size_t LINE_WIDTH = 79;

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The best line from *b in algebraic and in the engine's notation, as far as its moves are legal;
// the board is left as it was.
void line_texts(board *b, const std::vector<move> &line, review_move_note *note) {
    // Each ply needs its own undo record, because the whole line is played before any of it is
    // taken back.
    undo_info undo[LINE_PLIES];
    move played[LINE_PLIES];
    size_t n = 0;
    for (; n < line.size() && n < LINE_PLIES; n++) {
        move_list legal;
        collect_legal_moves(&legal, b);
        // Leaving the loop before n is raised keeps n equal to the number of moves played, which
        // is what the loop below takes back.
        if (!move_list_contains(&legal, line[n])) break;
        char san[SAN_TEXT_SIZE], coordinates[8];
        // The notation depends on the position before the move, so it is written while the legal
        // list still matches the board.
        san_write_move(line[n], b, &legal, san);
        move_write_text(line[n], coordinates, sizeof coordinates);
        note->line.push_back(san);
        note->line_coordinates.push_back(coordinates);
        played[n] = line[n];
        board_play_move(b, line[n], &undo[n]);
    }
    // Moves come back last first, as each undo record fits only the position its own move led to.
    while (n > 0) {
        n--;
        board_take_back(b, played[n], &undo[n]);
    }
}

// Movetext cut into lines at blanks. A word never begins a line with '%' (an escape line to a
// reader), and a word with line feeds of its own (a kept comment) counts its columns from its last.
struct line_writer {
    std::string text;
    // The number of characters already on the current line; 0 also means that no blank is due
    // before the next word.
    size_t column = 0;

    void word(const std::string &w) {
        if (column > 0) {
            // The 1 is the blank before the word: at column 75 a word of four characters would
            // reach 80, so it starts a new line. A word longer than the width is not cut.
            if (column + 1 + w.size() > LINE_WIDTH && w[0] != '%') {
                text += '\n';
                column = 0;
            } else {
                text += ' ';
                column++;
            }
        }
        text += w;
        const size_t feed = w.rfind('\n');
        // For "ab\ncd" the feed is at 2 and the size is 5, so the column becomes 2, the length of
        // "cd".
        column = feed == std::string::npos ? column + w.size() : w.size() - feed - 1;
    }
    // The words of a text, split at its blanks.
    void words(const std::string &t) {
        size_t i = 0;
        while (i < t.size()) {
            const size_t end = t.find(' ', i);
            const size_t stop = end == std::string::npos ? t.size() : end;
            // Two blanks in a row give an empty piece, which is skipped, so runs of blanks shrink
            // to one blank or a line break.
            if (stop > i) word(t.substr(i, stop - i));
            i = stop + 1;
        }
    }
};

std::string tag_line(const std::string &name, const std::string &value) {
    std::string escaped;
    for (char c : value) {
        // A quote or backslash inside the value needs a backslash before it, or a reader would end
        // the value too early.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "[" + name + " \"" + escaped + "\"]\n";
}

} // namespace

// Counts plies by their move number, which respects the game's own start. With from_move 3, a game
// starting at move 1 gives ply 4 when White begins and ply 3 when Black does.
size_t review_first_position(const review_game &g, const review_choice &choice) {
    size_t ply = 0;
    while (ply < g.moves.size() && review_move_number(g, ply) < choice.from_move) ply++;
    return ply;
}

// The value is for the side to move, so it changes sign when that is Black: 35 with Black to move
// becomes "-0.35". The sign is applied to the integer, so an even score gives "0.00" and not a
// negative zero.
std::string review_eval_text(int value, int side) {
    // Moves to mate are counted for the side to move, then given White's sign.
    const int sign = side == WHITE ? 1 : -1;
    char text[24];
    if (score_is_mate(value))
        std::snprintf(text, sizeof text, "#%d", sign * score_mate_moves(value));
    else
        std::snprintf(text, sizeof text, "%.2f", sign * value / 100.0);
    return text;
}

// Walks the game on one board, so that at each ply the board stands before that move, as
// line_texts needs. Move ply is judged by comparing positions[ply] with positions[ply + 1]; moves
// before the chosen range keep an empty note.
review_result review_judge_game(const review_game &g, const std::vector<review_position> &positions,
                                const review_choice &choice) {
    review_result result;
    result.moves.resize(g.moves.size());
    const auto b = std::make_unique<board>();
    board_from_fen(b.get(), g.start_fen.c_str());
    const size_t first = review_first_position(g, choice);
    for (size_t ply = 0; ply < g.moves.size(); ply++) {
        review_move_note &note = result.moves[ply];
        const int side = review_move_side(g, ply);
        if (ply >= first && ply + 1 < positions.size()) {
            const review_position &before = positions[ply];
            const review_position &after = positions[ply + 1];
            if (after.analysed) {
                note.evaluated = true;
                note.game_over = after.legal_moves == 0;
                // After the move the other side is to move, and the value is given from its view.
                note.eval = review_eval_text(after.value, side ^ 1);
                const double chance = review_winning_chance(after.value);
                // After White's move the chance is Black's, so it is negated to become White's.
                note.white_chance = side == WHITE ? -chance : chance;
            }
            // A forced move shows no choice and a book move is not held against the player, so
            // neither enters the summary.
            note.judged = before.analysed && after.analysed && before.legal_moves > 1 && !before.book &&
                          (choice.side == REVIEW_BOTH_SIDES || choice.side == side);
            if (note.judged) {
                // The value after the move is the opponent's, so it is negated to give both
                // numbers from the mover's view: 50 before and -20 after are compared as 50
                // against 20.
                note.judgement = review_judge_move(before.value, -after.value, before.best == g.moves[ply]);
                review_summary_add(result.sides[side], note.judgement);
                // The line stays empty when the best move was played, and review_write_pgn relies
                // on that to leave out the "was best" text and the variation.
                if (before.best != g.moves[ply]) line_texts(b.get(), before.line, &note);
            }
        }
        undo_info undo;
        // Every move is played, judged or not, to keep the board in step with ply.
        board_play_move(b.get(), g.moves[ply], &undo);
    }
    return result;
}

std::string review_summary_text(const review_result &result) {
    std::string text;
    for (int side = WHITE; side <= BLACK; side++) {
        const review_side_summary &s = result.sides[side];
        text += side == WHITE ? "White: " : " Black: ";
        // A side without judged moves gets a plain sentence, and no accuracy or average is asked
        // for.
        if (s.moves == 0) {
            text += "no move judged.";
            continue;
        }
        char figures[64];
        std::snprintf(figures, sizeof figures, "accuracy %.1f%%, ", review_summary_accuracy(s));
        text += figures;
        text += plural(s.marks[REVIEW_MARK_INACCURACY], "inaccuracy", "inaccuracies") + ", ";
        text += plural(s.marks[REVIEW_MARK_MISTAKE], "mistake", "mistakes") + ", ";
        text += plural(s.marks[REVIEW_MARK_BLUNDER], "blunder", "blunders") + ", ";
        std::snprintf(figures, sizeof figures, "average centipawn loss %.0f.",
                      review_summary_average_loss(s));
        text += figures;
    }
    return text;
}

std::string review_write_pgn(const review_game &g, const review_result &result,
                             const std::string &annotator) {
    std::string out;
    bool annotated = false;
    for (const pgn_tag &tag : g.tags) {
        if (tag.name == "Annotator") {
            // The record's own tag is replaced where it stands, so the order of the tags is kept;
            // without one the new tag goes after the last.
            out += tag_line(tag.name, annotator);
            annotated = true;
        } else {
            out += tag_line(tag.name, tag.value);
        }
    }
    if (!annotated) out += tag_line("Annotator", annotator);
    out += '\n';

    line_writer w;
    w.words("{" + review_summary_text(result) + "}");
    if (!g.notes.empty()) w.words(g.notes[0]);
    bool number_due = true; // a black move after anything but White's move carries its number
    for (size_t ply = 0; ply < g.moves.size(); ply++) {
        const int side = review_move_side(g, ply);
        if (side == WHITE || number_due) w.word(review_move_label(g, ply));
        w.word(g.written[ply]);
        // Cleared after each move and set again by whatever is written before the next one, so
        // Black's reply has no number when it directly follows White's move.
        number_due = false;
        const review_move_note &note = result.moves[ply];
        // An unjudged move holds a default judgement, which must not be read as a mark.
        const review_mark mark = note.judged ? note.judgement.mark : REVIEW_MARK_NONE;
        if (mark != REVIEW_MARK_NONE) w.word("$" + std::to_string(REVIEW_NAG[mark]));
        // {[%eval -1.20] Mistake. Nf3 was best.}, the evaluation kept on one line.
        const bool eval = note.evaluated && !note.game_over;
        const std::string said =
            mark != REVIEW_MARK_NONE && !note.line.empty()
                ? std::string(REVIEW_MARK_NAME[mark]) + ". " + note.line[0] + " was best."
                : "";
        // The evaluation contains a blank, so it goes in through word, which does not split. The
        // brace closes here when no sentence follows; otherwise the next line closes it, and opens
        // it too if there was no evaluation.
        if (eval) w.word("{[%eval " + note.eval + "]" + (said.empty() ? "}" : ""));
        if (!said.empty()) w.words((eval ? "" : "{") + said + "}");
        if (eval || !said.empty()) number_due = true;
        // notes[0] stands before the first move, so the note after move ply is at ply + 1. The
        // bound also covers a game whose notes were not kept.
        if (ply + 1 < g.notes.size() && !g.notes[ply + 1].empty()) {
            w.words(g.notes[ply + 1]);
            number_due = true;
        }
        // The comparison counts on the marks being ordered by severity.
        if (mark >= REVIEW_MARK_MISTAKE && !note.line.empty()) {
            // (12. Nf3 Nc6 13. d4) or (12... Nf6 13. Nc3)
            for (size_t i = 0; i < note.line.size(); i++) {
                // The variation replaces the move just written, so it starts with that move's own
                // label, for Black too. Later on White's moves alone carry a number, and the last
                // move takes the closing bracket.
                if (i == 0)
                    w.word("(" + review_move_label(g, ply));
                else if (review_move_side(g, ply + i) == WHITE)
                    w.word(review_move_label(g, ply + i));
                w.word(note.line[i] + (i + 1 == note.line.size() ? ")" : ""));
            }
            number_due = true;
        }
    }
    w.word(g.result);
    out += w.text + "\n\n";
    return out;
}
