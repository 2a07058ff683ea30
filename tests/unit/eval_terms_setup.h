// Shared set-up for the piece-activity, passed-pawn and king-safety tests:
// tables, option defaults, boards from FEN with their material and pawn
// entries, and the mirror image of a FEN (top to bottom, colours swapped).
#pragma once

#include <cctype>
#include <cstring>
#include <string>

#include "board_setup.h"
#include "eval/eval.h"
#include "board/exchange.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "uci/option.h"

inline void eval_terms_ready() {
    board_tables_ready();
    static bool done = false;
    if (!done) {
        pawn_bits_init();
        exchange_values_init();
        king_zone_init();
        done = true;
    }
    option_defaults();
    pawn_init();
    material_init();
    eval_read_options();
}

// A board with its freshly computed material and pawn entries.
struct eval_fixture {
    board b;
    material_entry me;
    pawn_entry pe;
    explicit eval_fixture(const char *fen) {
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen);
        material_compute(&me, b.kind_count);
        pawn_compute(&pe, &b);
    }
};

// The FEN of the position mirrored top to bottom with the colours swapped.
inline std::string mirror_fen(const std::string &fen) {
    std::string fields[6];
    size_t n = 0, i = 0;
    while (n < 6 && i <= fen.size()) {
        size_t end = fen.find(' ', i);
        if (end == std::string::npos) end = fen.size();
        fields[n++] = fen.substr(i, end - i);
        i = end + 1;
    }
    auto swap_case = [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                           : static_cast<char>(std::toupper(c));
    };
    std::string ranks[8];
    size_t r = 0, start = 0;
    for (size_t k = 0; k <= fields[0].size() && r < 8; ++k) {
        if (k == fields[0].size() || fields[0][k] == '/') {
            ranks[r++] = fields[0].substr(start, k - start);
            start = k + 1;
        }
    }
    std::string placement;
    for (int k = 7; k >= 0; --k) {
        for (char c : ranks[k]) placement += swap_case(c);
        if (k) placement += '/';
    }
    std::string out = placement;
    out += fields[1] == "w" ? " b " : " w ";
    std::string castling;
    for (char c : std::string("KQkq"))
        if (fields[2].find(swap_case(c)) != std::string::npos) castling.push_back(c);
    out += castling.empty() ? std::string("-") : castling;
    std::string ep = fields[3];
    if (ep.size() == 2) ep[1] = static_cast<char>('1' + ('8' - ep[1]));
    out += ' ';
    out += ep;
    out += ' ';
    out += n > 4 ? fields[4] : std::string("0");
    out += ' ';
    out += n > 5 ? fields[5] : std::string("1");
    return out;
}

// Restores the option defaults and every weight read from them.
struct eval_terms_test : ::testing::Test {
    void SetUp() override { eval_terms_ready(); }
    void TearDown() override { eval_terms_ready(); }
};
