// vexa-book: builds opening books from game records and shows what a book holds.
//   vexa-book make GAMES.pgn... -o BOOK.bin [--max-ply N] [--min-games N] [--castle-as-rook]
//   vexa-book show BOOK.bin POSITION [--moves "e2e4 e7e5 ..."]
//   vexa-book generate COUNT -o GAMES.pgn [--seed N]   (random legal games, for benchmarks)
// POSITION is "startpos" or a FEN (one argument or its fields as several), either one optionally
// followed by "moves" and moves; the moves of show (also after --moves) may be in coordinate or in
// algebraic notation. --max-ply is 0 to 4294967295 (default 20), --min-games 1 to 4294967295
// (default 1), COUNT 1 to 4294967295, --seed 0 to 18446744073709551615 (default 1).
// Exit status: 0 done, 1 a refused position or a file that cannot be read or written (the message
// names it), 2 a usage error.
// Books use the engine's own position keys and 16-byte entry format, so "BookFile" can name them.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/rules.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "book/book_file.h"
#include "book/book_table.h"
#include "book/pgn.h"
#include "book/san.h"
#include "tool_args.h"
#include "uci/book.h"

namespace {

// Counted in half-moves: 20 covers the first ten moves of each side in a game that starts with
// White to move.
constexpr int DEFAULT_MAX_PLY = 20;
constexpr uint64_t PROGRESS_EVERY = 10000; // games between progress lines
constexpr size_t INPUT_BUFFER = 1 << 20;

// Boards are large (their key history); one of each, reused.
board start_board, game_board;

const char USAGE[] = "usage: vexa-book make GAMES.pgn... -o BOOK.bin [--max-ply N] [--min-games N] "
                     "[--castle-as-rook]\n"
                     "       vexa-book show BOOK.bin POSITION [--moves \"e2e4 e7e5 ...\"]\n"
                     "       vexa-book generate COUNT -o GAMES.pgn [--seed N]\n"
                     "  POSITION  startpos [moves M...] | FEN [moves M...]   (FEN quoted or in words)\n";

// Bounds --max-ply, --min-games and COUNT. Because --min-games cannot exceed it, the cast to
// uint32_t in run_make loses nothing.
constexpr uint64_t COUNT_MAX = UINT32_MAX;

// Must run before a board is set up or a move generated. The start position is parsed once here;
// play_game and run_generate then copy start_board for each game instead of reading the FEN again.
void tables_init() {
    tool_engine_start(TOOL_ENGINE_BOARD);
    board_from_fen(&start_board, START_FEN);
}

// ---- make ----

struct make_options {
    std::vector<std::string> inputs;
    std::string output;
    // Limits what is recorded, not what is read: play_game still plays and checks the moves beyond
    // it. With 0 nothing is recorded, but a bad game is still reported.
    uint64_t max_ply = DEFAULT_MAX_PLY;
    uint64_t min_games = 1;
    bool castle_as_rook = false;
};

// Moves of the games that have no book form (under-promotions), left out.
uint64_t moves_left_out = 0;

// One recorded move, held back until its whole game has proved playable. The key is that of the
// position before the move, and the side is the one that made it, which move_weight needs to turn
// the game's result into a weight.
struct played_move {
    uint64_t key;
    uint16_t raw_move;
    int side;
};

// The move number and dots that precede a move in a record ("12." or "12...").
std::string move_label(int first_number, int first_side, size_t ply) {
    // Counts half-moves from White's turn of the first numbered move. With first_number 12 and
    // first_side 1, ply 0 gives half 1 and "12...", and ply 1 gives half 2 and "13.".
    uint64_t half = static_cast<uint64_t>(first_side) + ply;
    uint64_t number = static_cast<uint64_t>(first_number) + half / 2;
    return std::to_string(number) + (half % 2 ? "..." : ".");
}

// Plays the game's main line; its first `max_ply` moves go to *moves. False with the reason when a
// move cannot be read or played.
bool play_game(const pgn_game &g, const make_options &o, std::vector<played_move> *moves,
               std::string *error) {
    // The caller passes the same vector for every game, so the last game's moves have to go first.
    // After a false return it may hold the moves before the bad one, and run_make ignores them.
    moves->clear();
    if (!g.error.empty()) {
        *error = g.error;
        return false;
    }
    board *b = &game_board;
    int first_number = 1;
    // A FEN counts even when the setup field is empty; just the explicit value "0" makes the game
    // begin from the normal start position.
    if (!g.fen.empty() && g.setup != "0") {
        if (!tool_fen_check(g.fen.c_str())) {
            *error = "bad FEN " + tool_quoted(g.fen);
            return false;
        }
        board_from_fen(b, g.fen.c_str());
        first_number = tool_fen_move_number(g.fen);
    } else {
        board_copy(b, &start_board);
    }
    // Taken before the loop because side_to_move changes with each move played, while move_label
    // needs the side that began the game.
    int first_side = b->side_to_move;
    // Runs through the whole game even past max_ply, so an unreadable move near the end rejects
    // the game and its opening moves too.
    for (size_t ply = 0; ply < g.moves.size(); ply++) {
        // Out of check only the moves that fit the text are tested for legality.
        move_list moves_here;
        checkers in_check;
        find_king_checkers(&in_check, b);
        if (in_check.count)
            collect_legal_evasions(&moves_here, b, &in_check);
        else
            collect_moves(&moves_here, b);
        move m = MOVE_NONE;
        // The last argument asks for the legality test when the list came from collect_moves. In
        // check the list already holds legal evasions, so the test is not requested.
        san_status status = san_read_move(g.moves[ply].c_str(), b, &moves_here, &m, in_check.count == 0);
        if (status != SAN_OK) {
            const char *what = status == SAN_ILLEGAL     ? "illegal move"
                               : status == SAN_AMBIGUOUS ? "ambiguous move"
                                                         : "unknown move";
            *error = std::string(what) + " " +
                     tool_quoted(move_label(first_number, first_side, ply) + g.moves[ply]);
            return false;
        }
        // Key, side and raw move must be taken before board_play_move changes the board. As ply
        // starts at 0, a max_ply of 20 records plies 0 to 19.
        if (ply < o.max_ply)
            moves->push_back({b->position_key, book_raw_move(m, o.castle_as_rook), b->side_to_move});
        // Required by board_play_move but never used: moves are not taken back, and the next game
        // sets the board up afresh.
        undo_info undo;
        board_play_move(b, m, &undo);
    }
    return true;
}

// Scores the result from the mover's side: after "1-0" White's moves earn BOOK_WEIGHT_WIN and
// Black's BOOK_WEIGHT_LOSS. The text must match exactly.
uint32_t move_weight(const std::string &result, int side) {
    if (result == "1/2-1/2") return BOOK_WEIGHT_DRAW;
    if (result == "1-0") return side == WHITE ? BOOK_WEIGHT_WIN : BOOK_WEIGHT_LOSS;
    if (result == "0-1") return side == BLACK ? BOOK_WEIGHT_WIN : BOOK_WEIGHT_LOSS;
    return 0; // unfinished or unknown: the moves count as played, but earn nothing
}

// Reads the games one at a time, adds the moves of each playable one to a table shared by all
// inputs, and writes the book after the last input. A move met in several files therefore gathers
// its counts and weights in one place, and --min-games applies to the combined count.
int run_make(int argc, char **argv) {
    make_options o;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-o" || arg == "--output") {
            o.output = tool_option_value(argc, argv, &i);
        } else if (arg == "--max-ply") {
            o.max_ply = tool_number("--max-ply", tool_option_value(argc, argv, &i), 0, COUNT_MAX);
        } else if (arg == "--min-games") {
            o.min_games = tool_number("--min-games", tool_option_value(argc, argv, &i), 1, COUNT_MAX);
        } else if (arg == "--castle-as-rook") {
            o.castle_as_rook = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1, so it passes this test and is taken as a file name.
            tool_usage_error("unknown option " + tool_quoted(arg));
        } else {
            o.inputs.push_back(arg);
        }
    }
    if (o.inputs.empty()) tool_usage_error("no game file given");
    if (o.output.empty()) tool_usage_error("no book named with -o");

    // Every input must open before any work starts.
    std::vector<FILE *> files;
    for (const std::string &name : o.inputs) {
        FILE *f = std::fopen(name.c_str(), "rb");
        if (!f) tool_fail("cannot open " + name + ": " + std::strerror(errno));
        // Has to come before the first read from the stream. The null pointer lets the library
        // allocate the buffer, one for each input, since the inputs are all open together.
        std::setvbuf(f, nullptr, _IOFBF, INPUT_BUFFER);
        files.push_back(f);
    }

    tables_init();
    book_table table;
    pgn_game game;
    std::vector<played_move> moves;
    uint64_t games = 0, skipped = 0, counted = 0;
    for (size_t n = 0; n < files.size(); n++) {
        pgn_reader reader;
        pgn_reader_init(&reader, files[n]);
        while (pgn_read_game(&reader, &game)) {
            games++;
            std::string error;
            if (play_game(game, o, &moves, &error)) {
                const std::string &result = pgn_result(&game);
                for (const played_move &p : moves) {
                    // A move without a book form is passed over on its own; the game's other
                    // recorded moves still count. Moves beyond max_ply never reach this tally.
                    if (p.raw_move == BOOK_NO_ENTRY) {
                        moves_left_out++;
                        continue;
                    }
                    book_table_add(&table, p.key, p.raw_move, move_weight(result, p.side));
                    counted++;
                }
            } else {
                skipped++;
                // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text,
                // would otherwise compare as negative and be blanked along with the control
                // characters.
                for (char &c : error)
                    if (static_cast<unsigned char>(c) < ' ') c = ' '; // one line per game
                std::fprintf(stderr, "vexa-book: %s: game %d (line %d): %s; game skipped\n",
                             o.inputs[n].c_str(), game.number, game.first_line, error.c_str());
            }
            if (games % PROGRESS_EVERY == 0)
                std::fprintf(stderr,
                             "vexa-book: %" PRIu64 " games read, %" PRIu64 " moves counted, %zu entries\n",
                             games, counted, table.used);
        }
        // A read error can end the loop just as the end of the file does, so the stream's error
        // flag tells them apart. It must be read before fclose, and failing here stops the run
        // before a book is written from partial input.
        bool read_failed = std::ferror(files[n]) != 0;
        std::fclose(files[n]);
        if (read_failed) tool_fail("cannot read " + o.inputs[n]);
    }

    book_write_report report;
    std::vector<book_out_entry> entries =
        book_table_entries(&table, static_cast<uint32_t>(o.min_games), &report);
    // Checked after the table's entries have been filtered by min_games, so raising --min-games
    // can bring a large collection under the limit.
    if (entries.size() > static_cast<size_t>(BOOK_MAX_ENTRIES))
        tool_fail("too many entries for a book (" + std::to_string(entries.size()) +
                  "); use a smaller --max-ply or a larger --min-games");
    std::string error;
    if (!book_write_file(entries, o.output, &error)) tool_fail(error);
    // The summary is one line on stderr built in pieces; the optional parts follow without a line
    // break until the final one.
    std::fprintf(stderr,
                 "vexa-book: %" PRIu64 " games read, %" PRIu64 " skipped, %" PRIu64
                 " moves counted; %zu entries written to %s",
                 games, skipped, counted, report.entries, o.output.c_str());
    if (report.dropped)
        std::fprintf(stderr, ", %zu played fewer than %" PRIu64 " times dropped", report.dropped,
                     o.min_games);
    if (moves_left_out) std::fprintf(stderr, ", %" PRIu64 " under-promotions left out", moves_left_out);
    if (report.scaled)
        std::fprintf(stderr, ", weights scaled down from %" PRIu64 " to 65535", report.max_weight);
    std::fprintf(stderr, "\n");
    return 0;
}

