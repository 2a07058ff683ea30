// Shared helpers for the generator, legality and exchange tests: tables ready,
// boards from FEN, moves from text and move lists as text.
#pragma once

#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/rules.h"
#include "board/movegen.h"
#include "board_setup.h"

inline void movegen_tables_ready() {
    board_tables_ready();
}

// A board from FEN with every table the generators read.
struct gen_board : test_board {
    explicit gen_board(const char *fen = START_FEN) : test_board((movegen_tables_ready(), fen)) {}
};

inline move text_move(const board *b, const char *text) {
    return move_read_text(text, b);
}

// The moves of a list as text separated by blanks, in list order.
inline std::string list_text(const move_list &list) {
    std::string out;
    for (int i = 0; i < list.size; i++) {
        if (i) out += ' ';
        out += move_text(list.move[i]);
    }
    return out;
}
