// The option table's readers and the setoption cutting rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "board_setup.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "uci/option.h"
#include "uci/setoption.h"
#include "uci/settings.h"
#include "uci/spsa.h"

namespace {

// Runs the option table on one shared engine: a text goes in through option_store, option_set or a
// whole setoption line, and comes back as raw text, as an integer or bool, or inside a settings
// record. SetUp puts the default texts back before each test, so tests may store anything.
// option_store is handed only the options, while handle_setoption gets the engine and can act on a
// change, which is why TearDown restores more than the texts. Tests of printed output capture
// stdout around a single call and compare the lines.
class OptionTest : public ::testing::Test {
  protected:
    void SetUp() override { option_defaults(test_engine().options); }
    // setoption runs the change actions, so the weights are brought back to the defaults' too.
    void TearDown() override {
        // The order matters: the weights are applied from the option texts, so the texts must be
        // back at their defaults first.
        option_defaults(test_engine().options);
        settings_apply_weights(test_engine());
    }

    // handle_setoption cuts its line in place, so it gets a writable copy.
    static void setoption(const std::string &line) {
        std::string copy = line;
        handle_setoption(test_engine(), copy.data());
    }
};

// The common 35 rows come first, in their order; the additions follow them. The endgame-table rows
// come last and are listed only by a build with the tables.
TEST_F(OptionTest, CommonRowsFirstAndTwoUnlisted) {
    // These numbers are positions in option_rows. A row inserted among the earlier ones shifts all
    // ids after it and fails here, while a row added at the end changes only OPTION_COUNT. The
    // endgame-table rows are ids 43 to 46, which makes the total 47.
    EXPECT_EQ(OPT_THREADS_SHORT, 35);
    EXPECT_EQ(OPT_MOVE_OVERHEAD, 36);
    EXPECT_EQ(OPT_CLEAR_HASH, 37);
    EXPECT_EQ(OPT_UCI_CHESS960, 38);
    EXPECT_EQ(OPT_LIMIT_STRENGTH, 39);
    EXPECT_EQ(OPT_ELO, 40);
    EXPECT_EQ(OPT_SHOW_WDL, 41);
    EXPECT_EQ(OPT_STRENGTH_SEED, 42);
    EXPECT_EQ(OPT_SYZYGY_PATH, 43);
    EXPECT_EQ(OPTION_COUNT, 47);
    EXPECT_STREQ(option_rows[OPT_THREADS].name, "Number of Threads");
    int unlisted = 0;
    for (int i = 0; i < OPTION_COUNT; i++) {
        const option_row &row = option_rows[i];
        // Code indexes option_rows directly with an id, as in option_rows[OPT_HASH], so a row out
        // of its place would be read as another option.
        EXPECT_EQ(row.id, i) << row.name;
        // Comparing addresses also rules out two rows sharing a name, since the lookup can return
        // just one of them and the other would fail.
        EXPECT_EQ(option_find(row.name), &row) << row.name;
        // The listed flag of these rows depends on the build, so they stay out of the count.
        // Otherwise a build without the tables would count 2 + 4 = 6.
        if (i >= OPT_SYZYGY_PATH) {
            EXPECT_EQ(row.listed, TABLEBASE_BUILT) << row.name;
        } else if (!row.listed) {
            unlisted++;
            EXPECT_TRUE(std::string(row.name) == "Vexa Exchange Bonus" ||
                        std::string(row.name) == "Vexa Strength Seed")
                << row.name;
        }
    }
    // Together with the name check in the loop and the unique names, a count of two means that
    // both named rows are unlisted.
    EXPECT_EQ(unlisted, 2);
}

// The chess960 switch: a check row, off by default, read through the settings.
TEST_F(OptionTest, Chess960RowIsACheckOffByDefault) {
    const option_row &row = option_rows[OPT_UCI_CHESS960];
    EXPECT_STREQ(row.name, "UCI_Chess960");
    EXPECT_STREQ(row.type_name, "check");
    EXPECT_STREQ(row.default_text, "false");
    EXPECT_TRUE(row.listed);
    EXPECT_FALSE(settings_chess960(test_engine().options));
    // The lower-case name goes through the whole setoption path, so this covers the cutting and
    // the lookup as well as the reader.
    setoption("setoption name uci_chess960 value true");
    EXPECT_TRUE(settings_chess960(test_engine().options));
    setoption("setoption name UCI_Chess960 value false");
    EXPECT_FALSE(settings_chess960(test_engine().options));
}

TEST_F(OptionTest, HashMaximumFollowsPointerWidth) {
    EXPECT_EQ(TT_MAX_MB, sizeof(void *) == 8 ? 16384 : 1024);
    // The bounds a GUI sees come from a text in the row, separate from the constant, so the two
    // have to be kept equal by hand or by macro.
    EXPECT_EQ(std::string(option_rows[OPT_HASH].extra_text), "min 4 max " + std::to_string(TT_MAX_MB));
}

TEST_F(OptionTest, DefaultsAreCopiesOfTheDefaultTexts) {
    for (const option_row &row : option_rows) {
        EXPECT_STREQ(option_text(test_engine().options, row.id), row.default_text) << row.name;
        // On char pointers EXPECT_NE compares addresses, not characters. The stored value must
        // have its own buffer, or storing a new value would overwrite the default that
        // option_defaults copies from.
        EXPECT_NE(option_text(test_engine().options, row.id), row.default_text) << row.name;
    }
}

// The option rows' defaults and the records' own defaults are written in two places: they must
// give the same records.
TEST_F(OptionTest, DefaultsGiveTheRecordsDefaults) {
    option_defaults(test_engine().options);
    EXPECT_TRUE(settings_search_params(test_engine().options) == search_params{});
    EXPECT_TRUE(settings_eval_weights(test_engine().options) == eval_weights{});
    // And a changed option shows in its record.
    ASSERT_TRUE(option_store(test_engine().options, "Razoring Margin", "301"));
    // One changed field must make the records differ, which also proves that the equality checks
    // above are able to fail. Each record gets its own option, as a search option does not show in
    // the evaluation weights.
    EXPECT_FALSE(settings_search_params(test_engine().options) == search_params{});
    ASSERT_TRUE(option_store(test_engine().options, "Vexa Lazy Eval Margin", "201"));
    EXPECT_FALSE(settings_eval_weights(test_engine().options) == eval_weights{});
    option_defaults(test_engine().options);
}

// A value is kept as text and read by the text-to-integer rule; the rows that clamp give their
// readers that integer brought into the declared range, the others give it as it is.
TEST_F(OptionTest, StoredValuesFollowTheirRowsRange) {
    struct Case {
        const char *name;
        const char *text;
        int integer;    // option_int
        // A plain function pointer is enough because the lambdas capture nothing; each reads the
        // shared engine when called, after the case has stored its text.
        int (*typed)(); // what the row's reader gets
        int expected;
    };
    // The expected value is in the reader's own units, so it need not equal the text or a bound.
    // Razoring Depth "9" is 9 for option_int and 6 for its reader; Move Overhead "9999" is limited
    // to 5000 after the multiplication by 1000; Search Depth "99" stays 99 because its reader does
    // not clamp.
    const Case cases[] = {
        {"Material", "500", 500, [] { return settings_eval_weights(test_engine().options).material; }, 1280},
        {"King Safety", "-7x", -7, [] { return settings_eval_weights(test_engine().options).king_safety; },
         -17},
        {"Vexa Lazy Eval Margin", "9999", 9999,
         [] { return settings_eval_weights(test_engine().options).lazy_margin; }, 9999},
        {"Razoring Depth", "9", 9, [] { return settings_search_params(test_engine().options).razor_depth; },
         6},
        {"Evaluation Pruning Depth", "-3", -3,
         [] { return settings_search_params(test_engine().options).eval_pruning_depth; }, 0},
        {"NullMove Reduction", "abc", 0,
         [] { return settings_search_params(test_engine().options).null_reduction; }, 1},
        {"History Threshold", "150", 150,
         [] { return settings_search_params(test_engine().options).history_threshold; }, 16384},
        {"MultiPV", "99", 99, [] { return settings_search_params(test_engine().options).multi_pv; }, 10},
        {"SyzygyProbeDepth", "0", 0,
         [] { return settings_search_params(test_engine().options).tablebase_depth; }, 1},
        {"Search Depth", "99", 99, [] { return settings_limits_options(test_engine().options).fixed_depth; },
         99},
        {"Move Overhead", "9999", 9999,
         [] { return int(settings_limits_options(test_engine().options).move_overhead * 1000); }, 5000},
        {"UCI_Elo", "5", 5, [] { return settings_strength(test_engine().options).elo; }, 1000},
        {"Vexa Strength Seed", "-5", -5, [] { return int(settings_strength(test_engine().options).seed); },
         0},
        // Compared unclamped with the running count, brought into range by the pool.
        {"Number of Threads", "100", 100, [] { return option_int(test_engine().options, OPT_THREADS); }, 100},
        // The listed other name holds no value of its own: it sets (and reads) the one above.
        {"Threads", "7", 7, [] { return option_int(test_engine().options, OPT_THREADS); }, 7},
        // Below the minimum: the table is kept as it is.
        {"Hash", "2", 2, [] { return option_int(test_engine().options, OPT_HASH); }, 2},
    };
    for (const Case &c : cases) {
        // Without this reset a case could pass on a value left by an earlier one: both thread
        // cases read OPT_THREADS.
        option_defaults(test_engine().options);
        const option_row *row = option_store(test_engine().options, c.name, c.text);
        ASSERT_NE(row, nullptr) << c.name;
        // The text is kept exactly as given, even "-7x" or an out-of-range number. Parsing and
        // clamping happen on reading.
        EXPECT_STREQ(option_text(test_engine().options, row->id), c.text) << c.name;
        EXPECT_EQ(option_int(test_engine().options, row->id), c.integer) << c.name;
        EXPECT_EQ(c.typed(), c.expected) << c.name << " " << c.text;
    }
}

TEST_F(OptionTest, OptionBool) {
    struct Case {
        const char *value;
        bool expected;
    };
    // The whole value has to be "true", "yes" or "1", with letter case ignored. A blank at either
    // end or an extra character makes it false, and so does "on".
    const Case cases[] = {{"true", true}, {"TRUE", true},   {"True", true},   {"yes", true}, {"YeS", true},
                          {"1", true},    {"false", false}, {"no", false},    {"0", false},  {"on", false},
                          {"", false},    {" true", false}, {"true ", false}, {"11", false}, {"yes!", false}};
    for (const Case &c : cases) {
        // Storing succeeds for any of these texts: a check row does not reject a value it cannot
        // understand, it just reads as false.
        ASSERT_TRUE(option_store(test_engine().options, "Ponder", c.value));
        EXPECT_EQ(option_bool(test_engine().options, OPT_PONDER), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(OptionTest, OptionInt) {
    struct Case {
        const char *value;
        int expected;
    };
    // Leading white space is skipped, one sign is accepted, and digits are read up to the first
    // other character, so "0x10" stops at the x and gives 0. Too large values stop at INT_MAX or
    // INT_MIN instead of wrapping. Overflow depends on the value and not on the digit count: the
    // long run of zeros before 12 still gives 12.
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
        // Hash serves as a plain holder here. Its declared minimum of 4 plays no part, since
        // neither option_store nor option_int applies the range.
        ASSERT_TRUE(option_store(test_engine().options, "Hash", c.value));
        EXPECT_EQ(option_int(test_engine().options, OPT_HASH), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(OptionTest, LookupIgnoresAsciiCaseButNotBlanks) {
    EXPECT_EQ(option_store(test_engine().options, "hASH", "100"), &option_rows[OPT_HASH]);
    EXPECT_STREQ(option_text(test_engine().options, OPT_HASH), "100");
    EXPECT_EQ(option_find("NUMBER OF THREADS"), &option_rows[OPT_THREADS]);
    EXPECT_STREQ(option_text(test_engine().options, OPT_THREADS), "1");
    // Blanks count as part of the name, whether trailing, leading or doubled. The setoption parser
    // relies on this when it passes on a name such as "Hash " uncut.
    EXPECT_EQ(option_store(test_engine().options, "Hash ", "5"), nullptr);
    EXPECT_EQ(option_store(test_engine().options, " Hash", "5"), nullptr);
    EXPECT_EQ(option_store(test_engine().options, "Number  of Threads", "5"), nullptr);
    // The lookup gives the short name's own row, although the value is held under OPT_THREADS.
    // Code that needs the value must not take the id from this lookup for granted.
    EXPECT_EQ(option_find("tHREADS"), &option_rows[OPT_THREADS_SHORT]);
    EXPECT_EQ(option_find("Threads "), nullptr);
    // The refused stores above must not have touched the value that the first store left.
    EXPECT_STREQ(option_text(test_engine().options, OPT_HASH), "100");
    EXPECT_STREQ(option_text(test_engine().options, OPT_THREADS), "1");
}

TEST_F(OptionTest, UnknownNameChangesNothing) {
    for (const char *name : {"Hashes", "No Such Option", ""}) {
        EXPECT_EQ(option_find(name), nullptr) << '"' << name << '"';
        EXPECT_EQ(option_store(test_engine().options, name, "5"), nullptr) << '"' << name << '"';
        // option_set reports an unknown name by returning false, where option_store returns a null
        // row.
        EXPECT_FALSE(option_set(test_engine(), name, "5")) << '"' << name << '"';
    }
    // All rows are compared, not just similarly named ones, so a write that landed in the wrong
    // row would show.
    for (const option_row &row : option_rows)
        EXPECT_STREQ(option_text(test_engine().options, row.id), row.default_text) << row.name;
}

TEST_F(OptionTest, SetoptionCutting) {
    struct Case {
        const char *line;
        option_id option;
        const char *expected;
    };
    // The first "value " splits the line, and the name ends one character before it. "Hash  value
    // 256" therefore gives the name "Hash " and changes nothing, while "Hash value 1 value 2"
    // stores "1 value 2". Only the one blank after "value" is dropped; further blanks belong to
    // the value. The expected "64" is the Hash default and marks the lines that must leave it
    // alone.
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
        {"setoption name BookFile value", OPT_BOOK_FILE, ""}, // "value" ending the line, as "value "
        {"setoption name Hash\tvalue 9", OPT_HASH, "9"},      // the character before "value " ends the name,
        {"setoption name Hash_value 9", OPT_HASH, "9"},       // whatever that character is
    };
    for (const Case &c : cases) {
        // The lines expected to change nothing prove it only if Hash starts at its default, and
        // the first case has just set it to 128.
        option_defaults(test_engine().options);
        setoption(c.line);
        EXPECT_STREQ(option_text(test_engine().options, c.option), c.expected) << c.line;
    }
}

TEST_F(OptionTest, ButtonKeepsNoValue) {
    const option_row &row = option_rows[OPT_CLEAR_HASH];
    EXPECT_STREQ(row.type_name, "button");
    // A returned row means that the name was found, not that a value was stored: the "now" is
    // dropped.
    EXPECT_EQ(option_store(test_engine().options, "Clear Hash", "now"), &row);
    EXPECT_STREQ(option_text(test_engine().options, OPT_CLEAR_HASH), "");
}

// What setoption says: only an unknown name is answered, with or without a value part.
TEST_F(OptionTest, SetoptionReportsUnknownNames) {
    struct Case {
        const char *line;
        const char *output;
    };
    // The quotes in the answer make a stray blank visible, as in "Hash ". Lines without a usable
    // name part, such as "setoption Foo" or one with the value before the name, get no answer at
    // all.
    const Case cases[] = {
        {"setoption name Foo value 1", "info string unknown option \"Foo\"\n"},
        {"setoption name Foo", "info string unknown option \"Foo\"\n"},
        {"setoption name Foo Bar value", "info string unknown option \"Foo Bar\"\n"},
        {"setoption name Hash  value 5", "info string unknown option \"Hash \"\n"},
        {"setoption name value 5", "info string unknown option \"\"\n"},
        {"setoption name value", "info string unknown option \"\"\n"},
        {"setoption name Hash value 5", ""},
        {"setoption name Threads value 2", ""},
        {"setoption name Hash", ""},
        {"setoption name Hash value", ""},
        {"setoption name Clear Hash", ""},
        {"setoption value 5 name Foo", ""},
        {"setoption Foo", ""},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStdout();
        setoption(c.line);
        // Fetching the text also ends the capture, which must happen before the next round starts
        // another one.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.line;
    }
    // There is no reset between these lines, so the 2 set through "Threads" is still there, held
    // by the long-named row.
    EXPECT_STREQ(option_text(test_engine().options, OPT_THREADS), "2");
}

TEST_F(OptionTest, PrintAllShowsCurrentValues) {
    setoption("setoption name Hash value 128");
    setoption("setoption name BookFile value ");
    ::testing::internal::CaptureStdout();
    option_print_all(test_engine().options);
    std::string out = ::testing::internal::GetCapturedStdout();
    // Position 0 requires Hash to be the first line printed. The word "default" is followed by the
    // current value, here the 128 just set and not the 64 of the table.
    EXPECT_EQ(
        out.find("option name Hash type spin default 128 min 4 max " + std::to_string(TT_MAX_MB) + "\n"), 0u);
    // An empty string value still leaves the blank after "default". The leading newline in this
    // and the next searches ties the match to the start of a line.
    EXPECT_NE(out.find("\noption name BookFile type string default \n"), std::string::npos);
    EXPECT_NE(out.find("\noption name Ponder type check default false\n"), std::string::npos);
    // A button line ends after its type, with no default. Searching for both lines at once also
    // fixes their order, which follows the ids 37 and 38.
    EXPECT_NE(
        out.find("\noption name Clear Hash type button\noption name UCI_Chess960 type check default false\n"),
        std::string::npos);
    EXPECT_EQ(out.find("Exchange Bonus"), std::string::npos);
}

// The tuning names: every tunable row with a blank has one, without blanks, found again (case
// ignored) and only by it; the lines that list them and the SPSA lines with them name the rows
// they stand for, with the rows' current values, bounds and defaults. option_find takes them only
// in a build with the switch.
TEST_F(OptionTest, TuningNamesStandForTheirRows) {
    int named = 0;
    for (const option_row &row : option_rows) {
        char tuning[OPTION_NAME_SIZE];
        option_tuning_name(row, tuning);
        EXPECT_EQ(std::strchr(tuning, ' '), nullptr) << row.name;
        // option_tuning_name fills the buffer for these rows too, but the result must not be
        // found: "Material" has no blank, so its tuning name would only repeat its real one.
        if (!option_has_tuning_name(row)) {
            EXPECT_EQ(option_find_tuning_name(tuning), nullptr) << row.name;
            continue;
        }
        named++;
        std::string lower = tuning;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, and char may be signed.
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(option_find_tuning_name(tuning), &row) << tuning;
        EXPECT_EQ(option_find_tuning_name(lower.c_str()), &row) << lower;
        EXPECT_EQ(option_find(tuning), OPTION_TUNING_NAMES ? &row : nullptr) << tuning;
    }
    EXPECT_EQ(named, 17); // every tunable option but "Material"
    // Near misses must fail: the real name with its blank, added or doubled underscores, a mere
    // beginning of "Hash_Pruning_Depth", and names of rows that are not tunable.
    for (const char *name : {"King Safety", "Material", "King_Safety_", "_King_Safety", "King__Safety",
                             "Hash_Pruning", "Vexa_Exchange_Bonus", "Number_of_Threads", "_", ""})
        EXPECT_EQ(option_find_tuning_name(name), nullptr) << '"' << name << '"';

    // Moving the value to 130 lets the listing below show that it prints current values.
    setoption("setoption name King Safety value 130");
    ::testing::internal::CaptureStdout();
    option_print_tuning_names(test_engine().options);
    const std::string listed = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(listed.rfind("option name Hash_Pruning_Depth type spin default 1 min 0 max 6\n", 0), 0u);
    EXPECT_NE(listed.find("\noption name King_Safety type spin default 130 min 0 max 400\n"),
              std::string::npos);
    EXPECT_EQ(listed.find("Material"), std::string::npos);
    // One line per tuning name and nothing else, so a duplicate or an extra heading would break
    // the count.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), named);

    ::testing::internal::CaptureStdout();
    spsa_print_inputs(true);
    const std::string spsa = ::testing::internal::GetCapturedStdout();
    size_t start = 0;
    int lines = 0;
    // Each round takes one line without its newline, then moves start past it. Text after the last
    // newline would not be examined.
    for (size_t end; (end = spsa.find('\n', start)) != std::string::npos; start = end + 1, lines++) {
        const std::string line = spsa.substr(start, end - start);
        const std::string name = line.substr(0, line.find(','));
        EXPECT_EQ(name.find(' '), std::string::npos) << line;
        const option_row *row = option_find_tuning_name(name.c_str());
        // The fallback is for "Material", which is tunable but has no tuning name and so appears
        // under its real one.
        if (row == nullptr) row = option_find(name.c_str());
        ASSERT_NE(row, nullptr) << line;
        EXPECT_TRUE(row->tunable) << line;
        // The number after "int" is the row's default, even though King Safety was set to 130
        // above. Whatever follows the maximum on the line is not checked.
        const std::string declared = name + ", int, " + row->default_text + ", " + std::to_string(row->min) +
                                     ", " + std::to_string(row->max) + ", ";
        EXPECT_EQ(line.rfind(declared, 0), 0u) << line;
    }
    // The 17 tuning names plus "Material" make 18 lines.
    EXPECT_EQ(lines, named + 1);
}

} // namespace
