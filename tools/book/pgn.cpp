// PGN reader: a character stream cut into games. A game is its tag pairs and its movetext up to
// the result that ends it (or up to the next tag pair or the end of the stream when that result
// is missing). Comments ("{...}", ";..." to the end of the line), variations in parentheses (to
// any depth), numeric annotations ("$n"), move numbers and "..." are dropped from the moves; a
// reader that keeps the text keeps all of them but the main line's move numbers, in the notes.
// Whatever the input, the reader's memory and counters stay within the limits of pgn.h.
#include "book/pgn.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr size_t QUOTE_MAX = 24;         // characters of offending text quoted in an error
constexpr size_t TOKEN_MAX = 64;         // characters kept of a token: no move is longer
constexpr int COUNT_MAX = PGN_COUNT_MAX; // line, column and game counters saturate here
constexpr size_t TAG_NAME_MAX = 64;      // characters kept of a tag name: no kept tag's is longer
// More plies than any legal game can have (the fifty-move rule ends one within about 6000), so a
// stream of text that never ends a game cannot fill the memory.
constexpr size_t GAME_PLIES_MAX = 20000;

// The counters describe the character read last from the stream; one given back and read again
// is already counted.
int next_char(pgn_reader *r) {
    if (r->pushed >= 0) {
        int c = r->pushed;
        r->pushed = -1;
        return c;
    }
    int c = getc(r->file);
    if (c == '\n') {
        if (r->line < COUNT_MAX) r->line++;
        r->column = 0;
    } else if (c != EOF && r->column < COUNT_MAX) {
        r->column++;
    }
    return c;
}

void give_back(pgn_reader *r, int c) {
    if (c != EOF) r->pushed = c;
}

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Ends a token: white space, or a character that starts or ends something else.
// (A NUL byte is no delimiter: strchr would find the string's own terminator.)
bool ends_token(int c) {
    return c == EOF || is_space(c) || (c != '\0' && std::strchr("{}();[]", c) != nullptr);
}

void skip_line(pgn_reader *r) {
    int c;
    do c = next_char(r);
    while (c != '\n' && c != EOF);
}

void note_error(pgn_game *g, const char *what, const std::string &text) {
    if (!g->error.empty()) return;
    g->error = what;
    g->error += " \"";
    g->error += text.size() > QUOTE_MAX ? text.substr(0, QUOTE_MAX) + "..." : text;
    g->error += '"';
}

bool is_result(const std::string &t) {
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

// The start of a tag pair as an error quotes it: no more than the quote shows.
void add_seen(std::string *seen, int c) {
    if (seen->size() <= QUOTE_MAX) *seen += static_cast<char>(c);
}

// Adds a piece of a game's text to its last note: blank-separated, except after "(" and before
// ")". A game whose kept text grows beyond PGN_KEPT_TEXT_MAX is faulty.
void keep_piece(pgn_reader *r, pgn_game *g, const std::string &piece) {
    if (!r->keep_text || g->notes.empty()) return;
    if (r->kept_size + piece.size() + 1 > PGN_KEPT_TEXT_MAX) {
        note_error(g, "game text too long at", piece);
        return;
    }
    r->kept_size += piece.size() + 1;
    std::string &note = g->notes.back();
    if (!note.empty() && note.back() != '(' && piece != ")") note += ' ';
    note += piece;
}

// The kept tag's value named `name`, or null for a tag the tool does not use.
std::string *kept_value(pgn_game *g, const std::string &name) {
    if (name == "FEN") return &g->fen;
    if (name == "SetUp") return &g->setup;
    if (name == "Result") return &g->result_tag;
    return nullptr;
}

// After the opening "[": NAME "VALUE" ]. A broken pair is reported and skipped to the end of its
// line. Only the values of the kept tags are stored, each up to PGN_TAG_VALUE_MAX characters; the
// stored text of a pair never grows beyond those limits, however long its line.
void read_tag(pgn_reader *r, pgn_game *g) {
    std::string seen = "[", name, value;
    int c = next_char(r);
    while (c == ' ' || c == '\t') add_seen(&seen, c), c = next_char(r);
    bool long_name = false;
    while (c != EOF && (std::isalnum(c) || c == '_')) {
        if (name.size() < TAG_NAME_MAX)
            name += static_cast<char>(c);
        else
            long_name = true;
        add_seen(&seen, c);
        c = next_char(r);
    }
    while (c == ' ' || c == '\t') add_seen(&seen, c), c = next_char(r);
    bool good = !name.empty() && c == '"';
    std::string *kept = long_name ? nullptr : kept_value(g, name);
    const bool capture = kept != nullptr || r->keep_text;
    bool too_long = false;
    if (good) {
        add_seen(&seen, '"');
        for (;;) {
            c = next_char(r);
            if (c == EOF || c == '\n') {
                good = false;
                break;
            }
            if (c == '"') break;
            if (c == '\\') {
                int escaped = next_char(r);
                if (escaped == '"' || escaped == '\\') {
                    c = escaped;
                } else {
                    give_back(r, escaped);
                }
            }
            if (capture && value.size() < PGN_TAG_VALUE_MAX)
                value += static_cast<char>(c);
            else if (capture)
                too_long = true;
            add_seen(&seen, c);
        }
    }
    if (good) {
        add_seen(&seen, '"');
        c = next_char(r);
        while (c == ' ' || c == '\t') c = next_char(r);
        good = c == ']';
    }
    if (!good) {
        if (c != EOF && c != '\n') {
            add_seen(&seen, c);
            skip_line(r);
        }
        note_error(g, "bad tag pair", seen);
        return;
    }
    if (too_long) {
        note_error(g, "tag value too long in", seen);
        return;
    }
    if (r->keep_text) {
        if (long_name) {
            note_error(g, "tag name too long in", seen);
            return;
        }
        if (r->kept_size + name.size() + value.size() > PGN_KEPT_TEXT_MAX) {
            note_error(g, "game text too long at", seen);
            return;
        }
        r->kept_size += name.size() + value.size();
        g->tags.push_back({name, value});
    }
    if (kept) *kept = value;
}

} // namespace

