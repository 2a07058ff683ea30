// The rules every tool shares: help and usage errors, numbers, positions, the FEN check in front
// of the board's fatal reader, and the tools' one call into the engine's start-up sequence.
#include "tool_args.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/attack.h"
#include "board/fen.h"
#include "board/lines.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "uci/command.h"
#include "uci/option.h"

namespace {

// Both pointers are kept, not copied, so the texts handed to tool_begin must live until the
// program ends. The values here serve messages printed before that call.
const char *program_name = "vexa-tool";
const char *program_usage = "";

// Refuses an empty text as well, so callers need no test of their own for a missing number.
bool all_digits(const std::string &text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The tool's engine.
engine tool_program_engine;

// A line handed to an engine as the command loop would hand it (writable: handlers cut it).
void engine_command(engine &e, const std::string &text) {
    // The copy with its own closing zero gives the handler a buffer it may cut up, while the
    // caller's string stays whole.
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    command_execute(e, line.data());
}

std::string setoption_line(const tool_option &o) {
    return "setoption name " + o.name + " value " + o.value;
}

} // namespace

// ---- the program, its usage and its messages ----

void tool_begin(const char *name, const char *usage, int argc, char **argv) {
    program_name = name;
    program_usage = usage;
    // All arguments are scanned before a tool reads its own, so a help flag wins even where
    // another option would take it as its value, as in "-o --help".
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(program_usage, stdout);
            std::exit(0);
        }
    }
}

void tool_usage_error(const std::string &reason) {
    std::fprintf(stderr, "%s: %s\n%s", program_name, reason.c_str(), program_usage);
    std::exit(2);
}

void tool_fail(const std::string &message) {
    tool_note(message);
    std::exit(1);
}

void tool_note(const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
}

std::string tool_quoted(const std::string &text) {
    constexpr size_t LIMIT = 100; // room for any FEN
    return "\"" + (text.size() > LIMIT ? text.substr(0, LIMIT) + "..." : text) + "\"";
}

// ---- numbers ----

bool tool_parse_number(const char *text, uint64_t min, uint64_t max, uint64_t *value) {
    // The digit test comes first and refuses "+5", "-5" and " 5".
    if (text == nullptr || !all_digits(text)) return false;
    const char *end = text + std::strlen(text);
    uint64_t n = 0;
    auto [stop, fault] = std::from_chars(text, end, n);
    // A number too large for 64 bits comes back as a range fault and is refused rather than
    // wrapped. *value is written only on success, so a caller's default survives a refusal.
    if (fault != std::errc() || stop != end || n < min || n > max) return false;
    *value = n;
    return true;
}

uint64_t tool_number(const char *option, const char *text, uint64_t min, uint64_t max) {
    uint64_t value = 0;
    if (!tool_parse_number(text, min, max, &value))
        tool_usage_error(std::string(option) + " takes a number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not " + tool_quoted(text));
    return value;
}

// Leaves *i on the value itself, so the i++ of the caller's argument loop then steps to the next
// option. The result points into argv.
const char *tool_option_value(int argc, char **argv, int *i) {
    if (*i + 1 >= argc) tool_usage_error(std::string(argv[*i]) + " needs a value");
    return argv[++*i];
}

// ---- positions ----

int tool_fen_move_number(const std::string &fen) {
    size_t field = 0, i = 0;
    // Each round skips one field and the run of blanks after it. In a FEN ending "w - - 0 12",
    // five rounds leave i at the "1" of "12".
    while (i < fen.size() && field < 5) {
        while (i < fen.size() && fen[i] != ' ') i++;
        while (i < fen.size() && fen[i] == ' ') i++;
        field++;
    }
    uint64_t n = 0;
    // With no further blank, find gives npos and substr simply runs to the end of the text. A move
    // number of 0 lies below the range and so also reads as 1.
    if (field < 5 || !tool_parse_number(fen.substr(i, fen.find(' ', i) - i).c_str(), 1, 1000000, &n))
        return 1;
    return static_cast<int>(n);
}

