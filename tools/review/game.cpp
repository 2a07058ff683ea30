// The game under review: its main line read from the record and its positions as engine commands.
#include "review/game.h"

#include <cctype>
#include <memory>

#include "board/board.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/san.h"
#include "tool_args.h"

namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast to unsigned char.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// The record's data is copied before any check, so a refused game still has its number, line, tags
// and notes. When a move fails, *out also keeps the moves read before it.
bool review_game_read(const pgn_game &g, review_game *out, std::string *error) {
    *out = review_game();
    out->number = g.number;
    out->first_line = g.first_line;
    out->tags = g.tags;
    out->notes = g.notes;
    out->result = pgn_result(&g);
    if (!g.error.empty()) {
        *error = g.error;
        return false;
    }
    // The tags are filled by a reader that keeps the text; without them this check has nothing to
    // look at.
    for (const pgn_tag &tag : g.tags) {
        if (tag.name == "Variant" && lower(tag.value) != "standard") {
            *error = "the variant " + tool_quoted(tag.value) + " is not reviewed";
            return false;
        }
    }
    out->start_fen = START_FEN;
    // A SetUp of "0" overrides the FEN tag, and the game then starts from the usual position. A
    // missing SetUp does not.
    if (!g.fen.empty() && g.setup != "0") {
        if (!tool_fen_check(g.fen.c_str())) {
            *error = "bad FEN " + tool_quoted(g.fen);
            return false;
        }
        out->start_fen = g.fen;
        out->first_number = tool_fen_move_number(g.fen);
    }
    // Boards are large (their key history): one on the heap.
    const auto b = std::make_unique<board>();
    board_from_fen(b.get(), out->start_fen.c_str());
    out->first_side = b->side_to_move;
    for (size_t ply = 0; ply < g.moves.size(); ply++) {
        move_list legal;
        collect_legal_moves(&legal, b.get());
        move m = MOVE_NONE;
        const san_status status = san_read_move(g.moves[ply].c_str(), b.get(), &legal, &m);
        if (status != SAN_OK) {
            const char *what = status == SAN_ILLEGAL     ? "illegal move "
                               : status == SAN_AMBIGUOUS ? "ambiguous move "
                                                         : "unknown move ";
            *error = what + tool_quoted(review_move_label(*out, ply) + g.moves[ply]);
            return false;
        }
        char text[8];
        move_write_text(m, text, sizeof text);
        out->written.push_back(g.moves[ply]);
        out->moves.push_back(m);
        out->coordinates.push_back(text);
        undo_info undo;
        // The next move is read against the position this one leads to, so it must be played
        // before the loop goes on.
        board_play_move(b.get(), m, &undo);
    }
    return true;
}

int review_move_side(const review_game &g, size_t ply) {
    return static_cast<int>((static_cast<size_t>(g.first_side) + ply) % 2);
}

// Adding the first side makes the number rise after Black's move. A game starting with Black at
// move 10 gives 10 for ply 0, then (1 + 1) / 2 = 1 and so 11 for ply 1.
int review_move_number(const review_game &g, size_t ply) {
    return g.first_number + static_cast<int>((static_cast<size_t>(g.first_side) + ply) / 2);
}

std::string review_move_label(const review_game &g, size_t ply) {
    return std::to_string(review_move_number(g, ply)) + (review_move_side(g, ply) == BLACK ? "..." : ".");
}

// Gives the position before move ply by replaying the moves ahead of it from the start; a ply
// equal to the move count gives the final position. For ply 2 the command may end in "moves e2e4
// e7e5".
std::string review_position_command(const review_game &g, size_t ply) {
    std::string line = "position fen " + g.start_fen;
    if (ply > 0) line += " moves";
    for (size_t i = 0; i < ply && i < g.coordinates.size(); i++) line += " " + g.coordinates[i];
    return line;
}
