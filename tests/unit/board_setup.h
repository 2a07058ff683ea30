// Shared set-up for the board tests: the fixed tables, and small helpers to build positions
// and play move text.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/key.h"
#include "board/make_move.h"
#include "board/move.h"
#include "eval/piece_square.h"

inline void board_tables_ready() {
    static bool done = false;
    if (done) return;
    square_tables_init();
    piece_tables_init();
    attack_tables_init();
    castle_masks_init();
    castle_keys_init();
    piece_square_build(256, 256, 256);
    done = true;
}

// A board set up from a FEN text.
struct test_board {
    board b;
    explicit test_board(const char *fen = START_FEN) {
        board_tables_ready();
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen);
    }
};

// Plays space-separated move text; each move must read as something other than MOVE_NONE.
inline std::vector<move> play_text(board *b, const std::string &text) {
    std::vector<move> played;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        if (word.empty()) continue;
        move m = move_read_text(word.c_str(), b);
        undo_info u;
        board_play_move(b, m, &u);
        played.push_back(m);
    }
    return played;
}