bool tool_read_position(const std::vector<std::string> &words, tool_position *out, std::string *error) {
    std::vector<std::string> split;
    for (const std::string &word : words) {
        std::istringstream in(word);
        for (std::string w; in >> w;) split.push_back(w);
    }
    *out = tool_position();
    if (split.empty()) {
        *error = "no position given";
        return false;
    }
    size_t i = 0;
    if (split[0] == "startpos") {
        out->fen = START_FEN;
        i = 1;
        if (i < split.size() && split[i] != "moves") {
            *error = "unexpected " + tool_quoted(split[i]) + " after startpos";
            return false;
        }
    } else {
        // The words are joined again with single blanks, which matters because tool_fen_check
        // expects exactly one blank between fields. A list that begins with "moves" leaves the FEN
        // empty, and tool_set_position then refuses it.
        for (; i < split.size() && split[i] != "moves"; i++)
            out->fen += (out->fen.empty() ? "" : " ") + split[i];
    }
    if (i < split.size()) out->moves.assign(split.begin() + static_cast<long>(i) + 1, split.end());
    return true;
}

tool_move_status tool_coordinate_move(const std::string &text, board *b, move *out) {
    move_list legal;
    collect_legal_moves(&legal, b);
    // The text is compared with what the engine itself writes for each legal move, so castling and
    // promotions need no parsing here and no second definition of the notation.
    for (int i = 0; i < legal.size; i++) {
        char written[8];
        move_write_text(legal.move[i], written, sizeof written);
        if (text == written) {
            *out = legal.move[i];
            return TOOL_MOVE_OK;
        }
    }
    auto square_at = [&text](size_t k) {
        return text[k] >= 'a' && text[k] <= 'h' && text[k + 1] >= '1' && text[k + 1] <= '8';
    };
    // The length is tested first because square_at reads text[k] and text[k + 1] unchecked. From
    // the start position "e2e5" has the form and is illegal, while "Nf3" is unknown.
    bool form = (text.size() == 4 || (text.size() == 5 && std::strchr("nbrq", text[4]) != nullptr)) &&
                square_at(0) && square_at(2);
    return form ? TOOL_MOVE_ILLEGAL : TOOL_MOVE_UNKNOWN;
}

// Four to six fields, the fifth and sixth (the clocks) numbers, and a text the board reads.
static bool fen_acceptable(const std::string &fen, bool chess960) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 4 || fields.size() > 6) return false;
    // tool_fen_check stops reading at the en-passant field, so the clocks have to be checked here.
    for (size_t f = 4; f < fields.size(); f++)
        if (!all_digits(fields[f])) return false;
    return tool_fen_check(fen.c_str(), chess960);
}

bool tool_set_position(const tool_position &p, board *b, tool_refusal *refusal, tool_move_reader read) {
    // This must come before board_from_fen, which ends the program on a text it cannot accept.
    if (!fen_acceptable(p.fen, p.chess960)) {
        *refusal = {"bad FEN " + tool_quoted(p.fen), -1, p.fen};
        return false;
    }
    board_from_fen(b, p.fen.c_str(), p.chess960);
    // Each move is read in the position the earlier ones have reached, so reading and playing must
    // alternate. The undo record is dropped because no move is taken back here.
    for (size_t i = 0; i < p.moves.size(); i++) {
        move m = MOVE_NONE;
        tool_move_status status = read(p.moves[i], b, &m);
        if (status != TOOL_MOVE_OK) {
            const char *what = status == TOOL_MOVE_ILLEGAL     ? "illegal move "
                               : status == TOOL_MOVE_AMBIGUOUS ? "ambiguous move "
                                                               : "unknown move ";
            *refusal = {what + tool_quoted(p.moves[i]) + " (move " + std::to_string(i + 1) + " of the list)",
                        static_cast<int>(i), p.moves[i]};
            return false;
        }
        undo_info undo;
        board_play_move(b, m, &undo);
    }
    return true;
}

