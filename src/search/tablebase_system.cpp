// The table loader's operating-system calls (see tablebase_system.h): the POSIX form, and the
// Windows form for the programs built with mingw-w64.
#include "search/tablebase_system.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef _WIN32

// Each check that fails sets fault and falls through to the one CloseHandle at the end; only a
// mapped file returns early, with both handles left open in *f. On failure *f is not written. The
// share mode leaves out writing, so the open fails while another program has the file open to
// write.
const char *tablebase_system_open(const std::string &file, size_t min_size, tablebase_system_file *f) {
    // Folders open too (backup semantics), so that one named like a table is refused as such.
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "it cannot be opened";
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    const char *fault = nullptr;
    // GetFileSizeEx comes last, so size is filled in whenever the branches below read it.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(handle, &size)) {
        fault = "it is not a regular file";
    } else if (static_cast<unsigned long long>(size.QuadPart) < min_size) {
        fault = "it is too short to be a table file";
    } else if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        fault = "it cannot be read"; // beyond the i386 program's address space
    } else {
        // Zero lengths mean the whole file. An empty one cannot be mapped, so even with min_size 0
        // it ends as "it cannot be read".
        HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void *data = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (data == nullptr) {
            if (mapping != nullptr) CloseHandle(mapping);
            fault = "it cannot be read";
        } else {
            *f = {static_cast<const uint8_t *>(data),
                  static_cast<size_t>(size.QuadPart),
                  {reinterpret_cast<intptr_t>(handle), reinterpret_cast<intptr_t>(mapping)}};
            return nullptr;
        }
    }
    CloseHandle(handle);
    return fault;
}

// Takes an *f that a successful open filled, and only once, since the fields are not cleared. The
// view goes first, then the mapping, then the file.
void tablebase_system_close(tablebase_system_file *f) {
    UnmapViewOfFile(f->data);
    CloseHandle(reinterpret_cast<HANDLE>(f->handle[1]));
    CloseHandle(reinterpret_cast<HANDLE>(f->handle[0]));
}

long tablebase_system_pid() {
    return static_cast<long>(GetCurrentProcessId());
}

bool tablebase_system_process_ended(long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Any other error, such as access denied, counts as still running.
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD status = 0;
    // A process that has exited can still be opened while someone holds a handle to it, so its
    // exit code decides.
    const bool ended = GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

std::string tablebase_system_make_folder(const std::string &prefix) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string folder = prefix;
        // The size less one leaves out the terminating null: 36 characters to draw from.
        for (int i = 0; i < 6; i++) folder += LETTERS[random() % (sizeof LETTERS - 1)];
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        // Only a name already taken is worth another draw; a missing parent folder, say, would
        // fail each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return "";
}

bool tablebase_system_link(const std::string &target, const std::string &entry) {
    if (CreateHardLinkA(entry.c_str(), target.c_str(), nullptr)) return true;
    // TRUE makes the copy fail when entry exists, as the hard link does, so neither way overwrites
    // a file.
    return CopyFileA(target.c_str(), entry.c_str(), TRUE) != 0;
}

int tablebase_system_silence_stderr() {
    // Text buffered before the silence still goes to the real standard error.
    std::fflush(stderr);
    const int saved = _dup(2);
    if (saved < 0) return -1;
    const int null_device = _open("NUL", _O_WRONLY);
    if (null_device < 0) {
        _close(saved);
        return -1;
    }
    _dup2(null_device, 2);
    _close(null_device);
    return saved;
}

void tablebase_system_restore_stderr(int saved) {
    if (saved < 0) return;
    // Flushed before the switch back, so that text buffered during the silence goes to the null
    // device.
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
}

#else

const char *tablebase_system_open(const std::string &file, size_t min_size, tablebase_system_file *f) {
    // Without blocking, so that a FIFO or a device named like a table answers at once.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "it cannot be opened";
    struct stat status;
    const char *fault = nullptr;
    // Asking the descriptor, not the path, judges the very file that is mapped below. A folder
    // opens read-only too and is refused here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        fault = "it is not a regular file";
    } else if (static_cast<unsigned long long>(status.st_size) < min_size) {
        fault = "it is too short to be a table file";
    } else if (static_cast<unsigned long long>(status.st_size) > SIZE_MAX) {
        fault = "it cannot be read"; // beyond the i386 programs' address space
    } else {
        // The bound above keeps this cast exact: with a 32-bit size_t, 4294967396 bytes would
        // become 100.
        const size_t size = static_cast<size_t>(status.st_size);
        void *data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            fault = "it cannot be read";
        } else {
            *f = {static_cast<const uint8_t *>(data), size, {fd, 0}};
            return nullptr;
        }
    }
    close(fd);
    return fault;
}

void tablebase_system_close(tablebase_system_file *f) {
    munmap(const_cast<uint8_t *>(f->data), f->size);
    close(static_cast<int>(f->handle[0]));
}

long tablebase_system_pid() {
    return static_cast<long>(getpid());
}

bool tablebase_system_process_ended(long pid) {
    // Signal 0 sends nothing and only checks the target. A process of another user fails with
    // EPERM, not ESRCH, and so counts as running.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string tablebase_system_make_folder(const std::string &prefix) {
    std::string pattern = prefix + "XXXXXX";
    // mkdtemp writes the ending over the six X's in place, so pattern then holds the new folder's
    // path.
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

bool tablebase_system_link(const std::string &target, const std::string &entry) {
    std::error_code error;
    // The link is made even when target does not exist, and a relative target is resolved from
    // entry's folder. An entry already there is an error, reported through the code instead of an
    // exception.
    std::filesystem::create_symlink(target, entry, error);
    return !error;
}

int tablebase_system_silence_stderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    if (saved < 0) return -1;
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device < 0) {
        close(saved);
        return -1;
    }
    // With only descriptors 0 to 2 open, saved is 3 and null_device 4; after this call 2 also
    // refers to the null device, so 4 can be closed.
    dup2(null_device, STDERR_FILENO);
    close(null_device);
    return saved;
}

void tablebase_system_restore_stderr(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

#endif
