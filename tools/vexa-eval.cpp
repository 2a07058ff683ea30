// vexa-eval: prints the static evaluation of positions term by term.
//
//   vexa-eval [--option "NAME=VALUE"]... POSITION [-- POSITION]...
//
// POSITION is "startpos" or a FEN (one argument or its fields as several), either one optionally
// followed by "moves" and moves in coordinate notation; "--" separates positions. Each option is
// stored as setoption stores it before the evaluation is set up; an unknown name is a usage error.
// Terms are printed from White's point of view, with their opening and endgame values where they
// have both. Each position's report begins with "position <FEN>" (followed by " moves ..." when
// moves were played) and ends with "eval <value>", the value eval_position gives for the side to
// move with the window (-30000, 30000); a blank line separates the reports.
// Exit status: 0 done, 1 a refused position (the message names the text), 2 a usage error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/terms.h"
#include "uci/engine.h"
#include "tool_args.h"

namespace {

const char USAGE[] =
    "usage: vexa-eval [--option \"NAME=VALUE\"]... POSITION [-- POSITION]...\n"
    "  POSITION  startpos [moves M...] | FEN [moves M...]   (FEN quoted or in words)\n"
    "  --option  an engine option, stored as setoption stores it, before the evaluation is set up\n";

// The report of one position, already set up on *b.
void print_position(const tool_position &p, board *b) {
    std::string given = p.fen;
    if (!p.moves.empty()) given += " moves";
    for (const std::string &m : p.moves) given += " " + m;

    // One search thread's caches, as the search would probe them.
    static eval_cache cache = [] {
        eval_cache fresh;
        eval_cache_alloc(&fresh);
        fresh.weights = tool_engine().pool.weights;
        return fresh;
    }();
    static eval_terms_text report;
    eval_terms_write(b, cache, &report);
    std::printf("position %s\n", given.c_str());
    for (int i = 0; i < report.count; i++) std::printf("%s\n", report.line[i]);
}

board work; // large (the key history), so not on the stack

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-eval", USAGE, argc, argv);
    std::vector<tool_option> options;
    std::vector<std::vector<std::string>> groups(1); // the words of each position
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--option") {
            options.push_back(tool_engine_option_value(argc, argv, &i));
        } else if (arg == "--") {
            groups.emplace_back();
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            tool_usage_error("unknown option " + tool_quoted(arg));
        } else {
            groups.back().push_back(arg);
        }
    }
    if (groups.size() == 1 && groups[0].empty()) tool_usage_error("no position given");
    std::vector<tool_position> positions(groups.size());
    for (size_t i = 0; i < groups.size(); i++) {
        if (groups[i].empty()) tool_usage_error("\"--\" without a position on each side");
        std::string error;
        if (!tool_read_position(groups[i], &positions[i], &error)) tool_fail(error);
    }

    tool_engine_start(TOOL_ENGINE_EVALUATION, options);
    // Every position is checked before the first report, so that a refusal leaves no partial output.
    for (const tool_position &p : positions) {
        tool_refusal refusal;
        if (!tool_set_position(p, &work, &refusal)) tool_fail(refusal.message);
    }
    for (size_t i = 0; i < positions.size(); i++) {
        if (i > 0) std::printf("\n");
        std::memset(&work, 0, sizeof work);
        tool_refusal refusal;
        tool_set_position(positions[i], &work, &refusal);
        print_position(positions[i], &work);
    }
    return 0;
}
