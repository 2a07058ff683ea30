// The operating-system calls of the table loader (src/search/tablebase.cpp), in a POSIX and a
// Windows form: reading a candidate table file, the process ids that name the folders of links,
// making such a folder and its entries, and silencing standard error around the library's calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A table file opened for the loader's checks; its bytes are readable in place while it is open.
struct tablebase_system_file {
    const uint8_t *data;
    size_t size;
    intptr_t handle[2]; // the platform's own handles
};

// Opens file read-only without blocking and maps it: nullptr when *f can be read, else why not
// ("it cannot be opened", "it is not a regular file", "it is too short to be a table file" when it
// holds fewer than min_size bytes, "it cannot be read"). A file opened is closed again on failure.
const char *tablebase_system_open(const std::string &file, size_t min_size, tablebase_system_file *f);
void tablebase_system_close(tablebase_system_file *f);

// This process's id, and whether the process of that id has ended.
long tablebase_system_pid();
bool tablebase_system_process_ended(long pid);

// Makes a new folder named prefix followed by a unique ending; its path, or empty when it fails.
std::string tablebase_system_make_folder(const std::string &prefix);
// Makes entry name the file target, without copying it where the system allows: a symbolic link on
// POSIX; on Windows (where symbolic links need privileges) a hard link, or a copy when target is on
// another volume. False when it fails.
bool tablebase_system_link(const std::string &target, const std::string &entry);

// Points standard error at the null device until the matching restore; -1 when it could not
// (the restore then does nothing).
int tablebase_system_silence_stderr();
void tablebase_system_restore_stderr(int saved);
