// The sources of command lines: the readiness of standard input, the queue of posted lines (its
// lines, its end, a reader woken by a post from another thread), and the poll that serves waiting
// commands from whichever source is in use.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "search/pool.h"
#include "search/thread.h"
#include "board_setup.h"
#include "uci/command.h"
#include "uci/input.h"

#ifndef _WIN32
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace {

// What command_poll writes when it serves the waiting lines as during a search.
std::string poll_as_during_a_search() {
    search_clear(test_engine().pool);            // no stop request left over from an earlier test
    test_engine().command.search_running = true; // as during a search
    ::testing::internal::CaptureStdout();
    command_poll(&test_engine());
    std::string out = ::testing::internal::GetCapturedStdout();
    test_engine().command.search_running = false;
    return out;
}

#ifndef _WIN32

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
    EXPECT_EQ(poll_as_during_a_search(), "readyok\nreadyok\n");
    EXPECT_FALSE(stdin_has_input());
}

#endif

// Chooses the queue, empty and open, for the life of the object.
class QueueInput {
  public:
    QueueInput() {
        input_queue_reset();
        test_engine().input = &INPUT_QUEUE;
    }
    ~QueueInput() {
        test_engine().input = &INPUT_STANDARD;
        input_queue_reset();
    }
};

TEST(InputTest, QueueLinesAndTheirEnd) {
    QueueInput queue;
    EXPECT_FALSE(test_engine().input->has_line());
    input_queue_post("uci\r\nposition startpos\n\nisready");
    input_queue_post("0123456789");
    char line[6];
    std::vector<std::string> read;
    while (test_engine().input->has_line()) {
        ASSERT_TRUE(test_engine().input->read_line(line, sizeof line));
        read.push_back(line);
    }
    // CR LF ends a line as LF does; a line longer than the buffer comes in pieces.
    EXPECT_EQ(read, (std::vector<std::string>{"uci", "posit", "ion s", "tartp", "os", "", "isrea", "dy",
                                              "01234", "56789"}));
    input_queue_close();
    EXPECT_TRUE(test_engine().input->has_line()); // the end of input counts, so that the reader meets it
    EXPECT_FALSE(test_engine().input->read_line(line, sizeof line));
}

TEST(InputTest, QueueReaderWaitsForAPostFromAnotherThread) {
    QueueInput queue;
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input_queue_post("isready");
    });
    char line[16];
    ASSERT_TRUE(test_engine().input->read_line(line, sizeof line));
    EXPECT_STREQ(line, "isready");
    poster.join();
}

TEST(InputTest, PollServesEveryPostedLine) {
    QueueInput queue;
    input_queue_post("isready\ndebug on\nno command\nisready\n");
    EXPECT_EQ(poll_as_during_a_search(), "readyok\nreadyok\n");
    EXPECT_FALSE(test_engine().input->has_line());
}

} // namespace
