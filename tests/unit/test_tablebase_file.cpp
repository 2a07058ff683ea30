// The checks of table files before loading: every table of tests/data/syzygy and syzygy4 (real
// files, whose published checksums hold) passes, and damaged copies of them (cut short, extended,
// another material, another kind, a broken symbol tree or a changed header field) are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search/tablebase_file.h"

namespace {

std::vector<uint8_t> read_file(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

tablebase_material material_of(const std::string &stem) {
    tablebase_material m{};
    EXPECT_TRUE(tablebase_name_parse(stem, &m)) << stem;
    return m;
}

const char *fault_of(const std::vector<uint8_t> &bytes, const std::string &stem, bool dtz) {
    return tablebase_file_fault(bytes.data(), bytes.size(), material_of(stem), dtz);
}

std::vector<uint8_t> table(const std::string &name) {
    const std::string folder = name.find('.') == 4 ? "/syzygy/" : "/syzygy4/"; // three or four men
    return read_file(VEXA_TEST_DATA + folder + name);
}

TEST(TablebaseFile, NamesAreParsedAsTheLibraryNamesItsTables) {
    struct {
        const char *stem;
        bool valid;
        int men;
    } cases[] = {{"KQvK", true, 3},       {"KRPvKN", true, 5},  {"KQRBNvKQ", true, 7}, {"KvK", false, 2},
                 {"KQQQQQvKQ", false, 0}, {"QKvK", false, 0},   {"KQvKK", false, 0},   {"KQvQ", false, 0},
                 {"KQK", false, 0},       {"KQvKvK", false, 0}, {"KXvK", false, 0},    {"", false, 0}};
    for (const auto &c : cases) {
        tablebase_material m{};
        EXPECT_EQ(tablebase_name_parse(c.stem, &m), c.valid) << c.stem;
        if (c.valid) { EXPECT_EQ(m.men, c.men) << c.stem; }
    }
    tablebase_material m{};
    ASSERT_TRUE(tablebase_name_parse("KRPvKN", &m));
    EXPECT_EQ(m.count[0][0], 1); // the first side's pawn
    EXPECT_EQ(m.count[0][3], 1); // its rook
    EXPECT_EQ(m.count[1][1], 1); // the second side's knight
    EXPECT_EQ(m.count[0][5] + m.count[1][5], 2);
}

TEST(TablebaseFile, EverySoundTablePasses) {
    int checked = 0;
    for (const char *folder : {"/syzygy", "/syzygy4"})
        for (const auto &entry : std::filesystem::directory_iterator(VEXA_TEST_DATA + std::string(folder))) {
            const std::filesystem::path file = entry.path();
            const bool dtz = file.extension() == ".rtbz";
            const std::vector<uint8_t> bytes = read_file(file);
            const char *fault = fault_of(bytes, file.stem().string(), dtz);
            EXPECT_EQ(fault, nullptr) << file << ": " << fault;
            checked++;
        }
    EXPECT_EQ(checked, 70);
}

TEST(TablebaseFile, DamagedTablesAreRefused) {
    // Tables of each encoding: pieces only, two single men beside the kings, pawns of one side,
    // pawns of both sides; WDL and DTZ.
    for (const char *name :
         {"KQvK.rtbw", "KQvK.rtbz", "KBNvK.rtbw", "KQvKR.rtbz", "KPvK.rtbw", "KPvKP.rtbw", "KPvKP.rtbz"}) {
        const std::vector<uint8_t> sound = table(name);
        const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        const bool dtz = std::string(name).find(".rtbz") != std::string::npos;
        ASSERT_EQ(fault_of(sound, stem, dtz), nullptr) << name;

        std::vector<std::vector<uint8_t>> damaged;
        for (size_t size : {size_t{16}, size_t{80}, sound.size() - 64, sound.size() - 1})
            damaged.emplace_back(sound.begin(), sound.begin() + static_cast<long>(size));
        damaged.push_back(sound);
        damaged.back().resize(sound.size() + 64);
        for (size_t at : {size_t{0}, size_t{3}}) { // the magic number
            damaged.push_back(sound);
            damaged.back()[at] ^= 0x10;
        }
        for (const auto &bytes : damaged)
            EXPECT_NE(fault_of(bytes, stem, dtz), nullptr) << name << " " << bytes.size();
        // The right bytes under another table's name, or of the other kind.
        const std::string other = stem == "KQvK" ? "KRvK" : stem.size() == 4 ? "KQvK" : "KQvKQ";
        EXPECT_NE(fault_of(sound, other, dtz), nullptr) << name << " as " << other;
        EXPECT_NE(fault_of(sound, stem, !dtz), nullptr) << name << " as the other kind";
    }
}

TEST(TablebaseFile, EveryValueOfTheFirstHeaderBytes) {
    // Every value of each of the first header bytes of a pawn table of both sides (its encodings
    // and the first Huffman set-up): the walk stays inside the bytes whatever they say (the
    // sanitized build checks every read), and most changes are refused.
    const std::vector<uint8_t> sound = table("KPvKP.rtbw");
    int refused = 0;
    for (size_t at = 4; at < 48; at++)
        for (int value = 0; value < 256; value++) {
            if (value == sound[at]) continue;
            std::vector<uint8_t> bytes = sound;
            bytes[at] = static_cast<uint8_t>(value);
            refused += fault_of(bytes, "KPvKP", false) != nullptr;
        }
    // Most changes of a header byte change what the header says.
    EXPECT_GT(refused, 44 * 255 / 2);
}

} // namespace
