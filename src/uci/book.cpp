// The opening book: opening and closing the file, reading entries straight
// from it, the binary search for a position and the weighted move choice.
// 64-bit file offsets on every target, so the size of a book of 2 GiB or more can be taken
// (the entries read stay below 2 GiB).
#define _FILE_OFFSET_BITS 64

#include "uci/book.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <cassert>
#include <unistd.h>
#endif

#include "board/movegen.h"
#include "board/move.h"
#include "base/output.h"
#include "base/util.h"

// The end and size of the book file with 64-bit offsets: the C library's long is 32 bits on
// Windows and i386, where a plain ftell of a book of 2 GiB or more fails.
static int book_seek_end(FILE *file) {
#ifdef _WIN32
    return _fseeki64(file, 0, SEEK_END);
#else
    return fseeko(file, 0, SEEK_END);
#endif
}

static long long book_tell(FILE *file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<long long>(ftello(file));
#endif
}

// The file for reading when it is a regular file. Anything else (a FIFO, a device, a directory) is
// a book that cannot be opened, and finding that out must not wait: opening a FIFO for reading
// would block until some writer appeared, and the engine would read no command meanwhile.
static FILE *book_open_regular_file(const char *file_name) {
#ifdef _WIN32
    struct _stat64 info;
    if (_stat64(file_name, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    return std::fopen(file_name, "rb");
#else
    const int descriptor = open(file_name, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    struct stat info;
    FILE *file = nullptr;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(descriptor, "rb");
    if (file == nullptr) close(descriptor);
    return file;
#endif
}

bool book_open(book_state &book, const char *file_name) {
    book_close(book); // never leak a file opened before
    FILE *file = book_open_regular_file(file_name);
    if (file == nullptr) return false; // no book; the caller decides whether to say so
    book.file = file;
    if (book_seek_end(file) != 0) fatal_error("book_open(): fseek(): %s\n", std::strerror(errno));
    const long long file_size = book_tell(file);
    if (file_size < 0) fatal_error("book_open(): ftell(): %s\n", std::strerror(errno));
    // Entry offsets are 32-bit signed: a larger file is read only up to the
    // last entry such an offset can reach.
    const long long count = file_size / 16;
    book.entry_count = count > BOOK_MAX_ENTRIES ? BOOK_MAX_ENTRIES : static_cast<int>(count);
    return true;
}

void book_close(book_state &book) {
    if (book.file != nullptr) {
        FILE *file = book.file;
        book.file = nullptr;
        if (std::fclose(file) != 0) fatal_error("book_close(): fclose(): %s\n", std::strerror(errno));
    }
}

bool book_reload(book_state &book, bool wanted, const char *file_name) {
    book_close(book);
    return !wanted || book_open(book, file_name);
}

uint64_t read_integer(FILE *file, int n) {
    assert(n >= 1 && n <= 8);
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int byte = std::fgetc(file);
        if (byte == EOF) {
            if (std::feof(file)) fatal_error("read_integer(): fgetc(): EOF reached\n");
            fatal_error("read_integer(): fgetc(): %s\n", std::strerror(errno));
        }
        value = value << 8 | static_cast<uint64_t>(byte);
    }
    return value;
}

void read_entry(const book_state &book, book_entry *entry, int index) {
    assert(book.file != nullptr && index >= 0); // past the last entry the read is fatal
    if (std::fseek(book.file, 16L * index, SEEK_SET) != 0)
        fatal_error("read_entry(): fseek(): %s\n", std::strerror(errno));
    entry->key = read_integer(book.file, 8);
    entry->raw_move = static_cast<uint16_t>(read_integer(book.file, 2));
    entry->weight = static_cast<uint16_t>(read_integer(book.file, 2));
    entry->aux1 = static_cast<uint16_t>(read_integer(book.file, 2));
    entry->aux2 = static_cast<uint16_t>(read_integer(book.file, 2));
}

int book_find_first(const book_state &book, uint64_t key) {
    assert(book.entry_count > 0); // entry 0 is read
    book_entry entry;
    int lo = 0;
    int hi = book.entry_count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        read_entry(book, &entry, mid);
        if (key <= entry.key)
            hi = mid;
        else
            lo = mid + 1;
    }
    read_entry(book, &entry, lo);
    return entry.key == key ? lo : book.entry_count;
}

move book_pick_move(const book_state &book, const board *b) {
    if (book.file == nullptr || book.entry_count == 0) return MOVE_NONE;
    const uint64_t key = b->position_key;
    int i = book_find_first(book, key);
    if (i >= book.entry_count) return MOVE_NONE;

    // One pass: each entry replaces the choice with probability
    // weight / (sum of the weights so far).
    int chosen = 0;
    int total = 0;
    book_entry entry;
    for (; i < book.entry_count; ++i) {
        read_entry(book, &entry, i);
        if (entry.key != key) break;
        // Saturate instead of overflowing on a freak run of heavy entries.
        total = total > INT_MAX - entry.weight ? INT_MAX : total + entry.weight;
        if (random_below(total) < entry.weight) chosen = entry.raw_move;
    }
    if (chosen == 0) return MOVE_NONE;

    // Only a move whose from and to squares equal the whole stored value
    // matches: stored promotion bits or castling written as king takes rook
    // never match.
    move_list legal;
    collect_legal_moves(&legal, b);
    for (int k = 0; k < legal.size; ++k)
        if ((legal.move[k] & 0xFFF) == chosen) return legal.move[k];
    return MOVE_NONE;
}
