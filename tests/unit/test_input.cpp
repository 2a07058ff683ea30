// Readiness of standard input and the poll that serves waiting commands.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "uci/command.h"
#include "search/thread.h"
#include "uci/input.h"

namespace {

// Puts the read end of a fresh pipe in place of standard input for the life of the object.
class StdinPipe {
  public:
    StdinPipe() {
        static bool unbuffered = false;
        if (!unbuffered) std::setvbuf(stdin, nullptr, _IONBF, 0); // as the engine runs it
        unbuffered = true;
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        saved_ = dup(0);
        dup2(ends[0], 0);
        close(ends[0]);
        write_end_ = ends[1];
    }
    ~StdinPipe() {
        close_writer();
        dup2(saved_, 0);
        close(saved_);
        std::clearerr(stdin);
    }
    void write_text(const char *text) {
        EXPECT_EQ(write(write_end_, text, std::strlen(text)), (ssize_t)std::strlen(text));
    }
    void close_writer() {
        if (write_end_ >= 0) close(write_end_);
        write_end_ = -1;
    }

  private:
    int saved_ = -1, write_end_ = -1;
};

TEST(InputTest, PipeReadiness) {
    StdinPipe input;
    EXPECT_FALSE(stdin_has_input());
    input.write_text("s");
    EXPECT_TRUE(stdin_has_input());
    EXPECT_TRUE(stdin_has_input()); // the test itself consumes nothing
    char byte;
    ASSERT_EQ(read(0, &byte, 1), 1);
    EXPECT_FALSE(stdin_has_input());
    input.close_writer();
    EXPECT_TRUE(stdin_has_input()); // the end of input counts, so that the reader meets it
}

TEST(InputTest, PollServesEveryWaitingLine) {
    StdinPipe input;
    input.write_text("isready\ndebug on\nno command\nisready\n");
    search_clear();                      // no stop request left over from an earlier test
    command_state.search_running = true; // as during a search
    ::testing::internal::CaptureStdout();
    poll_input();
    std::string out = ::testing::internal::GetCapturedStdout();
    command_state.search_running = false;
    EXPECT_EQ(out, "readyok\nreadyok\n");
    EXPECT_FALSE(stdin_has_input());
}

} // namespace
#endif
