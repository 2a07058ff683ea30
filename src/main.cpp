// Program entry: the start-up sequence, then the UCI command loop.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "uci/command.h"

int main() {
    // No library buffers: the input poll looks at the operating system's pipe, so no command
    // bytes may wait in a read-ahead buffer, and every output line must leave at once.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::printf("%s by %s\n", ENGINE_NAME, ENGINE_AUTHORS);
    engine_startup();

    command_loop();
}
