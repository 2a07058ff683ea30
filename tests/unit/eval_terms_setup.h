// Shared set-up for the piece-activity, passed-pawn and king-safety tests: the
// evaluation's tables and default options (eval_setup.h), and boards from FEN
// with their freshly computed material and pawn entries.
#pragma once

#include <cstring>
#include <string>

#include "eval_setup.h"

// A board with its freshly computed material and pawn entries.
struct eval_fixture {
    board b;
    material_entry me;
    pawn_entry pe;
    explicit eval_fixture(const char *fen) {
        board_tables_ready();
        std::memset(&b, 0, sizeof b);
        board_from_fen(&b, fen);
        material_compute(&me, b.kind_count, test_weights());
        pawn_compute(&pe, &b, test_weights());
    }
};

// Every test starts and ends with the default options and the weights read from them.
struct eval_terms_test : ::testing::Test {
    void SetUp() override { eval_tables_ready(); }
    void TearDown() override { eval_tables_ready(); }
};
