// Principal-variation lines: prepending a move, writing a line as text, and the order of the
// closing set of shown lines around the line played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/pv.h"

namespace {

// Moves are built by hand as from << 6 | to, counting squares from a1 = 0 along each rank: e2 is
// 12 and e4 is 28.
constexpr uint16_t E2E4 = 12 << 6 | 28;
constexpr uint16_t E7E5 = 52 << 6 | 36;
constexpr uint16_t G1F3 = 6 << 6 | 21;
// The bits above the low twelve carry the promotion: with 0xB000 the text ends in q, with 0x8000
// in n.
constexpr uint16_t E7E8Q = 0xB000 | 52 << 6 | 60;
constexpr uint16_t B2A1N = 0x8000 | 9 << 6 | 0;
// Read as a pair of squares, 11 would be a1 to d2, yet it must come out as the word null and must
// not count as a found line in the set order.
constexpr uint16_t NULL_MOVE = 11;
constexpr uint16_t D2D4 = 11 << 6 | 27;
constexpr uint16_t C2C4 = 10 << 6 | 26;

// Writes the moves and the closing 0 without a bounds check, so a line takes at most PV_LINE_SIZE
// - 1 moves.
void set_line(pv_line line, const std::vector<uint16_t> &moves) {
    for (size_t i = 0; i < moves.size(); ++i) line[i] = moves[i];
    line[moves.size()] = 0;
}

TEST(PvFormat, Lines) {
    struct row {
        std::vector<uint16_t> moves;
        const char *text;
    };
    const std::vector<row> rows = {
        {{}, ""},
        {{E2E4}, "e2e4"},
        {{E2E4, E7E5, G1F3}, "e2e4 e7e5 g1f3"},
        {{E7E8Q}, "e7e8q"},
        {{B2A1N, E2E4}, "b2a1n e2e4"},
        {{E2E4, NULL_MOVE, E7E5}, "e2e4 null e7e5"},
    };
    for (const row &r : rows) {
        pv_line line;
        set_line(line, r.moves);
        char text[512];
        // The filler leaves no zero byte behind, so even the empty line passes only if pv_format
        // writes its own terminator.
        std::memset(text, 'x', sizeof text);
        ASSERT_TRUE(pv_format(line, text, sizeof text));
        EXPECT_STREQ(text, r.text);
    }
}

// One byte less than the 512 accepted elsewhere is refused outright, although "e2e4" would fit,
// and the first byte must stay untouched.
TEST(PvFormat, SmallBufferWritesNothing) {
    pv_line line;
    set_line(line, {E2E4});
    char text[511];
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(pv_format(line, text, sizeof text));
    EXPECT_EQ(text[0], 'x');
}

// The text ends before the first move that no longer fits: 102 * 5 - 1 = 509 characters, while a
// 103rd move would need 514.
TEST(PvFormat, LongLineIsCutAtWholeMoves) {
    pv_line line;
    set_line(line, std::vector<uint16_t>(200, E2E4));
    char text[512];
    ASSERT_TRUE(pv_format(line, text, sizeof text));
    const std::string s = text;
    EXPECT_EQ(s.size(), 509u); // 102 moves
    EXPECT_EQ(s.substr(s.size() - 5), " e2e4");
    // With promotions every move is five characters wide.
    set_line(line, std::vector<uint16_t>(200, E7E8Q));
    ASSERT_TRUE(pv_format(line, text, sizeof text));
    EXPECT_EQ(std::strlen(text), 509u); // 85 moves of 6 with the blank, less one blank
    EXPECT_EQ(text[508], 'q');
}

TEST(PvPrepend, MoveThenSource) {
    pv_line source, destination;
    set_line(source, {});
    pv_prepend(destination, source, E2E4);
    EXPECT_EQ(destination[0], E2E4);
    EXPECT_EQ(destination[1], 0);
    set_line(source, {E7E5, G1F3});
    pv_prepend(destination, source, E2E4);
    const std::vector<uint16_t> expected = {E2E4, E7E5, G1F3, 0};
    EXPECT_EQ(std::vector<uint16_t>(destination, destination + 4), expected);
}

TEST(PvPrepend, FullSourceStaysInsideTheLine) {
    pv_line source, destination;
    // The longest line possible: its 0 sits in the last slot, so the result has no room for one
    // more move and the source's last move must drop out.
    set_line(source, std::vector<uint16_t>(PV_LINE_SIZE - 1, E7E5));
    // A nonzero value in the last slot makes sure that the 0 expected there was written by
    // pv_prepend.
    destination[PV_LINE_SIZE - 1] = E2E4;
    pv_prepend(destination, source, E2E4);
    EXPECT_EQ(destination[0], E2E4);
    EXPECT_EQ(destination[PV_LINE_SIZE - 2], E7E5);
    EXPECT_EQ(destination[PV_LINE_SIZE - 1], 0);
}

TEST(PvSetOrder, PlayedLineFirstThenTheOthersOnce) {
    // In the expected orders P stands for the line played, and the other numbers are indices into
    // the candidates. For the repeated move, index 1 is a duplicate and index 2 is the played
    // move, so index 3 fills the third place.
    constexpr int P = PV_SET_PLAYED;
    struct row {
        const char *what;
        std::vector<uint16_t> candidates; // first moves, in order of preference
        int size;
        uint16_t played;
        std::vector<int> order;
    };
    const std::vector<row> rows = {
        {"the played move is the first candidate", {E2E4, D2D4, G1F3}, 3, E2E4, {P, 1, 2}},
        {"it is the second", {E2E4, D2D4, G1F3}, 3, D2D4, {P, 0, 2}},
        {"it is the last", {E2E4, D2D4, G1F3}, 3, G1F3, {P, 0, 1}},
        {"it is none of them: the last drops out", {E2E4, D2D4, G1F3}, 3, C2C4, {P, 0, 1}},
        {"a set of one line", {E2E4}, 1, D2D4, {P}},
        {"a repeated move comes once, a later candidate fills in",
         {E2E4, E2E4, G1F3, D2D4},
         3,
         G1F3,
         {P, 0, 3}},
        {"lines never found are left out", {E2E4, 0, NULL_MOVE, D2D4}, 3, G1F3, {P, 0, 3}},
        {"too few candidates", {E2E4, D2D4}, 4, D2D4, {P, 0}},
        {"no line asked for", {E2E4}, 0, E2E4, {}},
    };
    for (const row &r : rows) {
        int order[16];
        // The value 99 is no index in these rows, so an entry written past the returned count
        // shows up. The array must stay larger than the largest set, as order[filled] is read too.
        std::fill(order, order + 16, 99);
        const int filled =
            pv_set_order(r.candidates.data(), static_cast<int>(r.candidates.size()), r.size, r.played, order);
        EXPECT_EQ(std::vector<int>(order, order + filled), r.order) << r.what;
        EXPECT_EQ(order[filled], 99) << r.what; // nothing written beyond the set
    }
}

} // namespace
