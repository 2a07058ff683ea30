// Writing a book file whole or not at all: a temporary file next to the book, renamed over it
// when complete, and removed when the run fails or a signal ends it.
#pragma once

#include <string>
#include <vector>

#include "book/book_table.h"

// Writes the entries as 16-byte big-endian records to a temporary file next to `path`, then renames
// it to `path`; on any failure the temporary file is removed and `path` is left as it was. Returns
// false with a message in *error.
// - When `path` is a symbolic link (or a chain of them), the book is written to the file it names,
//   and the link stays: a program pointed at either name reads the new book.
// - Temporary files that earlier runs left next to the book ("BOOK.tmp-XXXXXX", held by no
//   running writer) are removed first.
// - While the temporary file exists, a signal that would end the program removes it first, then
//   ends the program as it would have; a signal the program ignores stays ignored.
bool book_write_file(const std::vector<book_out_entry> &entries, const std::string &path, std::string *error);

// The file a path names once its symbolic links are followed (the path itself when it is none);
// false with a message when the links do not end.
bool book_link_target(const std::string &path, std::string *target, std::string *error);

// The guard of a temporary file: from begin to end, the terminating signals remove `temp_path`
// before they end the program. Not nested; `temp_path` is shorter than BOOK_TEMP_PATH_MAX.
constexpr size_t BOOK_TEMP_PATH_MAX = 4096;
void book_temp_guard_begin(const char *temp_path);
void book_temp_guard_end();
