// Shared set-up for the evaluation tests: the program's start-up, default
// options, one thread's material and pawn caches, and the mirror image of a
// FEN text.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

#include "board_setup.h"
#include "eval/eval.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "support/eval_support.h"
#include "uci/option.h"
#include "uci/setoption.h"
#include "uci/settings.h"

// The caches the evaluation tests probe through, as one search thread's.
inline eval_cache &test_cache() {
    static eval_cache cache = [] {
        eval_cache fresh;
        eval_cache_alloc(&fresh);
        return fresh;
    }();
    return cache;
}

// The evaluation's weights as the options in the test engine set them.
inline const eval_weights &test_weights() {
    return test_engine().pool.weights;
}

// Default options and the weights that follow from them; empty caches.
inline void eval_tables_ready() {
    board_tables_ready();
    option_defaults(test_engine().options);
    settings_apply_weights(test_engine());
    eval_cache_set_weights(&test_cache(), test_weights());
}

// Sets an option as setoption does; the caches start empty.
inline void eval_set_option(const char *name, const char *value) {
    option_set(test_engine(), name, value);
    eval_cache_set_weights(&test_cache(), test_weights());
}

// The position mirrored top to bottom with the colours and the side to move swapped.
inline std::string mirror_fen(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, en_passant, rest;
    in >> placement >> side >> castling >> en_passant;
    std::getline(in, rest);
    std::string ranks[8];
    int r = 0;
    for (char c : placement) {
        if (c == '/') {
            r++;
            continue;
        }
        ranks[r] += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                : static_cast<char>(std::toupper(c));
    }
    std::string out;
    for (int i = 7; i >= 0; i--) out += ranks[i] + (i ? "/" : "");
    out += side == "w" ? " b " : " w ";
    std::string rights;
    for (char c : std::string("KQkq")) {
        const char swapped = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                         : static_cast<char>(std::toupper(c));
        if (castling.find(swapped) != std::string::npos) rights += c;
    }
    out += rights.empty() ? "-" : rights;
    if (en_passant == "-")
        out += " -";
    else
        out += std::string(" ") + en_passant[0] + (en_passant[1] == '3' ? '6' : '3');
    return out + rest;
}
