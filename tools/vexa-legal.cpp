// vexa-legal: answers, line by line, the legal moves and the game state of positions given the way a
// GUI gives them, using the engine's own move generator and draw test. A referee for games between
// engine processes.
//
//   vexa-legal            reads the lines below from standard input (no arguments but --help)
//   vexa-legal --chess960 the same by chess960's rules: castling fields like HAha or KQkq, castling
//                         read and written as the king taking its own rook (e1h1)
//
// Each input line is
//   startpos [moves M1 M2 ...]
//   fen FEN [moves M1 M2 ...]
// with moves in coordinate notation, and gets one answer line:
//   STATE repeats N fen FEN legal [M ...]
// where STATE is "checkmate", "stalemate", "fifty" (the fifty-move rule), "repetition" (the engine's
// own repetition draw: the position occurred before since the last capture or pawn move), or
// "ongoing"; N counts the earlier occurrences of the position since the last capture or pawn move (so
// N >= 2 is a threefold repetition); FEN is the resulting position and the legal moves follow in
// generation order. A move of the list that is not legal in its position gives instead
//   illegal INDEX TEXT
// with the 0-based index of the offending word. A line of another form gives "error ..." and a blank
// line is ignored. "quit" or the end of input ends the program (status 0). A FEN the board cannot
// read ends it with status 1 and a message on standard error that names the FEN.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/rules.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "tool_args.h"

namespace {

const char USAGE[] = "usage: vexa-legal [--chess960]   (then one position a line on standard input:\n"
                     "  startpos [moves M...] | fen FEN [moves M...]; \"quit\" or the end of input ends)\n"
                     "  --chess960  positions and moves by chess960's rules (castling as e1h1)\n";

board game; // large (the key history), so not on the stack
bool chess960 = false;

// Earlier occurrences of the position with the same side to move since the last irreversible move,
// looked up in the key history the way the engine's draw test does, but only over pushed entries.
int earlier_occurrences(const board *b) {
    int reach = b->halfmove_clock < b->history_len ? b->halfmove_clock : b->history_len;
    if (reach > HISTORY_SIZE) reach = HISTORY_SIZE;
    const unsigned n = static_cast<unsigned>(b->history_len);
    int count = 0;
    for (int d = 4; d <= reach; d += 2)
        if (b->key_history[(n - d) & (HISTORY_SIZE - 1)] == b->position_key) count++;
    return count;
}

const char *game_state(const board *b, const move_list *legal) {
    checkers ch;
    find_king_checkers(&ch, b);
    if (legal->size == 0) return ch.count > 0 ? "checkmate" : "stalemate";
    if (position_is_drawn(b)) return b->halfmove_clock >= 100 ? "fifty" : "repetition";
    return "ongoing";
}

// Answers one line; false when the line asks to end.
bool answer(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return true;
    if (words[0] == "quit") return false;

    if (words[0] != "startpos" && words[0] != "fen") {
        std::printf("error expected startpos or fen\n");
        return true;
    }
    if (words[0] == "fen") words.erase(words.begin());
    tool_position position;
    std::string error;
    if (!tool_read_position(words, &position, &error)) {
        std::printf("error %s\n", error.c_str());
        return true;
    }
    position.chess960 = chess960;
    tool_refusal refusal;
    if (!tool_set_position(position, &game, &refusal)) {
        if (refusal.move_index < 0) tool_fail(refusal.message);
        std::printf("illegal %d %s\n", refusal.move_index, refusal.text.c_str());
        return true;
    }
    move_list legal;
    collect_legal_moves(&legal, &game);

    char fen_text[FEN_BUFFER_MIN + 16];
    if (!board_write_fen(&game, fen_text, sizeof fen_text)) fen_text[0] = '\0';
    std::string out = game_state(&game, &legal);
    out += " repeats " + std::to_string(earlier_occurrences(&game)) + " fen " + fen_text + " legal";
    for (int k = 0; k < legal.size; k++) {
        char text[8];
        move_write_text(legal.move[k], text, sizeof text);
        out += ' ';
        out += text;
    }
    std::printf("%s\n", out.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-legal", USAGE, argc, argv);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--chess960") == 0)
            chess960 = true;
        else
            tool_usage_error("no arguments expected, not " + tool_quoted(argv[i]));
    }
    tool_engine_start(TOOL_ENGINE_BOARD);

    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool go_on = answer(line);
        std::fflush(stdout);
        if (!go_on) break;
    }
    return 0;
}
