// The position command: sets the current board from the start position or a FEN
// text (its blanks made regular first) and plays the listed moves that are legal.
#include "uci/position.h"

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "uci/option.h"

namespace {

// Plays the moves of the list in order while they are legal. A word that is no
// move or not a legal move of the position stops the reading: the later moves
// were made from a position the engine does not have, so the board keeps the
// last position of the list that is known to be right. A last word of fewer
// than four characters ends the list. Blanks before the first move separate it
// from "moves", as those between the moves do.
void play_move_list(board *b, const char *p) {
    while (*p == ' ') p++;
    while (*p) {
        if (!p[0] || !p[1] || !p[2] || !p[3]) return;
        char text[6] = {p[0], p[1], p[2], p[3], 0, 0};
        int length = 4;
        if (p[4] && p[4] != ' ') text[length++] = p[4];
        move m = move_read_text(text, b);
        if (m == MOVE_NONE) return;
        move_list legal;
        collect_legal_moves(&legal, b);
        if (!move_list_contains(&legal, m)) return;
        undo_info undo;
        board_play_move(b, m, &undo);
        p += length;
        while (*p == ' ') p++;
    }
}

// The FEN text as board_from_fen takes it: the blanks before the first field are dropped (they
// separate the FEN from "fen"), every other run of blanks becomes one blank, and a FEN of only four
// fields (as EPD files write it) gets the clocks 0 and 1. A blank after the last field stays, so
// that a text refused for ending there is refused at the same place.
std::string position_normal_fen(const char *text) {
    std::string fen;
    int fields = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == ' ') {
            if (!fen.empty() && fen.back() != ' ') fen += ' ';
            continue;
        }
        if (fen.empty() || fen.back() == ' ') fields++;
        fen += *p;
    }
    if (fields == 4) {
        if (fen.back() == ' ') fen.pop_back();
        fen += " 0 1";
    }
    return fen;
}

} // namespace

void handle_position(engine &e, char *line) {
    board &position = e.position;
    char *fen = std::strstr(line, "fen ");
    char *moves = std::strstr(line, "moves ");
    const char *text = START_FEN;
    if (fen) {
        char *start = fen + 4;
        if (moves && moves > fen) {
            // The blank before "moves " ends the FEN text (empty when nothing lies between).
            moves[-1] = '\0';
            if (moves - 1 < start) start = moves - 1;
        }
        text = start;
    }
    board_from_fen(&position, fen ? position_normal_fen(text).c_str() : text,
                   option_bool(e.options, OPT_UCI_CHESS960));
    if (moves && moves[6]) play_move_list(&position, moves + 6);
}

void position_refresh_sums(board &position) {
    position.psq_opening = board_psq_opening_sum(&position);
    position.psq_endgame = board_psq_endgame_sum(&position);
}
