// Fuzzes the opening book: the input's first byte picks a position, the rest is the book file.
// Each entry's stored key is read as an offset from that position's key, so that small values,
// which the fuzzer makes often, hit the position. Whatever the bytes, the book answers no move or
// a legal move that one of the position's entries names, and never ends the program: a regular
// file holds every whole entry it counts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "fuzz_support.h"
#include "uci/book.h"

namespace {

const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
};
constexpr size_t POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

const char *book_path() {
    static char path[] = "/tmp/vexa-fuzz-book-XXXXXX";
    static bool made = false;
    if (!made) {
        int fd = mkstemp(path);
        if (fd < 0) fuzz_fail("temporary book file");
        close(fd);
        made = true;
        std::atexit([] { unlink(path); });
    }
    return path;
}

uint64_t big_endian(const uint8_t *p, int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; i++) value = value << 8 | p[i];
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    if (size == 0) return 0;
    static board b;
    board_from_fen(&b, POSITIONS[data[0] % POSITION_COUNT]);
    std::vector<uint8_t> file(data + 1, data + size);
    std::vector<uint16_t> named; // raw moves of the entries that carry the position's key
    for (size_t at = 0; at + 16 <= file.size(); at += 16) {
        uint64_t key = big_endian(&file[at], 8) + b.position_key;
        for (int i = 0; i < 8; i++) file[at + i] = static_cast<uint8_t>(key >> (56 - 8 * i));
        if (key == b.position_key && big_endian(&file[at + 10], 2) != 0)
            named.push_back(static_cast<uint16_t>(big_endian(&file[at + 8], 2)));
    }
    FILE *out = std::fopen(book_path(), "wb");
    if (out == nullptr) fuzz_fail("writing the book file");
    if (!file.empty() && std::fwrite(file.data(), 1, file.size(), out) != file.size())
        fuzz_fail("book bytes");
    std::fclose(out);

    move chosen = MOVE_NONE;
    try {
        book_state book;
        book_open(book, book_path());
        fuzz_require(book.file != nullptr, "the book opens");
        fuzz_require(book.entry_count == static_cast<int>(file.size() / 16), "entry count");
        chosen = book_pick_move(book, &b);
        book_close(book);
    } catch (const fuzz_exit &end) { fuzz_fail(end.message.c_str()); }
    if (chosen != MOVE_NONE) {
        move_list legal;
        collect_legal_moves(&legal, &b);
        fuzz_require(move_list_contains(&legal, chosen), "a book move is legal");
        bool found = false;
        for (uint16_t raw : named) found = found || raw == (chosen & 0xFFF);
        fuzz_require(found, "a book move is one of the position's entries");
    }
    return 0;
}
