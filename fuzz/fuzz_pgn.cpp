// Fuzzes the book tool's game reader on the input as a stream of game records. Whatever the bytes,
// the reader ends, every game's parts stay within the reader's limits (moves, tokens, tag values,
// counters), a game's moves are whole tokens and its result is a result; and each game without a
// fault is played through as the book tool plays it, with the FEN pre-check in front of the
// engine's FEN reader. Read once more keeping the text (as the review tool reads), the stream
// gives the same games: a game without a fault there has the same moves and result, one note
// more than moves, and kept text within the limit.
#include <cstdio>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/pgn.h"
#include "book/san.h"
#include "fuzz_support.h"
#include "tool_args.h"

namespace {

bool is_result(const std::string &t) {
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

void play(const pgn_game &g) {
    static board b;
    const char *fen = START_FEN;
    if (!g.fen.empty() && g.setup != "0") {
        if (!tool_fen_check(g.fen.c_str())) return;
        fen = g.fen.c_str();
    }
    try {
        board_from_fen(&b, fen);
    } catch (const fuzz_exit &) { fuzz_fail("a FEN the pre-check accepts reads"); }
    for (const std::string &text : g.moves) {
        move_list legal;
        collect_legal_moves(&legal, &b);
        move m = MOVE_NONE;
        if (san_read_move(text.c_str(), &b, &legal, &m) != SAN_OK) return;
        fuzz_require(move_list_contains(&legal, m), "a game's move is legal");
        undo_info undo;
        board_play_move(&b, m, &undo);
    }
    fuzz_check_board(&b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (size == 0 || f == nullptr) {
        if (f) std::fclose(f);
        return 0;
    }
    pgn_reader r;
    pgn_reader_init(&r, f);
    pgn_game g;
    int games = 0, last_line = 1;
    std::vector<pgn_game> read;
    while (pgn_read_game(&r, &g)) {
        games++;
        // Each game takes at least one character of the stream.
        fuzz_require(static_cast<size_t>(games) <= size, "the reader ends");
        fuzz_require(g.number == games, "game number");
        fuzz_require(g.first_line >= last_line && g.first_line <= r.line, "first line in order");
        last_line = g.first_line;
        fuzz_require(g.fen.size() <= PGN_TAG_VALUE_MAX && g.setup.size() <= PGN_TAG_VALUE_MAX &&
                         g.result_tag.size() <= PGN_TAG_VALUE_MAX,
                     "kept tag values within the limit");
        fuzz_require(g.termination.empty() || is_result(g.termination), "the end marker is a result");
        fuzz_require(is_result(pgn_result(&g)), "the game's result is a result");
        for (const std::string &m : g.moves) {
            fuzz_require(!m.empty() && m.size() <= 64, "a move is one token");
            fuzz_require(m.find_first_of(" \t\n\r{}();[]") == std::string::npos, "a move holds no delimiter");
        }
        if (g.error.empty()) play(g);
        read.push_back(g);
    }
    fuzz_require(r.line >= 1 && r.line <= static_cast<int>(size) + 1, "line count");

    std::rewind(f);
    pgn_reader kept;
    pgn_reader_init(&kept, f, true);
    size_t n = 0;
    for (; pgn_read_game(&kept, &g); n++) {
        fuzz_require(n < read.size(), "keeping the text finds no more games");
        if (!g.error.empty()) continue;
        fuzz_require(read[n].error.empty() && g.moves == read[n].moves &&
                         pgn_result(&g) == pgn_result(&read[n]),
                     "keeping the text reads the same game");
        fuzz_require(g.notes.size() == g.moves.size() + 1, "a note before the moves and after each");
        size_t text = 0;
        for (const pgn_tag &tag : g.tags) text += tag.name.size() + tag.value.size();
        for (const std::string &note : g.notes) text += note.size();
        fuzz_require(text <= PGN_KEPT_TEXT_MAX, "kept text within the limit");
    }
    fuzz_require(n == read.size(), "keeping the text finds every game");
    std::fclose(f);
    return 0;
}