void pgn_reader_init(pgn_reader *r, FILE *file, bool keep_text) {
    r->file = file;
    r->keep_text = keep_text;
    r->kept_size = 0;
    r->line = 1;
    r->pushed = -1;
    r->column = 0;
    r->games = 0;
    // A byte-order mark, as some editors write at the start of a file.
    int c = getc(file);
    if (c == 0xEF) {
        if ((c = getc(file)) == 0xBB) {
            if ((c = getc(file)) != 0xBF) ungetc(c, file);
        } else {
            ungetc(c, file);
        }
    } else if (c != EOF) {
        ungetc(c, file);
    }
}

const std::string &pgn_result(const pgn_game *g) {
    static const std::string unknown = "*";
    if (!g->termination.empty()) return g->termination;
    if (is_result(g->result_tag)) return g->result_tag;
    return unknown;
}

bool pgn_read_game(pgn_reader *r, pgn_game *g) {
    g->number = r->games < COUNT_MAX ? r->games + 1 : COUNT_MAX;
    g->first_line = r->line;
    g->fen.clear();
    g->setup.clear();
    g->result_tag.clear();
    g->termination.clear();
    g->moves.clear();
    g->error.clear();
    g->tags.clear();
    g->notes.clear();
    if (r->keep_text) g->notes.emplace_back();
    r->kept_size = 0;

    bool started = false, in_movetext = false;
    int depth = 0; // variation nesting
    std::string token;
    for (;;) {
        int c = next_char(r);
        if (c == EOF) break;
        if (is_space(c)) continue;
        if (c == '%' && r->column == 1) { // an escape line: a '%' in the first column
            skip_line(r);
            continue;
        }
        // Comments belong to no part of the game: one before the tags or between games neither
        // starts a game nor ends the tags.
        // A kept comment is kept whole, up to the game's limit.
        const bool keep_comment = r->keep_text && started;
        if (c == '{') {
            int line = r->line;
            std::string comment = "{";
            do {
                c = next_char(r);
                if ((comment.size() <= QUOTE_MAX || (keep_comment && comment.size() <= PGN_KEPT_TEXT_MAX)) &&
                    c != EOF)
                    comment += static_cast<char>(c);
            } while (c != '}' && c != EOF);
            if (c == EOF) {
                if (!started) g->first_line = line;
                started = true;
                note_error(g, "unclosed comment", comment);
                break;
            }
            if (keep_comment) keep_piece(r, g, comment);
            continue;
        }
        if (c == ';') {
            // Kept as a comment in braces (a brace in it would end that one early).
            std::string comment = "{";
            for (c = next_char(r); c != '\n' && c != EOF; c = next_char(r))
                if (c != '}' && c != '\r' && comment.size() <= PGN_KEPT_TEXT_MAX)
                    comment += static_cast<char>(c);
            if (keep_comment) keep_piece(r, g, comment + "}");
            continue;
        }
        if (!started) {
            started = true;
            g->first_line = r->line;
        }
        if (c == '[') {
            if (in_movetext) { // the movetext ended without a result: the next game starts here
                give_back(r, c);
                break;
            }
            read_tag(r, g);
            continue;
        }
        in_movetext = true;
        if (c == '(') {
            if (depth < PGN_DEPTH_MAX)
                depth++;
            else
                note_error(g, "variations nested too deeply at", "(");
            keep_piece(r, g, "(");
            continue;
        }
        if (c == ')') {
            if (depth == 0)
                note_error(g, "unmatched", ")");
            else
                depth--;
            keep_piece(r, g, ")");
            continue;
        }
        if (c == '}' || c == ']') {
            note_error(g, "unexpected", std::string(1, static_cast<char>(c)));
            continue;
        }

        token.clear();
        while (!ends_token(c)) {
            if (token.size() < TOKEN_MAX) token += static_cast<char>(c);
            c = next_char(r);
        }
        give_back(r, c);
        if (token[0] == '$') { // a numeric annotation
            if (token.size() == 1 || token.find_first_not_of("0123456789", 1) != std::string::npos)
                note_error(g, "bad annotation", token);
            keep_piece(r, g, token);
            continue;
        }
        if (depth > 0) {
            keep_piece(r, g, token);
            continue;
        }
        if (is_result(token)) {
            g->termination = token;
            break;
        }
        // A move number ("12." or "12...") may stand alone or be glued to the move.
        size_t digits = token.find_first_not_of("0123456789");
        if (digits != std::string::npos && digits > 0 && token[digits] == '.') {
            size_t rest = token.find_first_not_of('.', digits);
            if (rest == std::string::npos) continue;
            token.erase(0, rest);
        }
        if (token.find_first_not_of('.') == std::string::npos) continue; // "..." for Black
        if (token.find_first_not_of("!?") == std::string::npos) {        // a detached "!?"
            keep_piece(r, g, token);
            continue;
        }
        if (g->moves.size() < GAME_PLIES_MAX) {
            g->moves.push_back(token);
            if (r->keep_text) g->notes.emplace_back();
        } else {
            note_error(g, "too many moves at", token);
        }
    }
    if (!started) return false;
    if (depth > 0) note_error(g, "unclosed variation", "(");
    if (r->games < COUNT_MAX) r->games++;
    return true;
}
