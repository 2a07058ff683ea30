// The opening book: entry counting, the binary search, the weighted choice,
// matching against the legal moves, the options and a file cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board_setup.h"
#include "uci/book.h"
#include "uci/option.h"
#include "uci/setoption.h"

namespace {

// All castling rights are set and nothing stands between kings and rooks, so both of White's
// castling moves are legal here.
const char *const CASTLING_FEN = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The e7 pawn has an empty square ahead and nothing to capture, so its only moves are the
// promotions on e8.
const char *const PROMOTION_FEN = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";

// The path depends on the name alone, so a second book written under the same name replaces the
// first.
std::string book_path(const std::string &name) {
    return testing::TempDir() + "vexa_book_" + name + ".bin";
}

// Emits the low n bytes of value, highest byte first: 0x0102 with n = 2 gives 01, then 02. The
// index is signed so that the loop can end below zero.
void put_big_endian(std::string &bytes, uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes the entries, then `tail` extra bytes, and returns the file's name.
std::string write_book(const std::string &name, const std::vector<book_entry> &entries, int tail = 0) {
    // Each entry takes 8 + 2 + 2 + 2 + 2 = 16 bytes. Entries are written in the order given,
    // without sorting, so a caller that wants the binary search to work must pass them in
    // ascending key order.
    std::string bytes;
    for (const book_entry &e : entries) {
        put_big_endian(bytes, e.key, 8);
        put_big_endian(bytes, e.raw_move, 2);
        put_big_endian(bytes, e.weight, 2);
        put_big_endian(bytes, e.aux1, 2);
        put_big_endian(bytes, e.aux2, 2);
    }
    // With no entries the tail is the whole file, which lets a test choose any size in bytes.
    bytes.append(static_cast<size_t>(tail), '\x7F');
    const std::string path = book_path(name);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        // An ASSERT macro returns without a value and so can't be used in a function that returns
        // a string. This records the failure and lets the test go on.
        ADD_FAILURE() << "cannot write " << path;
        return path;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// The from and to squares of move text such as "e2e4", as a book stores them.
uint16_t raw(const char *text) {
    // Squares count from a1 = 0 to h8 = 63, file first. For "e2e4", from is 4 + 8 * 1 = 12 and to
    // is 4 + 8 * 3 = 28, giving 12 << 6 | 28 = 796. Exactly four characters are read, so a
    // promotion letter would be ignored.
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    return static_cast<uint16_t>(from << 6 | to);
}

// Computes the key from a freshly set up board, so that a test can store entries under the key of
// the position it will later look up.
hash_key key_of(const char *fen) {
    test_board position(fen);
    return key_compute(&position.b);
}

move pick(const char *fen = START_FEN) {
    test_board position(fen);
    return book_pick_move(test_engine().book, &position.b);
}

// The engine, and with it the book, is shared between tests. Closing before and after each one
// keeps an open file from leaking into the next. Several tests also close the book themselves, so
// the fixture relies on a repeated book_close being harmless.
class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        board_tables_ready();
        book_close(test_engine().book);
    }
    void TearDown() override { book_close(test_engine().book); }
};

// Only whole 16-byte entries count, so the size is divided rounding down: 15 bytes give 0 entries,
// 20 give 1 and 47 give 2. A file too short for one entry still opens, and a pick from it must
// yield no move.
TEST_F(BookTest, EntryCountFromFileSize) {
    struct row {
        int bytes, entries;
    };
    for (const row &r : std::vector<row>{{0, 0}, {15, 0}, {16, 1}, {20, 1}, {47, 2}}) {
        const std::string path = write_book("size", {}, r.bytes);
        book_open(test_engine().book, path.c_str());
        ASSERT_NE(test_engine().book.file, nullptr) << r.bytes;
        EXPECT_EQ(test_engine().book.entry_count, r.entries) << r.bytes;
        if (r.entries == 0) { EXPECT_EQ(pick(), MOVE_NONE); }
        book_close(test_engine().book);
        EXPECT_EQ(test_engine().book.file, nullptr);
    }
}

TEST_F(BookTest, TrailingBytesAreIgnored) {
    // 16 bytes of entry and 4 of tail make 20, which still counts as one entry, and that entry
    // must stay playable.
    const std::string path = write_book("tail", {{key_of(START_FEN), raw("e2e4"), 1, 0, 0}}, 4);
    book_open(test_engine().book, path.c_str());
    EXPECT_EQ(test_engine().book.entry_count, 1);
    test_board start;
    EXPECT_EQ(book_pick_move(test_engine().book, &start.b), move_read_text("e2e4", &start.b));
}

TEST_F(BookTest, FindFirstIsTheLowestIndexOfTheKey) {
    // The smallest key with its top bit set. As a signed number it would be negative and sort
    // before 1, so the keys from here up check that the search compares unsigned.
    const uint64_t top = 0x8000000000000000ull;
    const std::string path = write_book("find", {{1, 0, 0, 0, 0},
                                                 {5, 0, 0, 0, 0},
                                                 {5, 0, 0, 0, 0},
                                                 {5, 0, 0, 0, 0},
                                                 {9, 0, 0, 0, 0},
                                                 {top, 0, 0, 0, 0},
                                                 {top + 1, 0, 0, 0, 0},
                                                 {~0ull, 0, 0, 0, 0}});
    book_open(test_engine().book, path.c_str());
    struct row {
        uint64_t key;
        int index;
    };
    // A key that isn't in the book gives 8, the entry count. The misses fall below the first key,
    // between neighbours and just under the last one. Key 5 fills indexes 1 to 3 and must give 1,
    // wherever the search first lands in that run.
    const std::vector<row> rows = {{0, 8},  {1, 0},       {4, 8},   {5, 1},       {6, 8},     {9, 4},
                                   {10, 8}, {top - 1, 8}, {top, 5}, {top + 1, 6}, {~0ull, 7}, {~0ull - 1, 8}};
    for (const row &r : rows)
        EXPECT_EQ(book_find_first(test_engine().book, r.key), r.index) << std::hex << r.key;
}

TEST_F(BookTest, ChoiceMatchesLegalMovesOnly) {
    struct row {
        const char *what;
        const char *fen;
        std::vector<std::pair<uint16_t, uint16_t>> moves; // raw move, weight
        const char *expected;                             // move text, or "" for no book move
    };
    const std::vector<row> rows = {
        {"a playable entry", START_FEN, {{raw("e2e4"), 1}}, "e2e4"},
        {"weight 0 is never chosen", START_FEN, {{raw("e2e4"), 0}}, ""},
        {"weight 0 beside a weighted entry", START_FEN, {{raw("e2e4"), 0}, {raw("d2d4"), 5}}, "d2d4"},
        {"an illegal move", START_FEN, {{raw("e2e5"), 1}}, ""},
        {"castling as the king's two-square move", CASTLING_FEN, {{raw("e1g1"), 1}}, "e1g1"},
        {"queen-side castling", CASTLING_FEN, {{raw("e1c1"), 1}}, "e1c1"},
        {"castling as king onto rook", CASTLING_FEN, {{raw("e1h1"), 1}}, ""},
        {"queen-side castling onto the rook", CASTLING_FEN, {{raw("e1a1"), 1}}, ""},
        {"promotion bits in the stored move",
         PROMOTION_FEN,
         {{static_cast<uint16_t>(raw("e7e8") | 0x4000), 1}},
         ""},
        {"a bare promotion move is the first promotion listed", PROMOTION_FEN, {{raw("e7e8"), 1}}, "e7e8q"},
    };
    for (const row &r : rows) {
        const hash_key key = key_of(r.fen);
        // Entries under the lowest and highest keys surround those being tested. Their heavy e2e4
        // is legal in the start position, so a choice that strays outside the key's own run shows
        // up there as a wrong move.
        std::vector<book_entry> entries = {{0, raw("e2e4"), 100, 0, 0}};
        for (const auto &[m, weight] : r.moves) entries.push_back({key, m, weight, 7, 7});
        entries.push_back({~0ull, raw("e2e4"), 100, 0, 0});
        // The temporary path string lives until the end of this statement, so its pointer is valid
        // only during the call.
        book_open(test_engine().book, write_book("choice", entries).c_str());
        test_board position(r.fen);
        // The expected text is read against the same board, so the comparison covers the whole
        // move value and not just its squares.
        const move expected = *r.expected ? move_read_text(r.expected, &position.b) : MOVE_NONE;
        EXPECT_EQ(book_pick_move(test_engine().book, &position.b), expected) << r.what;
        book_close(test_engine().book);
    }
}

TEST_F(BookTest, KeyOutsideTheBook) {
    const hash_key key = key_of(START_FEN);
    // The first book lies wholly above the key and the second wholly below it, so the search runs
    // to either end. Both must report 3, the entry count. The neighbours hold a legal move, so
    // accepting the nearest entry would show in the pick.
    const std::vector<std::vector<book_entry>> books = {
        {{key + 1, raw("e2e4"), 1, 0, 0}, {key + 2, raw("e2e4"), 1, 0, 0}, {key + 3, raw("e2e4"), 1, 0, 0}},
        {{key - 3, raw("e2e4"), 1, 0, 0}, {key - 2, raw("e2e4"), 1, 0, 0}, {key - 1, raw("e2e4"), 1, 0, 0}},
    };
    for (const auto &entries : books) {
        book_open(test_engine().book, write_book("outside", entries).c_str());
        EXPECT_EQ(book_find_first(test_engine().book, key), 3);
        EXPECT_EQ(pick(), MOVE_NONE);
        book_close(test_engine().book);
    }
}

TEST_F(BookTest, WeightsOneAndThreeGiveAboutThreeInFour) {
    const hash_key key = key_of(START_FEN);
    book_open(test_engine().book,
              write_book("weights", {{key, raw("e2e4"), 1, 0, 0}, {key, raw("d2d4"), 3, 0, 0}}).c_str());
    test_board start;
    const move e2e4 = move_read_text("e2e4", &start.b);
    const move d2d4 = move_read_text("d2d4", &start.b);
    // A fixed seed makes draws taken from std::rand repeat from run to run with the same C
    // library.
    std::srand(20261222);
    int heavy = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        const move m = book_pick_move(test_engine().book, &start.b);
        // Stops at the first foreign move instead of reporting up to 4000 failures.
        ASSERT_TRUE(m == e2e4 || m == d2d4);
        heavy += m == d2d4;
    }
    // Three in four, with a margin of about seven standard deviations.
    EXPECT_GT(heavy, draws * 70 / 100);
    // The expected count is 3000 with a standard deviation of sqrt(4000 * 0.75 * 0.25), about 27,
    // and the limits of 2800 and 3200 lie 200 away on either side.
    EXPECT_LT(heavy, draws * 80 / 100);
}

