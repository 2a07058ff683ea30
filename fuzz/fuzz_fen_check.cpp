// Fuzzes the tools' FEN pre-check against the engine's own FEN reader: on any text, tool_fen_check
// accepts exactly what board_from_fen reads without a fatal error.
#include <string>

#include "board/fen.h"
#include "fuzz_support.h"
#include "tool_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    // Exactly the bytes up to the first NUL, so that a read past the text hits the sanitizer.
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str();
    bool checked = tool_fen_check(text.c_str());
    static board b;
    bool read = true;
    try {
        board_from_fen(&b, text.c_str());
    } catch (const fuzz_exit &) { read = false; }
    if (checked && !read) fuzz_fail("the pre-check accepts a FEN the engine refuses");
    if (!checked && read) fuzz_fail("the pre-check refuses a FEN the engine accepts");
    return 0;
}
