// Allocation (with the large-page request of the Linux form), the line reader, text operations, the
// text-to-integer rule and random_below.
#include "base/util.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "base/output.h"

void *my_malloc(size_t size) {
    // A zero-byte request still gets a real block, so that the result is never empty.
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) fatal_error("my_malloc(): malloc(): %s\n", std::strerror(errno));
    return block;
}

void my_release(void *block) {
    std::free(block);
}

void my_advise_large_pages(void *start, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(start, bytes, MADV_HUGEPAGE); // a refusal only leaves the small pages
#else
    (void)start;
    (void)bytes;
#endif
}

bool my_file_read_line(FILE *file, char *buffer, int size) {
    assert(size >= 2); // room for one character: a smaller buffer reads empty lines for ever
    if (std::fgets(buffer, size, file) == nullptr) {
        if (std::feof(file)) return false;
        fatal_error("my_file_read_line(): fgets(): %s\n", std::strerror(errno));
    }
    char *feed = std::strchr(buffer, '\n');
    if (feed != nullptr) {
        if (feed > buffer && feed[-1] == '\r') feed--; // a CR-LF line end, whatever the platform
        *feed = '\0';
    }
    return true;
}

bool text_equal(const char *a, const char *b) {
    return std::strcmp(a, b) == 0;
}

bool text_starts_with(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void text_trim_end(char *text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) length--;
    text[length] = '\0';
}

static unsigned char ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool text_equal_nocase(const char *a, const char *b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    for (;; x++, y++) {
        if (ascii_lower(*x) != ascii_lower(*y)) return false;
        if (*x == '\0') return true;
    }
}

void text_assign(char **place, const char *source) {
    size_t length = std::strlen(source);
    char *copy = static_cast<char *>(my_malloc(length + 1));
    std::memcpy(copy, source, length + 1);
    my_release(*place);
    *place = copy;
}

int64_t text_to_int64(const char *text) {
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate as a negative number, whose range includes INT64_MIN.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        int digit = *p - '0';
        if (value < (INT64_MIN + digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 - digit;
    }
    if (negative) return value;
    return value == INT64_MIN ? INT64_MAX : -value;
}

int text_to_int(const char *text) {
    const int64_t value = text_to_int64(text);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int random_below(int n) {
    // Keep 15 bits of each draw, whatever the width of the library's generator. Every call draws,
    // a bound of 0 included, so that the sequence of book choices does not depend on the weights.
    int r = std::rand() & 0x7FFF;
    if (n <= 0) return 0;
    return static_cast<int>(r * 0.000030517578125 * n);
}
