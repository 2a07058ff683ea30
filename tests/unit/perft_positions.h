// The positions of the perft files as start points for the oracle tests, and the walk the
// evaluation oracles share: every such position, every position one ply on, then random
// placements.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "random_placement.h"

// A position of a perft file, the rules it is read by (perft960.txt: chess960) and its leaf
// counts (counts[d - 1] for depth d).
struct start_position {
    std::string fen;
    bool chess960;
    std::vector<uint64_t> counts;
};

// The counts of a line after its FEN: "; name ; D1 n D2 n ..." or ";D1 n ;D2 n ...".
inline std::vector<uint64_t> perft_line_counts(const char *rest) {
    std::vector<uint64_t> counts;
    std::istringstream words(rest);
    std::string word;
    while (words >> word) {
        const size_t d = word.find('D');
        if (d == std::string::npos || d + 1 >= word.size() ||
            !std::isdigit(static_cast<unsigned char>(word[d + 1])))
            continue;
        uint64_t count = 0;
        words >> count;
        counts.push_back(count);
    }
    return counts;
}

inline std::vector<start_position> perft_file_positions() {
    std::vector<start_position> out;
    for (const char *name : {"perft.txt", "perft960.txt"}) {
        std::FILE *f = std::fopen((std::string(VEXA_TEST_DATA) + "/" + name).c_str(), "r");
        EXPECT_NE(f, nullptr) << name;
        if (!f) continue;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            if (line[0] == '#' || line[0] == '\n') continue;
            const size_t fen_end = std::strcspn(line, ";");
            out.push_back({std::string(line, fen_end), std::strcmp(name, "perft960.txt") == 0,
                           perft_line_counts(line + fen_end)});
        }
        std::fclose(f);
    }
    return out;
}

// visit(board *) for every position of the perft files and every position one ply on, then for
// random placements (seeded with seed) until `total` positions were visited; stops at the first
// fatal failure.
template <typename Visit> void visit_oracle_positions(int total, unsigned seed, Visit visit) {
    int positions = 0;
    for (const start_position &p : perft_file_positions()) {
        SCOPED_TRACE(p.fen);
        static board b;
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, p.fen.c_str(), p.chess960);
        visit(&b);
        ++positions;
        move_list legal;
        collect_legal_moves(&legal, &b);
        for (int i = 0; i < legal.size; i++) {
            undo_info u;
            board_play_move(&b, legal.move[i], &u);
            visit(&b);
            ++positions;
            board_take_back(&b, legal.move[i], &u);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    std::mt19937 rng(seed);
    while (positions < total) {
        const std::string fen = random_placement(rng);
        if (fen.empty()) continue;
        SCOPED_TRACE(fen);
        static board b;
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen.c_str());
        visit(&b);
        ++positions;
        if (::testing::Test::HasFatalFailure()) return;
    }
}