// ---- show ----

// A move given as coordinates ("e2e4", "e7e8q") or in algebraic notation ("e4", "O-O").
tool_move_status book_move(const std::string &text, board *b, move *out) {
    // Coordinates are tried first. Text they do not settle goes to the algebraic reader with a
    // fully legal move list, and if that does not know it either, the coordinate reader's status
    // is the one returned.
    tool_move_status coordinate = tool_coordinate_move(text, b, out);
    if (coordinate == TOOL_MOVE_OK) return coordinate;
    move_list legal;
    collect_legal_moves(&legal, b);
    switch (san_read_move(text.c_str(), b, &legal, out)) {
    case SAN_OK:
        return TOOL_MOVE_OK;
    case SAN_ILLEGAL:
        return TOOL_MOVE_ILLEGAL;
    case SAN_AMBIGUOUS:
        return TOOL_MOVE_AMBIGUOUS;
    default:
        return coordinate;
    }
}

// Shows the book's moves for one position, heaviest first. The words are parsed and the book's
// presence checked before the engine tables are set up, so simple mistakes are reported early; the
// moves themselves are checked later, on the board.
int run_show(int argc, char **argv) {
    if (argc < 3) tool_usage_error("no book given");
    std::string book_name = argv[2];
    std::vector<std::string> words, played;
    bool after_moves = false;
    for (int i = 3; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--moves")
            after_moves = true;
        else
            (after_moves ? played : words).push_back(arg);
    }
    if (words.empty()) tool_usage_error("no position given");
    tool_position position;
    std::string error;
    if (!tool_read_position(words, &position, &error)) tool_fail(error);
    // The moves after --moves (each argument may hold several) follow those of the position.
    for (const std::string &list : played) {
        std::istringstream in(list);
        for (std::string m; in >> m;) position.moves.push_back(m);
    }

    // Opened just to learn whether it can be, while errno still gives the reason; the later test
    // of book.file has no such detail.
    FILE *probe = std::fopen(book_name.c_str(), "rb");
    if (!probe) tool_fail("cannot open " + book_name + ": " + std::strerror(errno));
    std::fclose(probe);
    tables_init();
    tool_refusal refusal;
    // Passing book_move as the move reader is what lets the position's moves be algebraic as well
    // as coordinate.
    if (!tool_set_position(position, &game_board, &refusal, book_move)) tool_fail(refusal.message);

    // The engine's own reader finds the entries, so a book that it cannot search shows nothing.
    book_state book;
    book_open(book, book_name.c_str());
    if (!book.file) tool_fail("cannot open " + book_name);
    std::vector<book_entry> found;
    uint64_t key = game_board.position_key;
    if (book.entry_count > 0) {
        // Relies on entries with equal keys standing next to each other: the scan starts at the
        // first and stops at the first different key. If the entry there already has another key,
        // found stays empty.
        for (int i = book_find_first(book, key); i < book.entry_count; i++) {
            book_entry e;
            read_entry(book, &e, i);
            if (e.key != key) break;
            found.push_back(e);
        }
    }
    book_close(book);
    if (found.empty()) {
        tool_note("no entries for this position");
        return 0;
    }
    // The stable sort keeps entries of equal weight in the order the book holds them.
    std::stable_sort(found.begin(), found.end(),
                     [](const book_entry &a, const book_entry &b) { return a.weight > b.weight; });
    uint64_t total = 0;
    for (const book_entry &e : found) total += e.weight;
    for (const book_entry &e : found) {
        // Entries may all weigh 0, for example when built from unfinished games, and the test then
        // avoids dividing by zero. Weights 6 and 2 print as 75.0% and 25.0%.
        double share = total ? 100.0 * e.weight / static_cast<double>(total) : 0.0;
        std::printf("%s %u %.1f%%\n", book_raw_move_text(e.raw_move, &game_board).c_str(), e.weight, share);
    }
    return 0;
}

