// Fuzzes the reading of a go line and the limits computed from it (without running a search):
// the words are read by the keyword rules, the only fatal end is a keyword without its argument
// (exactly when the last keyword that needs one ends the line), and the limits are sound numbers
// whatever the values: no NaN, the soft budget within the hard one for a clock, the options'
// overrides applied.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "uci/command.h"
#include "uci/go.h"

namespace {

bool needs_argument(const std::string &word) {
    static const char *const KEYWORDS[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                           "movetime", "nodes", "perft", "winc", "wtime"};
    for (const char *keyword : KEYWORDS)
        if (word == keyword) return true;
    return false;
}

// Walks the words as the go line's rules say: true when a keyword that takes an argument has none.
bool argument_missing(const std::string &line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') at++;
        size_t end = at;
        while (end < line.size() && line[end] != ' ') end++;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    for (size_t i = 1; i < words.size(); i++)
        if (needs_argument(words[i]) && ++i == words.size()) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    if (size < 4) return 0;
    // Four bytes for the options and the side to move, the rest is the line after "go ".
    const limits_options options{static_cast<int8_t>(data[0]) % 24, static_cast<int8_t>(data[1]) * 29,
                                 (data[2] & 1) != 0};
    const int side = data[3] & 1;
    std::string text = "go " + fuzz_line(data + 4, size - 4, COMMAND_LINE_SIZE - 1 - 3);
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');

    limits_request params;
    try {
        params = go_read_words(line.data());
    } catch (const fuzz_exit &end) {
        fuzz_require(end.status == 1 && end.message == "parse_go(): missing argument\n", "go fatal message");
        fuzz_require(argument_missing(text), "missing argument only when a keyword ends the line");
        return 0;
    }
    fuzz_require(!argument_missing(text), "a keyword at the end of the line is fatal");

    const search_limits limits = limits_compute(params, side, options);
    fuzz_require(limits.infinite == (params.infinite || params.ponder), "infinite from infinite or ponder");
    if (options.fixed_depth > 0)
        fuzz_require(limits.has_depth_limit && limits.max_depth == options.fixed_depth, "Search Depth wins");
    else if (params.depth >= 0)
        fuzz_require(limits.has_depth_limit && limits.max_depth == params.depth, "depth limit");
    else if (params.mate >= 0)
        fuzz_require(limits.has_depth_limit && limits.max_depth >= -1, "mate limit");
    else
        fuzz_require(!limits.has_depth_limit, "no depth limit");
    if (limits.has_time_limit) {
        fuzz_require(std::isfinite(limits.soft_time) && std::isfinite(limits.hard_time), "finite budgets");
        fuzz_require(limits.hard_time >= 0.0 && limits.soft_time >= 0.0, "budgets not negative");
        const bool by_movetime = options.fixed_time > 0 || params.movetime >= 0.0;
        if (by_movetime)
            fuzz_require(limits.soft_time == 5.0 * limits.hard_time, "movetime budgets");
        else
            fuzz_require(limits.soft_time <= limits.hard_time, "soft budget within the hard one");
    } else {
        fuzz_require(options.fixed_time <= 0 && params.movetime < 0.0, "movetime sets a time limit");
        fuzz_require((side == BLACK ? params.btime : params.wtime) < 0.0, "own clock sets a time limit");
    }
    return 0;
}