// Setting either book option reopens the book, or closes it.
TEST_F(BookTest, OptionsReopenOrCloseTheBook) {
    option_defaults(test_engine().options);
    const std::string path = write_book("options", {{key_of(START_FEN), raw("e2e4"), 1, 0, 0}});
    ASSERT_TRUE(option_set(test_engine(), "BookFile", path.c_str()));
    ASSERT_TRUE(option_set(test_engine(), "OwnBook", "true"));
    ASSERT_NE(test_engine().book.file, nullptr);
    EXPECT_NE(pick(), MOVE_NONE);

    // Only OwnBook changes here. BookFile keeps its path, which is why switching OwnBook back on
    // below is enough to open the same file again.
    option_set(test_engine(), "OwnBook", "false");
    EXPECT_EQ(test_engine().book.file, nullptr);
    EXPECT_EQ(pick(), MOVE_NONE);

    // A missing file closes the old book and leaves none, with an info string naming it.
    option_set(test_engine(), "OwnBook", "true");
    ASSERT_NE(test_engine().book.file, nullptr);
    // Clears any leftover from an earlier run; removing a file that doesn't exist is no error.
    std::filesystem::remove(book_path("missing"));
    // Both streams are captured to check that the message goes to standard output and nothing goes
    // to standard error.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    option_set(test_engine(), "BookFile", book_path("missing").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info string cannot open book file \"" + book_path("missing") + "\"\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(test_engine().book.file, nullptr);
    EXPECT_EQ(pick(), MOVE_NONE);
    // TearDown closes the book but resets no options, so the shared engine's defaults are restored
    // here.
    option_defaults(test_engine().options);
    book_close(test_engine().book);
}

TEST(BookDeathTest, EntryCutShortIsFatal) {
    // 20 bytes: the second entry stops after 4 bytes of its key.
    const std::string path = write_book("cut", {{1, raw("e2e4"), 1, 0, 0}}, 4);
    // The statement runs in a child process, so the exit doesn't end the test program and the
    // parent's book stays untouched. Index 1 is past the single whole entry, so read_entry is
    // called directly to reach the cut one. Both the exit code and the text on standard error must
    // match.
    EXPECT_EXIT(
        {
            book_open(test_engine().book, path.c_str());
            book_entry entry;
            read_entry(test_engine().book, &entry, 1);
        },
        testing::ExitedWithCode(1), "^read_integer\\(\\): fgetc\\(\\): EOF reached\n$");
}

} // namespace