// ---- generate ----

uint64_t random_state;

// Each call advances the shared random_state, so the games depend on the order and number of
// calls. Adding or moving a call changes the output for a given seed.
uint64_t random_next() { // xorshift64*
    random_state ^= random_state >> 12;
    random_state ^= random_state << 25;
    random_state ^= random_state >> 27;
    return random_state * 0x2545F4914F6CDD1Dull;
}

// Writes count games of random legal moves as PGN, one game at a time, so memory use does not grow
// with count. The same seed and count repeat the same games.
int run_generate(int argc, char **argv) {
    uint64_t count = 0, seed = 1;
    std::string output;
    bool have_count = false;
    for (int i = 2; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-o") {
            output = tool_option_value(argc, argv, &i);
        } else if (arg == "--seed") {
            // The full 64-bit range is accepted, unlike the other numbers, which stop at
            // COUNT_MAX.
            seed = tool_number("--seed", tool_option_value(argc, argv, &i), 0, UINT64_MAX);
        } else if (!have_count && (arg.empty() || arg[0] != '-')) {
            count = tool_number("COUNT", argv[i], 1, COUNT_MAX);
            have_count = true;
        } else {
            tool_usage_error("unexpected argument " + tool_quoted(arg));
        }
    }
    if (!have_count) tool_usage_error("no game count given");
    if (output.empty()) tool_usage_error("no game file named with -o");
    // Mode "wb" empties an existing file at once, before the first game is made.
    FILE *out = std::fopen(output.c_str(), "wb");
    if (!out) tool_fail("cannot create " + output + ": " + std::strerror(errno));
    tables_init();
    // Multiplying by an odd number and adding 1 are both reversible modulo 2^64, so different
    // seeds give different starting states. Seed 0 gives 1.
    random_state = seed * 0x9E3779B97F4A7C15ull + 1;

    std::string text, line;
    for (uint64_t n = 1; n <= count; n++) {
        board *b = &game_board;
        board_copy(b, &start_board);
        // The remainder is 0 to 40, so a game is planned for 40 to 80 plies; mate or stalemate can
        // end it sooner.
        int plies = 40 + static_cast<int>(random_next() % 41);
        std::string movetext;
        const char *result = nullptr;
        for (int ply = 0; ply < plies; ply++) {
            move_list legal;
            collect_legal_moves(&legal, b);
            if (legal.size == 0) {
                // No legal move means stalemate if the side to move is not in check, otherwise
                // mate, won by the other side: with White to move it is "0-1".
                result = !side_in_check(b) ? "1/2-1/2" : b->side_to_move == WHITE ? "0-1" : "1-0";
                break;
            }
            move m = legal.move[random_next() % static_cast<uint64_t>(legal.size)];
            char san[SAN_TEXT_SIZE];
            // The text must be written before the move is played, since it is worked out from the
            // position the move starts in and the legal moves there.
            san_write_move(m, b, &legal, san);
            // Games start with White to move, so even plies are White's: ply 0 writes "1. " and
            // ply 2 writes "2. ".
            if (ply % 2 == 0) movetext += std::to_string(ply / 2 + 1) + ". ";
            movetext += san;
            movetext += ' ';
            undo_info undo;
            board_play_move(b, m, &undo);
        }
        // A game stopped by its planned length has no natural result, so one of the three is drawn
        // at random.
        if (!result) {
            static const char *const results[3] = {"1-0", "0-1", "1/2-1/2"};
            result = results[random_next() % 3];
        }
        movetext += result;

        text = "[Event \"Random game " + std::to_string(n) +
               "\"]\n[Site \"?\"]\n[White \"random\"]\n"
               "[Black \"random\"]\n[Result \"" +
               result + "\"]\n\n";
        // Lines of at most 79 characters, broken at spaces.
        size_t start = 0;
        while (start < movetext.size()) {
            size_t end = start + 79;
            if (end >= movetext.size()) {
                end = movetext.size();
            } else {
                // Searches backwards from index start + 79. A space exactly there leaves 79
                // characters on the line, and an earlier one leaves fewer. Numbers, moves and
                // results are all far shorter than a line, so a space beyond start is found.
                end = movetext.rfind(' ', end);
            }
            text.append(movetext, start, end - start);
            text += '\n';
            // Steps over the space that the line break replaced. After the last piece it lies past
            // the end of movetext and the loop stops.
            start = end + 1;
        }
        // The blank line separates the movetext from the next game's tags.
        text += '\n';
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
            std::fclose(out);
            tool_fail("cannot write " + output + ": " + std::strerror(errno));
        }
    }
    // Buffered output may not reach the disk until the close, so a full disk can first show up
    // here.
    if (std::fclose(out) != 0) tool_fail("cannot write " + output + ": " + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-book", USAGE, argc, argv);
    // Depends on tool_usage_error not returning, because argv[1] is read next.
    if (argc < 2) tool_usage_error("no command given");
    std::string command = argv[1];
    if (command == "make") return run_make(argc, argv);
    if (command == "show") return run_show(argc, argv);
    if (command == "generate") return run_generate(argc, argv);
    tool_usage_error("unknown command " + tool_quoted(command));
}