bool tool_fen_check(const char *text, bool chess960) {
    board b;
    board_reset(&b);
    int p = 0;
    for (int rank = 7; rank >= 0; rank--) {
        int file = 0;
        while (file < 8) {
            char ch = text[p];
            if (ch >= '1' && ch <= '8') {
                file += ch - '0';
                // Catches a digit that runs past the h-file: "p8" would reach 9. A rank with too
                // many letters stops at 8 and fails the test for the slash instead.
                if (file > 8) return false;
            } else {
                int code = piece_from_letter(ch);
                if (code == 0) return false;
                b.cell[square_at(file++, rank)] = code;
            }
            p++;
        }
        if (rank > 0) {
            if (text[p] != '/') return false;
            p++;
        }
    }
    if (text[p] != ' ') return false;
    if (text[p + 1] == 'w')
        b.side_to_move = WHITE;
    else if (text[p + 1] == 'b')
        b.side_to_move = BLACK;
    else
        return false;
    if (text[p + 2] != ' ') return false;
    int q = p + 3;
    if (chess960) {
        q = fen_read_castling_960(&b, text, q);
        if (q < 0) return false;
        q--; // at the blank after the field
    } else if (text[q] == '-') {
        q++;
    } else {
        // Each letter is taken at most once and only in this order: "Kq" passes, but "qK" stops at
        // the "K" and fails the blank test below.
        for (const char *right = "KQkq"; *right; right++)
            if (text[q] == *right) q++;
    }
    if (text[q] != ' ') return false;
    int s = q + 1;
    if (text[s] != '-') {
        if (text[s] < 'a' || text[s] > 'h') return false;
        // The target square lies behind a pawn the other side has just moved two squares, so with
        // White to move it is on rank 6, with Black on rank 3.
        if (text[s + 1] != (b.side_to_move == WHITE ? '6' : '3')) return false;
    }

    // The men: counts per side, then the check on the king of the side not to move. The attack
    // query reads the attacking side's piece list and the line occupancy, so they are built here,
    // the list king first.
    for (int c = WHITE; c <= BLACK; c++) {
        int pieces = 0, kings = 0, pawns = 0;
        for (int i = 0; i < 64; i++) {
            int sq = square_from_64[i];
            int code = b.cell[sq];
            // c + 1 is the side's colour bit in a piece code, 1 or 2, so this skips empty squares
            // and the other side's men.
            if (code == EMPTY || !(code & (c + 1))) continue;
            if (code == pawn_code[c]) {
                if (back_rank[sq]) return false;
                pawns++;
            } else {
                if (code & FLAG_KING) kings++;
                pieces++;
            }
        }
        // Here pieces includes the king and everything else but pawns. A king, eight queens and
        // eight pawns make 17 and are refused. Passing this test also bounds the list filled below
        // to 16 entries and guarantees it a king.
        if (kings != 1 || pieces > 16 || pawns > 8 || pieces + pawns > 16) return false;
        int n = 0;
        for (int i = 0; i < 64; i++) {
            int sq = square_from_64[i];
            int code = b.cell[sq];
            if (code != EMPTY && (code & (c + 1)) && code != pawn_code[c]) {
                if (code & FLAG_KING) {
                    // Whatever stands first moves to the end and the king takes its place: rook,
                    // knight, then king becomes king, knight, rook. If the king comes first, the
                    // slot is copied onto itself and then overwritten.
                    b.piece_list[c][n++] = b.piece_list[c][0];
                    b.piece_list[c][0] = sq;
                } else {
                    b.piece_list[c][n++] = sq;
                }
            }
        }
        b.piece_list[c][n] = 0;
    }
    // Works from the finished cells, so it has to follow the placing of the men and precede the
    // attack query.
    board_lines_rebuild(&b);
    int mover = b.side_to_move;
    // Slot 0 of the other side's list is its king. If the side to move already attacks it, the
    // position could not have arisen from a legal move.
    return !square_attacked_by(&b, b.piece_list[mover ^ 1][0], mover);
}

// ---- the engine's set-up ----

engine &tool_engine() {
    return tool_program_engine;
}

void tool_engine_start(tool_engine_need need, const std::vector<tool_option> &options) {
    engine_startup(tool_program_engine);
    // A tool that needs only the board ends here, and any options passed with that need are
    // ignored.
    if (need == TOOL_ENGINE_BOARD) return;
    // As setoption sets them, without the table and the threads of a search.
    for (const tool_option &o : options) engine_command(tool_program_engine, setoption_line(o));
}

engine &tool_engine_make(const std::vector<tool_option> &options) {
    engine &e = *new engine();
    engine_startup(e);
    // Applied after the start-up, so that they replace the defaults instead of being overwritten
    // by them.
    for (const tool_option &o : options) engine_command(e, setoption_line(o));
    return e;
}

// vexa-annotate asks this while reading its arguments, before tool_engine_start, so the lookup
// must not come to depend on a started engine.
bool tool_engine_has_option(const std::string &name) {
    return option_find(name.c_str()) != nullptr;
}

tool_option tool_engine_option_value(int argc, char **argv, int *i) {
    const std::string text = tool_option_value(argc, argv, i);
    // Only the first "=" divides the text, so a value may contain more of them: "A=b=c" gives the
    // name "A" and the value "b=c". "A=" gives an empty value.
    const size_t eq = text.find('=');
    if (eq == std::string::npos) tool_usage_error("--option takes NAME=VALUE, not " + tool_quoted(text));
    if (!tool_engine_has_option(text.substr(0, eq)))
        tool_usage_error("no engine option " + tool_quoted(text.substr(0, eq)));
    return {text.substr(0, eq), text.substr(eq + 1)};
}
