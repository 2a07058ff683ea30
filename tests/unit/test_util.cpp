// Text operations, percentages in fixed point, the line reader, allocation, output, random_below and the
// stopwatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/output.h"
#include "base/util.h"

namespace {

TEST(TextTest, Comparisons) {
    struct Case {
        const char *a, *b;
        bool equal, starts, nocase;
    };
    const Case cases[] = {
        {"Hash", "Hash", true, true, true},
        {"Hash", "hASH", false, false, true},
        {"Hash", "Hash ", false, false, false},
        {"Hash ", "Hash", false, true, false},
        {"go infinite", "go ", false, true, false},
        {"go", "go ", false, false, false},
        {"", "", true, true, true},
        {"uci", "", false, true, false},
        {"xgo ", "go ", false, false, false},
        {"[", "{", false, false, false}, // only A..Z are lowered: '[' and '{' differ by 32
        {"@", "`", false, false, false},
        {"\xC4", "\xE4", false, false, false}, // bytes beyond ASCII are compared as they are
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(text_starts_with(c.a, c.b), c.starts) << c.a << " / " << c.b;
        EXPECT_EQ(text_equal_nocase(c.a, c.b), c.nocase) << c.a << " / " << c.b;
        EXPECT_EQ(text_equal_nocase(c.b, c.a), c.nocase) << c.b << " / " << c.a;
    }
}

TEST(TextTest, TrimEndRemovesTheBlanksAndTabsThatEndIt) {
    const char *cases[][2] = {
        {"isready \t ", "isready"}, {"go  depth 3\t", "go  depth 3"}, {" \t", ""}, {"", ""}, {" uci", " uci"},
        {"uci\r", "uci\r"}};
    for (const auto &c : cases) {
        std::string text = c[0];
        text_trim_end(text.data());
        EXPECT_STREQ(text.c_str(), c[1]) << c[0];
    }
}

TEST(TextTest, AssignKeepsAPrivateCopy) {
    char *owned = nullptr;
    char source[] = "first";
    text_assign(&owned, source);
    source[0] = 'X';
    EXPECT_STREQ(owned, "first");
    text_assign(&owned, "");
    EXPECT_STREQ(owned, "");
    text_assign(&owned, owned); // assigning its own text must not read released memory
    EXPECT_STREQ(owned, "");
    my_release(owned);
}

TEST(TextTest, ToIntSaturates) {
    EXPECT_EQ(text_to_int("2147483647"), 2147483647);
    EXPECT_EQ(text_to_int("2147483648"), 2147483647);
    EXPECT_EQ(text_to_int("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(text_to_int("-2147483649"), -2147483647 - 1);
    EXPECT_EQ(text_to_int(" \v\f\r-12 3"), -12);
    // Beyond the 64-bit range too: the int result still saturates, and in the right direction.
    EXPECT_EQ(text_to_int("99999999999999999999999"), 2147483647);
    EXPECT_EQ(text_to_int("-99999999999999999999999"), -2147483647 - 1);
}

// One rule for every percentage: rounded to the nearest step, the tie and the negatives truncated
// toward zero, exact in 64 bits for any int and saturated only by a narrower result.
TEST(PercentFixedTest, RoundsAndSaturates) {
    constexpr int32_t MAX = INT32_MAX, MIN = INT32_MIN;
    struct Case {
        int32_t percent, one;
        int64_t wide;   // percent_fixed(percent, one)
        int32_t narrow; // percent_fixed<int32_t>(percent, one)
    };
    const Case cases[] = {
        {100, 256, 256, 256},
        {33, 256, 84, 84}, // 84.98
        {1, 256, 3, 3},    // 3.06
        {-1, 256, -2, -2}, // -2.06, toward zero
        {-33, 256, -83, -83},
        {0, 256, 0, 0},
        {70, 16384, 11469, 11469},
        {100, 16384, 16384, 16384},
        {MAX, 256, 5497558136, MAX},
        {MIN, 256, -5497558138, MIN},
        {MAX, MAX, 46116860141324206, MAX},
        {MIN, MIN, 46116860184273879, MAX},
        {MIN, MAX, -46116860162799042, MIN},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(percent_fixed(c.percent, c.one), c.wide) << c.percent << " of " << c.one;
        EXPECT_EQ(percent_fixed<int32_t>(c.percent, c.one), c.narrow) << c.percent << " of " << c.one;
    }
    static_assert(percent_fixed<int>(70, 16384) == 11469);
}

TEST(TextTest, ToInt64Saturates) {
    struct Case {
        const char *text;
        int64_t value;
    };
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"+9223372036854775808", INT64_MAX},
        {"92233720368547758070", INT64_MAX}, // one digit more: overflow before the last digit
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"-99999999999999999999999", INT64_MIN},
        {"4294967296", 4294967296},   // beyond 32 bits, no saturation
        {"-2147483649", -2147483649}, // below the int range, kept
        {"00000000000000000000001", 1},
        {" \t+42x", 42},
        {"-", 0},
        {"+-1", 0},
        {"", 0},
        {"x12", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(text_to_int64(c.text), c.value) << '"' << c.text << '"';
}

// Writes text to a temporary file and reads it back line by line with the given buffer size.
std::vector<std::string> read_lines(const std::string &text, int size) {
    FILE *file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    std::vector<char> buffer(size);
    std::vector<std::string> lines;
    while (my_file_read_line(file, buffer.data(), size)) lines.push_back(buffer.data());
    std::fclose(file);
    return lines;
}

TEST(ReadLineTest, Pieces) {
    using L = std::vector<std::string>;
    struct Case {
        std::string text;
        int size;
        L expected;
    };
    const Case cases[] = {
        {"uci\nisready\n", 64, L{"uci", "isready"}},
        {"uci\nlast", 64, L{"uci", "last"}}, // last line without a line feed
        {"\n\n", 64, L{"", ""}},
        {"a\r\nb\r\n", 64, L{"a", "b"}}, // a CR-LF line end goes as a whole
        {"\r\n\r\r\n", 64, L{"", "\r"}}, // only the carriage return right before the feed
        {"a\rb\n", 64, L{"a\rb"}},
        {"a\r", 64, L{"a\r"}},        // no line feed: the carriage return stays
        {"ab\r\n", 4, L{"ab\r", ""}}, // the piece ends between the two
        {"", 64, L{}},
        {"abcdefgh\n", 4, L{"abc", "def", "gh"}},
        {"abc\n", 4, L{"abc", ""}}, // the line feed comes as a piece of its own
        {"ab\n", 4, L{"ab"}},
    };
    for (const Case &c : cases) EXPECT_EQ(read_lines(c.text, c.size), c.expected) << c.text;
}

TEST(ReadLineTest, ReadErrorIsFatal) {
    FILE *file = std::fopen("/dev/null", "w"); // not open for reading
    ASSERT_NE(file, nullptr);
    char buffer[16];
    EXPECT_EXIT(my_file_read_line(file, buffer, sizeof buffer), ::testing::ExitedWithCode(1),
                "^my_file_read_line\\(\\): fgets\\(\\): " + std::string(std::strerror(EBADF)) + "\n$");
    std::fclose(file);
}

TEST(MallocTest, FailureIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on an impossible allocation before malloc can fail";
#endif
    EXPECT_EXIT(my_malloc(SIZE_MAX - 64), ::testing::ExitedWithCode(1),
                "^my_malloc\\(\\): malloc\\(\\): " + std::string(std::strerror(ENOMEM)) + "\n$");
    void *block = my_malloc(0);
    EXPECT_NE(block, nullptr);
    my_release(block);
}

TEST(OutputTest, EmitLine) {
    struct Case {
        std::string expected;
        void (*emit)();
    };
    const Case cases[] = {
        {"readyok\n", [] { emit_line("readyok"); }},
        {"\n", [] { emit_line("%s", ""); }},
        {"bestmove e2e4 ponder e7e5\n", [] { emit_line("bestmove %s ponder %s", "e2e4", "e7e5"); }},
        {"info time 1235\n", [] { emit_line("info time %.0f", 1.2346 * 1000); }},
        {std::string(4095, 'x') + "\n", [] { emit_line("%s", std::string(5000, 'x').c_str()); }},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStdout();
        c.emit();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST(OutputTest, FatalErrorWritesOnlyToStandardError) {
    EXPECT_EXIT(fatal_error("board_from_fen(): bad FEN (pos=%d)\n", 7), ::testing::ExitedWithCode(1),
                "^board_from_fen\\(\\): bad FEN \\(pos=7\\)\n$");
}

TEST(RandomTest, KeepsFifteenBitsOfEachDraw) {
    const int bounds[] = {1, 2, 3, 7, 100, 32768, 65536, 1000003, 2147483647};
    for (int n : bounds) {
        std::srand(12345u + n);
        std::vector<int> expected;
        for (int i = 0; i < 200; i++) {
            long long r = std::rand() & 0x7FFF;
            expected.push_back(static_cast<int>(r * n / 32768)); // exact: r * n fits in 64 bits
        }
        std::srand(12345u + n);
        for (int i = 0; i < 200; i++) {
            int got = random_below(n);
            ASSERT_EQ(got, expected[i]) << "n=" << n << " draw " << i;
            ASSERT_GE(got, 0);
            ASSERT_LT(got, n);
        }
    }
    EXPECT_EQ(random_below(0), 0);
    EXPECT_EQ(random_below(-5), 0);
}

// The book draws one number per entry of a position, weight 0 included, so a bound of 0 must
// still use up a draw: otherwise the choices after such an entry would follow another sequence.
TEST(RandomTest, ZeroBoundStillDraws) {
    std::srand(777u);
    std::rand();
    const int expected = static_cast<int>((std::rand() & 0x7FFF) * 1000LL / 32768);
    std::srand(777u);
    EXPECT_EQ(random_below(0), 0);
    EXPECT_EQ(random_below(1000), expected);
}

TEST(RandomTest, SmallBoundsAreAllReached) {
    std::srand(1u);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; i++) seen[random_below(3)]++;
    for (int count : seen) EXPECT_GT(count, 800); // about 1000 each
}

TEST(StopwatchTest, ElapsedAndLoad) {
    stopwatch watch;
    stopwatch_reset(&watch);
    EXPECT_EQ(stopwatch_elapsed(&watch), 0.0);
    EXPECT_EQ(stopwatch_cpu_load(&watch), 0.0);
    stopwatch_start(&watch);
    double elapsed = stopwatch_elapsed(&watch);
    EXPECT_GE(elapsed, 0.0);
    double load = stopwatch_cpu_load(&watch);
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);

    // A start time beyond the current clock reads as no time on a clock that does not wrap.
    watch.real_start = wall_seconds() + 1000.0;
    watch.cpu_start = cpu_seconds() + 1000.0;
    EXPECT_EQ(stopwatch_elapsed(&watch), 0.0);
    EXPECT_EQ(stopwatch_cpu_load(&watch), 0.0);

    // On the Windows tick count (2^32 ms) a span across the wrap counts in full.
    EXPECT_NEAR(wall_clock_span(4294967.0, 1.5, 4294967.296), 1.796, 1e-6);
    EXPECT_DOUBLE_EQ(wall_clock_span(10.0, 12.5, 4294967.296), 2.5);
    EXPECT_EQ(wall_clock_span(12.5, 10.0, 0.0), 0.0);
    // One tick read twice at different precisions is no wrap: no time has passed.
    EXPECT_EQ(wall_clock_span(1234.567, 1234.567 - 1e-10, 4294967.296), 0.0);

    // Accumulated totals: processor time beyond wall time is capped at a load of 1.
    stopwatch_reset(&watch);
    watch.real_total = 2.0;
    watch.cpu_total = 1.0;
    EXPECT_EQ(stopwatch_elapsed(&watch), 2.0);
    EXPECT_EQ(stopwatch_cpu_load(&watch), 0.5);
    watch.cpu_total = 3.0;
    EXPECT_EQ(stopwatch_cpu_load(&watch), 1.0);
}

TEST(ClockTest, ClocksDoNotGoBackwards) {
    double wall = wall_seconds(), cpu = cpu_seconds();
    volatile double sink = 0;
    for (int i = 0; i < 100000; i++) sink = sink + i;
    EXPECT_GE(wall_seconds(), wall);
    EXPECT_GE(cpu_seconds(), cpu);
}

} // namespace
