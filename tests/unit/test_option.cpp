// The option table's readers and the setoption cutting rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "uci/option.h"

namespace {

class OptionTest : public ::testing::Test {
  protected:
    void SetUp() override { option_defaults(); }
    void TearDown() override { option_defaults(); }

    // handle_setoption cuts its line in place, so it gets a writable copy.
    static void setoption(const std::string &line) {
        std::string copy = line;
        handle_setoption(copy.data());
    }
};

TEST_F(OptionTest, TableHasThirtyFiveRowsAndOneUnlisted) {
    int rows = 0, unlisted = 0;
    for (const option_entry *row = option_table; row->name != nullptr; row++, rows++)
        if (!row->listed) {
            unlisted++;
            EXPECT_STREQ(row->name, "Vexa Exchange Bonus");
        }
    EXPECT_EQ(rows, OPTION_COUNT);
    EXPECT_EQ(unlisted, 1);
}

TEST_F(OptionTest, HashMaximumFollowsPointerWidth) {
    EXPECT_EQ(HASH_MAX_MB, sizeof(void *) == 8 ? 16384 : 1024);
    EXPECT_EQ(std::string(option_table[0].extra_text), "min 4 max " + std::to_string(HASH_MAX_MB));
}

TEST_F(OptionTest, DefaultsAreCopiesOfTheDefaultTexts) {
    for (const option_entry *row = option_table; row->name != nullptr; row++) {
        EXPECT_STREQ(row->value_text, row->default_text) << row->name;
        EXPECT_NE(row->value_text, row->default_text) << row->name;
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
        EXPECT_EQ(option_bool("Ponder"), c.expected) << '"' << c.value << '"';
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
        EXPECT_EQ(option_int("Hash"), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(OptionTest, LookupIgnoresAsciiCaseButNotBlanks) {
    EXPECT_TRUE(option_store("hASH", "100"));
    EXPECT_STREQ(option_text("Hash"), "100");
    EXPECT_STREQ(option_get("NUMBER OF THREADS"), "1");
    EXPECT_FALSE(option_store("Hash ", "5"));
    EXPECT_FALSE(option_store(" Hash", "5"));
    EXPECT_FALSE(option_store("Number  of Threads", "5"));
    EXPECT_STREQ(option_text("Hash"), "100");
}

TEST_F(OptionTest, UnknownNameIsFatal) {
    EXPECT_EXIT(option_get("Hashes"), ::testing::ExitedWithCode(1),
                "^option_get\\(\\): unknown option \"Hashes\"\n$");
    EXPECT_EXIT(option_int("No Such Option"), ::testing::ExitedWithCode(1),
                "^option_get\\(\\): unknown option \"No Such Option\"\n$");
    EXPECT_EXIT(option_bool(""), ::testing::ExitedWithCode(1), "^option_get\\(\\): unknown option \"\"\n$");
}

TEST_F(OptionTest, SetoptionCutting) {
    struct Case {
        const char *line;
        const char *option;
        const char *expected;
    };
    const Case cases[] = {
        {"setoption name hash value 128", "Hash", "128"},
        {"setoption name Hash  value 256", "Hash", "64"}, // name "Hash " matches nothing
        {"setoption name BookFile value my book.bin", "BookFile", "my book.bin"},
        {"setoption name BookFile value  two  blanks ", "BookFile", " two  blanks "},
        {"setoption name BookFile value ", "BookFile", ""},
        {"setoption name Vexa Exchange Bonus value 30", "Vexa Exchange Bonus", "30"},
        {"setoption name MultiPV value 99", "MultiPV", "99"},
        {"setoption name NullMove Pruning value Fail High", "NullMove Pruning", "Fail High"},
        {"setoption name Hash value 1 value 2", "Hash", "1 value 2"},
        {"setoption value 5 name Hash", "Hash", "64"},
        {"setoption name Hash", "Hash", "64"},
        {"setoption value 5", "Hash", "64"},
        {"setoption name value 5", "Hash", "64"},
        {"setoption name Hash value", "Hash", "64"},   // "value" without its blank
        {"setoption name Hash\tvalue 9", "Hash", "9"}, // the character before "value " ends the name,
        {"setoption name Hash_value 9", "Hash", "9"},  // whatever that character is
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
        out.find("option name Hash type spin default 128 min 4 max " + std::to_string(HASH_MAX_MB) + "\n"),
        0u);
    EXPECT_NE(out.find("\noption name BookFile type string default \n"), std::string::npos);
    EXPECT_NE(out.find("\noption name Ponder type check default false\n"), std::string::npos);
    EXPECT_EQ(out.find("Exchange Bonus"), std::string::npos);
}

} // namespace
