// The option table's readers and the setoption cutting rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "search/tt.h"
#include "uci/option.h"
#include "uci/settings.h"

namespace {

class OptionTest : public ::testing::Test {
  protected:
    void SetUp() override { option_defaults(); }
    // setoption runs the change actions, so the weights are brought back to the defaults' too.
    void TearDown() override {
        option_defaults();
        settings_apply_weights();
    }

    // handle_setoption cuts its line in place, so it gets a writable copy.
    static void setoption(const std::string &line) {
        std::string copy = line;
        handle_setoption(copy.data());
    }
};

// The common 35 rows come first, in their order; the additions follow them.
TEST_F(OptionTest, TableHasThirtyFiveRowsAndTwoUnlisted) {
    EXPECT_EQ(OPT_MOVE_OVERHEAD, 35);
    EXPECT_STREQ(option_rows[OPT_THREADS].name, "Number of Threads");
    int unlisted = 0;
    for (int i = 0; i < OPTION_COUNT; i++) {
        const option_row &row = option_rows[i];
        EXPECT_EQ(row.id, i) << row.name;
        EXPECT_EQ(option_find(row.name), &row) << row.name;
        if (!row.listed) {
            unlisted++;
            EXPECT_TRUE(std::string(row.name) == "Vexa Exchange Bonus" ||
                        std::string(row.name) == "Vexa Strength Seed")
                << row.name;
        }
    }
    EXPECT_EQ(unlisted, 2);
    EXPECT_EQ(OPT_LIMIT_STRENGTH, OPT_MOVE_OVERHEAD + 1);
    EXPECT_EQ(OPT_ELO, OPT_MOVE_OVERHEAD + 2);
}

TEST_F(OptionTest, HashMaximumFollowsPointerWidth) {
    EXPECT_EQ(TT_MAX_MB, sizeof(void *) == 8 ? 16384 : 1024);
    EXPECT_EQ(std::string(option_rows[OPT_HASH].extra_text), "min 4 max " + std::to_string(TT_MAX_MB));
}

TEST_F(OptionTest, DefaultsAreCopiesOfTheDefaultTexts) {
    for (const option_row &row : option_rows) {
        EXPECT_STREQ(option_text(row.id), row.default_text) << row.name;
        EXPECT_NE(option_text(row.id), row.default_text) << row.name;
    }
}

TEST_F(OptionTest, OptionBool) {
    struct Case {
        const char *value;
        bool expected;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true},   {"True", true},   {"yes", true}, {"YeS", true},
                          {"1", true},    {"false", false}, {"no", false},    {"0", false},  {"on", false},
                          {"", false},    {" true", false}, {"true ", false}, {"11", false}, {"yes!", false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(option_store("Ponder", c.value));
        EXPECT_EQ(option_bool(OPT_PONDER), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(OptionTest, OptionInt) {
    struct Case {
        const char *value;
        int expected;
    };
    const Case cases[] = {
        {"128", 128},
        {"  42", 42},
        {"\t\n7", 7},
        {"+5", 5},
        {"-3", -3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-1", 0},
        {"0x10", 0},
        {"007", 7},
        {"3.9", 3},
        {"- 1", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"00000000000000000000012", 12},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(option_store("Hash", c.value));
        EXPECT_EQ(option_int(OPT_HASH), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(OptionTest, LookupIgnoresAsciiCaseButNotBlanks) {
    EXPECT_EQ(option_store("hASH", "100"), &option_rows[OPT_HASH]);
    EXPECT_STREQ(option_text(OPT_HASH), "100");
    EXPECT_EQ(option_find("NUMBER OF THREADS"), &option_rows[OPT_THREADS]);
    EXPECT_STREQ(option_text(OPT_THREADS), "1");
    EXPECT_EQ(option_store("Hash ", "5"), nullptr);
    EXPECT_EQ(option_store(" Hash", "5"), nullptr);
    EXPECT_EQ(option_store("Number  of Threads", "5"), nullptr);
    EXPECT_STREQ(option_text(OPT_HASH), "100");
    EXPECT_STREQ(option_text(OPT_THREADS), "1");
}

TEST_F(OptionTest, UnknownNameChangesNothing) {
    for (const char *name : {"Hashes", "No Such Option", ""}) {
        EXPECT_EQ(option_find(name), nullptr) << '"' << name << '"';
        EXPECT_EQ(option_store(name, "5"), nullptr) << '"' << name << '"';
        EXPECT_FALSE(option_set(name, "5")) << '"' << name << '"';
    }
    for (const option_row &row : option_rows) EXPECT_STREQ(option_text(row.id), row.default_text) << row.name;
}

TEST_F(OptionTest, SetoptionCutting) {
    struct Case {
        const char *line;
        option_id option;
        const char *expected;
    };
    const Case cases[] = {
        {"setoption name hash value 128", OPT_HASH, "128"},
        {"setoption name Hash  value 256", OPT_HASH, "64"}, // name "Hash " matches nothing
        {"setoption name BookFile value my book.bin", OPT_BOOK_FILE, "my book.bin"},
        {"setoption name BookFile value  two  blanks ", OPT_BOOK_FILE, " two  blanks "},
        {"setoption name BookFile value ", OPT_BOOK_FILE, ""},
        {"setoption name Vexa Exchange Bonus value 30", OPT_EXCHANGE_BONUS, "30"},
        {"setoption name MultiPV value 99", OPT_MULTI_PV, "99"},
        {"setoption name NullMove Pruning value Fail High", OPT_NULL_MOVE_PRUNING, "Fail High"},
        {"setoption name Hash value 1 value 2", OPT_HASH, "1 value 2"},
        {"setoption value 5 name Hash", OPT_HASH, "64"},
        {"setoption name Hash", OPT_HASH, "64"},
        {"setoption value 5", OPT_HASH, "64"},
        {"setoption name value 5", OPT_HASH, "64"},
        {"setoption name Hash value", OPT_HASH, "64"},   // "value" without its blank
        {"setoption name Hash\tvalue 9", OPT_HASH, "9"}, // the character before "value " ends the name,
        {"setoption name Hash_value 9", OPT_HASH, "9"},  // whatever that character is
    };
    for (const Case &c : cases) {
        option_defaults();
        setoption(c.line);
        EXPECT_STREQ(option_text(c.option), c.expected) << c.line;
    }
}

TEST_F(OptionTest, PrintAllShowsCurrentValues) {
    setoption("setoption name Hash value 128");
    setoption("setoption name BookFile value ");
    ::testing::internal::CaptureStdout();
    option_print_all();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        out.find("option name Hash type spin default 128 min 4 max " + std::to_string(TT_MAX_MB) + "\n"), 0u);
    EXPECT_NE(out.find("\noption name BookFile type string default \n"), std::string::npos);
    EXPECT_NE(out.find("\noption name Ponder type check default false\n"), std::string::npos);
    EXPECT_EQ(out.find("Exchange Bonus"), std::string::npos);
}

} // namespace
