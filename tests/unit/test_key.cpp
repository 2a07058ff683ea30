// Keys of known positions and of the fixed table.
#include <gtest/gtest.h>

#include <cstdio>

#include "board_setup.h"

TEST(Key, TableMatchesDataFile) {
    std::FILE *f = std::fopen(VEXA_TEST_DATA "/key-table.txt", "r");
    ASSERT_NE(f, nullptr);
    unsigned long long v;
    int i = 0;
    // Reading stops at the end of the file or at the first text that is not hexadecimal, so a
    // damaged file shows up as a short count in the check after the loop.
    while (std::fscanf(f, "%llx", &v) == 1) {
        // Must come before the lookup: a file with too many values would otherwise read past the
        // end of the table.
        ASSERT_LT(i, RANDOM_TABLE_SIZE);
        EXPECT_EQ(random_table[i], v) << "index " << i;
        i++;
    }
    std::fclose(f);
    EXPECT_EQ(i, RANDOM_TABLE_SIZE);
}

TEST(Key, CastleKeysCombineRights) {
    board_tables_ready();
    EXPECT_EQ(castle_key[0], 0u);
    EXPECT_EQ(castle_key[15], random_table[768] ^ random_table[769] ^ random_table[770] ^ random_table[771]);
    // Index 4 has only bit 2 set, hence entry 768 + 2 = 770.
    EXPECT_EQ(castle_key[4], random_table[770]);
    // Each right adds its own value, whatever the others.
    for (int rights = 0; rights < 16; rights++)
        for (int i = 0; i < 4; i++)
            if (!(rights & (1 << i))) {
                EXPECT_EQ(castle_key[rights | (1 << i)], castle_key[rights] ^ random_table[768 + i]);
            }
}

TEST(Key, KnownPositions) {
    struct row {
        const char *moves;
        hash_key position;
    };
    const row rows[] = {
        {"", 0x463B96181691FC9CULL},
        {"e2e4", 0x823C9B50FD114196ULL},
        {"e2e4 d7d5", 0x0756B94461C50FB0ULL},
        {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ULL},
    };
    for (const row &r : rows) {
        test_board t;
        play_text(&t.b, r.moves);
        // The key carried by the board after the moves and the one key_compute returns must both
        // match the constant, so two keys that agree on a wrong value still fail.
        EXPECT_EQ(t.b.position_key, r.position) << r.moves;
        EXPECT_EQ(key_compute(&t.b), r.position) << r.moves;
    }
    test_board t;
    EXPECT_EQ(t.b.pawn_key, 0x37FC40DA841E1692ULL);
    EXPECT_EQ(t.b.material_key, 0x1EA43784AF0788ABULL);
}

TEST(Key, UnusableEnPassantSquareLeavesKeyAlone) {
    test_board with("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
    test_board without("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // White has no pawn on d5 or f5 to take on e6, so setting up the board drops the square.
    EXPECT_EQ(with.b.en_passant, 0);
    EXPECT_EQ(with.b.position_key, without.b.position_key);
}

TEST(Key, NoPawnsMeansZeroPawnKey) {
    test_board t("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(t.b.pawn_key, 0u);
    EXPECT_EQ(t.b.material_key, random_table[16 * 10] ^ random_table[16 * 11]);
}

// The mailbox-indexed terms equal key_piece for every piece code on every playing square, and are
// 0 elsewhere.
TEST(Key, CellTermsEqualKeyPiece) {
    board_tables_ready();
    int codes = 0;
    for (int code = 0; code < 256; code++) {
        if (!piece_valid(code) || code == EMPTY) continue;
        codes++;
        for (int sq = 0; sq < 256; sq++) {
            const hash_key want = square_is_playing(sq) ? key_piece(code, sq) : 0;
            ASSERT_EQ(piece_key_cell[piece_to_kind12[code]][sq], want) << code << " " << sq;
        }
    }
    // Keeps the loop from passing emptily if piece_valid turned down codes it should accept.
    EXPECT_EQ(codes, 12);
}
