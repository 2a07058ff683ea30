// Writing the book file whole or not at all: the temporary file and its guard against signals,
// stale temporary files of earlier runs, and books written through symbolic links.
//
// On POSIX systems a writer holds a lock (flock) on its temporary file from its creation until the
// rename, so that a temporary file nobody holds a lock on is one whose writer has ended.
#include "book/book_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int LINKS_MAX = 40; // symbolic links followed before giving up, as the kernel does
constexpr const char TEMP_MARK[] = ".tmp-";
constexpr size_t TEMP_UNIQUE = 6; // the characters mkstemp puts in place of "XXXXXX"

// The temporary book while it is being written, removed if a signal ends the run.
char pending_path[BOOK_TEMP_PATH_MAX];

// The signals whose default action ends the program.
#ifdef _WIN32
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM};
#else
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
#endif
constexpr int ENDING_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

std::string system_text() {
    return std::strerror(errno);
}

void put_big_endian(unsigned char *out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

#ifdef _WIN32

void (*old_handlers[ENDING_COUNT])(int);

extern "C" void remove_pending_and_exit(int signal_number) {
    _unlink(pending_path);
    std::_Exit(128 + signal_number);
}

#else

struct sigaction old_actions[ENDING_COUNT];
bool guarded[ENDING_COUNT];

// Removes the temporary file, then lets the signal end the program as it would have: the handler
// was reset to the default on entry, and the signal raised here arrives when the handler returns.
extern "C" void remove_pending_and_end(int signal_number) {
    int saved = errno;
    unlink(pending_path);
    raise(signal_number);
    errno = saved;
}

// The terminating signals held back (or let through again) around the steps that must not be cut
// in two: the temporary file made and named, and the rename that ends its life.
void hold_signals(bool hold, sigset_t *old) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ENDING_SIGNALS) sigaddset(&set, s);
    if (hold)
        sigprocmask(SIG_BLOCK, &set, old);
    else
        sigprocmask(SIG_SETMASK, old, nullptr);
}

// The name's tail is what mkstemp makes of "XXXXXX".
bool is_temp_name(const std::string &name, const std::string &book_name) {
    std::string prefix = book_name + TEMP_MARK;
    if (name.size() != prefix.size() + TEMP_UNIQUE || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); i++) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// Removes the temporary files of `book` that earlier runs left: regular files of the temporary
// name that no writer holds a lock on. Whatever cannot be looked at is left alone.
void remove_stale_temps(const fs::path &book) {
    fs::path dir = book.parent_path();
    if (dir.empty()) dir = ".";
    std::string book_name = book.filename().string();
    std::error_code failure;
    fs::directory_iterator entries(dir, failure);
    if (failure) return;
    for (; entries != fs::directory_iterator(); entries.increment(failure)) {
        if (failure) return;
        std::string name = entries->path().filename().string();
        if (!is_temp_name(name, book_name)) continue;
        std::string file = entries->path().string();
        int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        // The name must still be the file that was locked when it goes.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(file.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            unlink(file.c_str());
        close(fd);
    }
}

// Makes and locks the temporary file of `book`; its name goes to *temp. A second descriptor of the
// file, returned in *lock_fd, keeps the lock after the stream is closed. Null with errno set when
// it cannot be made.
FILE *open_temp(const std::string &book, std::string *temp, int *lock_fd) {
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string pattern = book + TEMP_MARK + std::string(TEMP_UNIQUE, 'X');
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd < 0) return nullptr;
        *temp = name.data();
        // Between mkstemp and the lock, another run may have taken the file for a stale one and
        // removed it: then the name no longer leads to this file, and another is made.
        struct stat opened, named;
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &opened) != 0 || lstat(name.data(), &named) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            close(fd);
            continue;
        }
        // mkstemp makes the file private; a book gets the usual permissions.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        *lock_fd = dup(fd);
        FILE *out = *lock_fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (out) return out;
        int saved = errno;
        if (*lock_fd >= 0) close(*lock_fd);
        close(fd);
        unlink(name.data());
        errno = saved;
        return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

#endif

} // namespace

