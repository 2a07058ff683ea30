// Where command lines come from, for the command loop and for the poll that looks for commands
// while a search runs on the command thread: each engine reads one source (engine::input). The
// native programs read standard input (a console or a pipe); a host that runs the engine inside
// another program (the browser build, the tests) posts lines into a queue instead.
#pragma once

// A source of command lines.
struct input_source {
    // True when a line is taken to be waiting (also when the source failed or ended, so that the
    // reader then meets that). Never blocks, never reads.
    bool (*has_line)();
    // Reads the next line without its line end into line (at most size - 1 characters; a longer
    // line is read in pieces); blocks until a line is there. False at the end of input.
    bool (*read_line)(char *line, int size);
};

// Standard input: readiness by the console-or-pipe test of the platform, lines by the line reader.
extern const input_source INPUT_STANDARD;
// The queue of posted lines.
extern const input_source INPUT_QUEUE;

// Adds a line (without its line end; a longer text is cut into lines at its line feeds) to the
// queue of INPUT_QUEUE, from any thread.
void input_queue_post(const char *text);
// Ends the queue's input: once the posted lines are read, the reader meets the end of input.
void input_queue_close();
// Empties the queue and opens it again (for tests).
void input_queue_reset();

// True when a command is taken to be waiting on standard input (also when the test fails, so that
// the reader then meets the end of input or the error). Never blocks, never reads.
bool stdin_has_input();
