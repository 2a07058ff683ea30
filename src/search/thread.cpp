// Search threads and the start of a search. Extra threads are created once,
// parked on their own wake flag between searches, and woken by search_start;
// a wake that comes before the thread has parked is kept in the flag, so it
// cannot be lost.
#include "search/thread.h"

#include <condition_variable>
#include <system_error>
#include <thread>

#include "search/iterate.h"
#include "search/tt.h"
#include "search/node.h"
#include "uci/book.h"
#include "uci/option.h"

search_input_record search_input;
int last_pv_index = 0;
std::atomic<bool> threads_exit{false};
int thread_count = 1;
std::mutex report_lock;

thread_control thread_controls[THREAD_SLOTS];
search_state search_states[THREAD_SLOTS];
root_state root_states[THREAD_SLOTS];
best_line best_lines[THREAD_SLOTS][PV_SLOTS];

// One wake flag per extra thread, set by threads_resume and consumed by the
// thread when it parks, guarded by the slot's lock. (std::atomic::wait is not
// used: where the C++ library has no futex, as on Windows, it can miss a
// notification that races with the wait, and the thread would never wake.)
// The slots are never destroyed, so parked threads never block the process exit.
struct park_slot {
    std::mutex lock;
    std::condition_variable wake;
    bool flag = false;
};
static park_slot *const park_slots = new park_slot[THREAD_SLOTS];
// The number of extra threads that exist now (threads 1 .. created_count - 1).
static int created_count = 1;

static void thread_park(int id) {
    park_slot &slot = park_slots[id];
    std::unique_lock<std::mutex> hold(slot.lock);
    slot.wake.wait(hold, [&slot] { return slot.flag; });
    slot.flag = false;
}

static void thread_wake(int id) {
    park_slot &slot = park_slots[id];
    {
        std::lock_guard<std::mutex> hold(slot.lock);
        slot.flag = true;
    }
    slot.wake.notify_one();
}

// Threads a search may involve: thread_count, and any extra thread that
// exists beyond it (the two agree unless the count changed without a rebuild).
static int thread_span() {
    int span = thread_count > created_count ? thread_count : created_count;
    return span > THREAD_SLOTS ? THREAD_SLOTS : span;
}

void search_clear() {
    search_input.limits = search_limits{};
    for (int i = 0; i < thread_span(); i++) {
        thread_control &control = thread_controls[i];
        control.can_stop = false;
        control.stop = false;
        control.done = false;
        control.exited = false;
        control.poll_countdown = POLL_INTERVAL;
        control.poll_interval = POLL_INTERVAL;
        control.last_report_time = 0.0;

        root_state &root = root_states[i];
        root.depth = 0;
        root.move = MOVE_NONE;
        root.move_index = 0;
        root.move_count = 0;
        root.last_value = 0;
        root.bad = root.bad_previous = root.changed = root.easy = root.time_up = false;

        search_state &state = search_states[i];
        state.seldepth = 0;
        state.nodes = 0;
        state.time = 0.0;
        state.nps = 0.0;
        state.cpu_load = 0.0;

        best_line &line = best_lines[i][0];
        line.move = MOVE_NONE;
        line.value = 0;
        line.bound = 0;
        line.depth = 0;
        line.pv[0] = MOVE_NONE;
    }
}

void thread_main(int id) {
    thread_controls[id].exited = false;
    // Created "suspended": wait for the first wake.
    thread_park(id);
    while (!threads_exit) {
        search_iterate(id);
        thread_controls[id].done = true;
        thread_park(id);
    }
    thread_controls[id].exited = true;
}

void threads_create() {
    // Threads are made once per count; a second call would leave the first set running unstopped.
    if (created_count > 1) threads_shutdown();
    if (thread_count < 1) thread_count = 1;
    if (thread_count > THREAD_SLOTS) thread_count = THREAD_SLOTS;
    int created = 1;
    for (; created < thread_count; created++) {
        {
            std::lock_guard<std::mutex> hold(park_slots[created].lock);
            park_slots[created].flag = false;
        }
        // Cleared here, before the thread runs, so that a shutdown right after
        // creation waits for this thread and not a stale flag of an earlier one.
        thread_controls[created].exited = false;
        thread_controls[created].done = false;
        try {
            std::thread(thread_main, created).detach();
        } catch (const std::system_error &) {
            // Left to the implementer: a thread that cannot be created would
            // never report done, so the search runs with the threads that exist.
            break;
        }
    }
    thread_count = created;
    created_count = created;
}

void threads_resume() {
    for (int i = 1; i < created_count; i++) thread_wake(i);
}

void threads_shutdown() {
    threads_exit = true;
    threads_resume();
    for (int i = 1; i < created_count; i++)
        while (!thread_controls[i].exited) std::this_thread::yield();
    threads_exit = false;
    created_count = 1;
}

void threads_set_exit(bool value) {
    threads_exit = value;
}

void report_lock_init() {}

void search_request_stop() {
    for (int i = 0; i < thread_span(); i++) thread_controls[i].stop = true;
}

bool search_stop_requested() {
    return thread_controls[0].stop;
}

void search_limits_clear_infinite() {
    search_input.limits.infinite = false;
}

void search_start() {
    pv_report_clear();
    // Values outside the option's declared range are stored unchanged; keep
    // the count of variations within the 10 that are recorded.
    int multi_pv = option_int("MultiPV");
    last_pv_index = (multi_pv < 1 ? 1 : multi_pv > PV_SLOTS ? PV_SLOTS : multi_pv) - 1;
    for (int i = 0; i < thread_span(); i++) search_states[i].pv_index = 0;

    if (option_bool("OwnBook") && !search_input.limits.infinite) {
        move book_move = book_pick_move(&search_input.board);
        if (book_move != MOVE_NONE) {
            best_line &line = best_lines[0][0];
            line.move = book_move;
            line.value = 1;
            line.bound = 3;
            line.depth = 1;
            line.pv[0] = book_move;
            line.pv[1] = MOVE_NONE;
            report_pv(0);
            return;
        }
    }

    collect_legal_moves(&search_input.root_list, &search_input.board);
    int legal = search_input.root_list.size;
    if (last_pv_index >= legal) last_pv_index = legal - 1;
    // A forced or absent move is searched to depth 4 only.
    if (legal < 2) {
        search_input.limits.has_depth_limit = true;
        search_input.limits.max_depth = 4;
    }
    tt_next_generation();
    // The search parameters every thread reads, filled before any of them runs.
    search_params_read();
    threads_resume();
    search_iterate(0);

    // Only the threads that exist were woken, and only they can report done.
    for (int i = 1; i < created_count; i++) thread_controls[i].stop = true;
    for (int i = 1; i < created_count; i++)
        while (!thread_controls[i].done) std::this_thread::yield();
}