void book_temp_guard_begin(const char *temp_path) {
    std::strncpy(pending_path, temp_path, sizeof pending_path - 1);
    pending_path[sizeof pending_path - 1] = '\0';
#ifdef _WIN32
    for (int i = 0; i < ENDING_COUNT; i++) {
        old_handlers[i] = std::signal(ENDING_SIGNALS[i], remove_pending_and_exit);
        // An ignored signal stays ignored.
        if (old_handlers[i] == SIG_IGN) std::signal(ENDING_SIGNALS[i], SIG_IGN);
    }
#else
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_end;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask); // one handler runs at a time
    for (int i = 0; i < ENDING_COUNT; i++) {
        guarded[i] = false;
        if (sigaction(ENDING_SIGNALS[i], nullptr, &old_actions[i]) != 0) continue;
        if (!(old_actions[i].sa_flags & SA_SIGINFO) && old_actions[i].sa_handler == SIG_IGN) continue;
        guarded[i] = sigaction(ENDING_SIGNALS[i], &action, nullptr) == 0;
    }
#endif
}

void book_temp_guard_end() {
#ifdef _WIN32
    for (int i = 0; i < ENDING_COUNT; i++) std::signal(ENDING_SIGNALS[i], old_handlers[i]);
#else
    for (int i = 0; i < ENDING_COUNT; i++)
        if (guarded[i]) sigaction(ENDING_SIGNALS[i], &old_actions[i], nullptr);
#endif
    pending_path[0] = '\0';
}

bool book_link_target(const std::string &path, std::string *target, std::string *error) {
    fs::path p = path;
    for (int links = 0; links <= LINKS_MAX; links++) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(p, failure))) {
            *target = p.string();
            return true;
        }
        fs::path next = fs::read_symlink(p, failure);
        if (failure) {
            *error = "cannot read the link " + p.string() + ": " + failure.message();
            return false;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    *error = "cannot write " + path + ": too many levels of symbolic links";
    return false;
}

bool book_write_file(const std::vector<book_out_entry> &entries, const std::string &path,
                     std::string *error) {
    std::string book;
    if (!book_link_target(path, &book, error)) return false;
    std::string temp = book + TEMP_MARK + "XXXXXX";
    if (temp.size() >= BOOK_TEMP_PATH_MAX) {
        *error = "output name too long";
        return false;
    }
#ifdef _WIN32
    temp = book + TEMP_MARK + std::to_string(_getpid());
    FILE *out = std::fopen(temp.c_str(), "wb");
    if (out) book_temp_guard_begin(temp.c_str());
#else
    remove_stale_temps(book);
    int lock_fd = -1;
    sigset_t old_mask;
    hold_signals(true, &old_mask);
    FILE *out = open_temp(book, &temp, &lock_fd);
    int saved = errno;
    if (out) book_temp_guard_begin(temp.c_str());
    hold_signals(false, &old_mask);
    errno = saved;
#endif
    if (!out) {
        *error = "cannot create " + temp + ": " + system_text();
        return false;
    }

    bool good = true;
    unsigned char record[16];
    for (const book_out_entry &e : entries) {
        put_big_endian(record, e.key, 8);
        put_big_endian(record + 8, e.raw_move, 2);
        put_big_endian(record + 10, e.weight, 2);
        put_big_endian(record + 12, 0, 4); // the two unused fields
        if (std::fwrite(record, 1, sizeof record, out) != sizeof record) {
            good = false;
            break;
        }
    }
    if (good && std::fflush(out) != 0) good = false;
#ifndef _WIN32
    if (good && fsync(fileno(out)) != 0) good = false;
#endif
    if (!good) *error = "cannot write " + temp + ": " + system_text();
    if (std::fclose(out) != 0 && good) {
        good = false;
        *error = "cannot write " + temp + ": " + system_text();
    }
#ifndef _WIN32
    hold_signals(true, &old_mask);
#endif
    if (good) {
        std::error_code failure;
        fs::rename(temp, book, failure);
        if (failure) {
            good = false;
            *error = "cannot rename " + temp + " to " + book + ": " + failure.message();
        }
    }
    if (!good) std::remove(temp.c_str());
    book_temp_guard_end();
#ifndef _WIN32
    close(lock_fd);
    hold_signals(false, &old_mask);
#endif
    return good;
}
