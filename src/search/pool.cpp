// The search pool: the threads and the start of a search. Extra threads are created once per thread count,
// parked on their own wake flag between searches, and woken by search_start; a wake that comes
// before the thread has parked is kept in the flag, so it cannot be lost.
#include "search/pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/thread.h"

#include "search/iterate.h"
#include "search/node.h"
#include "search/report.h"
#include "search/tt.h"

search_shared search_input;
search_thread search_threads[THREAD_SLOTS];

namespace {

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
park_slot *const park_slots = new park_slot[THREAD_SLOTS];

// Threads that exist now: thread 0 and the extra threads 1 .. thread_total - 1. Changed only by
// the command thread while no search runs.
int thread_total = 1;
std::atomic<bool> threads_exit{false}; // a woken extra thread that sees it set ends

void thread_park(int id) {
    park_slot &slot = park_slots[id];
    std::unique_lock<std::mutex> hold(slot.lock);
    slot.wake.wait(hold, [&slot] { return slot.flag; });
    slot.flag = false;
}

void thread_wake(int id) {
    park_slot &slot = park_slots[id];
    {
        std::lock_guard<std::mutex> hold(slot.lock);
        slot.flag = true;
    }
    slot.wake.notify_one();
}

void thread_main(int id) {
    search_thread &t = search_threads[id];
    // Created "suspended": wait for the first wake.
    thread_park(id);
    while (!threads_exit) {
        search_iterate(id);
        t.done = true;
        thread_park(id);
    }
    t.exited = true;
}

// Ends every extra thread and waits until each has ended.
void threads_shutdown() {
    threads_exit = true;
    threads_resume();
    for (int i = 1; i < thread_total; i++)
        while (!search_threads[i].exited) std::this_thread::yield();
    threads_exit = false;
    thread_total = 1;
}

} // namespace

int threads_count() {
    return thread_total;
}

void threads_resize(int requested) {
    threads_shutdown();
    const int wanted = requested > THREAD_SLOTS ? THREAD_SLOTS : requested < 1 ? 1 : requested;
    for (int i = 0; i < THREAD_SLOTS; i++) {
        search_threads[i].id = i;
        eval_cache_free(&search_threads[i].eval);
    }
    int created = 1;
    for (; created < wanted; created++) {
        {
            std::lock_guard<std::mutex> hold(park_slots[created].lock);
            park_slots[created].flag = false;
        }
        // Cleared here, before the thread runs, so that a shutdown right after
        // creation waits for this thread and not a stale flag of an earlier one.
        search_threads[created].exited = false;
        search_threads[created].done = false;
        // A thread that cannot be created would never report done, so the
        // search runs with the threads that exist.
        if (!thread_start_detached(thread_main, created)) break;
    }
    thread_total = created;
    search_input.thread_count = thread_total;
    if (created < wanted) search_report().threads_short(created, wanted);
    for (int i = 0; i < thread_total; i++) eval_cache_alloc(&search_threads[i].eval);
    search_clear();
}

void threads_resume() {
    for (int i = 1; i < thread_total; i++) thread_wake(i);
}

void threads_release() {
    threads_exit = true;
    threads_resume();
}

void threads_clear_eval_caches() {
    for (int i = 0; i < thread_total; i++) eval_cache_clear(&search_threads[i].eval);
}

void search_clear() {
    search_input.limits = search_limits{};
    search_input.only_moves.size = 0;
    search_input.root_verdict.size = 0;
    for (int i = 0; i < thread_total; i++) {
        search_thread &t = search_threads[i];
        t.id = i;
        t.can_stop = false;
        t.stop = false;
        t.done = false;
        t.exited = false;
        t.poll_interval = i == 0 ? POLL_INTERVAL : HELPER_POLL_INTERVAL;
        t.poll_countdown = t.poll_interval;
        t.last_report_time = 0.0;

        root_state &root = t.root;
        root.depth = 0;
        root.move = MOVE_NONE;
        root.move_index = 0;
        root.move_count = 0;
        root.last_value = 0;
        root.bad = root.bad_previous = root.changed = root.easy = root.time_up = false;

        t.seldepth = 0;
        t.nodes = 0;
        t.tbhits = 0;
        t.time = 0.0;
        t.nps = 0.0;
        t.cpu_load = 0.0;

        for (best_line &line : t.best) {
            line.move = MOVE_NONE;
            line.value = 0;
            line.bound = TT_BOUND_NONE;
            line.depth = 0;
            line.pv[0] = MOVE_NONE;
        }
    }
}

void search_request_stop() {
    for (int i = 0; i < thread_total; i++) search_threads[i].stop = true;
}

bool search_stop_requested() {
    return search_threads[0].stop;
}

void search_limits_clear_infinite() {
    search_input.limits.infinite = false;
}

void search_prepare() {
    pv_report_clear();
    // Keep the count of variations within the ones that are recorded.
    const int multi_pv = search_input.params.multi_pv;
    search_input.last_pv_index = (multi_pv < 1 ? 1 : multi_pv > PV_SLOTS ? PV_SLOTS : multi_pv) - 1;
    const int shown = search_input.params.shown_pv;
    search_input.last_shown_index =
        shown >= 1 && shown - 1 < search_input.last_pv_index ? shown - 1 : search_input.last_pv_index;
    search_input.thread_count = thread_total;
    for (int i = 0; i < thread_total; i++) search_threads[i].pv_index = 0;
}

void search_report_given_move(move m) {
    search_thread &t = search_threads[0];
    best_line &line = t.best[0];
    line.move = m;
    line.value = 1;
    line.bound = TT_BOUND_EXACT;
    line.depth = 1;
    line.pv[0] = m;
    line.pv[1] = MOVE_NONE;
    report_pv(t);
}

// Keeps the root moves that are among the requested ones, when any of them is.
static void search_restrict_root(move_list *list, const move_list &only) {
    if (only.size == 0) return;
    move_list kept;
    kept.size = 0;
    for (int i = 0; i < list->size; i++)
        if (move_list_contains(&only, list->move[i])) kept.move[kept.size++] = list->move[i];
    if (kept.size > 0) move_list_copy(list, &kept);
}

void search_start() {
    collect_legal_moves(&search_input.root_list, &search_input.board);
    // A forced or absent move is judged by all the legal moves, whatever the restriction.
    const int legal = search_input.root_list.size;
    search_restrict_root(&search_input.root_list, search_input.only_moves);
    // A root in the endgame tables: only the moves that keep its best result are searched.
    search_input.root_verdict.size = 0;
    if (search_input.params.tablebase_men >= search_input.board.men_count &&
        tablebase_restrict_root(&search_input.board, search_input.params.tablebase_rule50,
                                &search_input.root_list, &search_input.root_verdict))
        search_count_tbhit(search_threads[0]);
    if (search_input.last_pv_index >= search_input.root_list.size)
        search_input.last_pv_index = search_input.root_list.size - 1;
    if (search_input.last_shown_index > search_input.last_pv_index)
        search_input.last_shown_index = search_input.last_pv_index;
    // A forced or absent move is searched to depth 4 only.
    if (legal < 2) {
        search_input.limits.has_depth_limit = true;
        search_input.limits.max_depth = 4;
    }
    tt_next_generation();
    // Under a node limit thread 0 counts often enough to stop within a few percent of it.
    if (search_input.limits.node_limit > 0) {
        search_thread &main_thread = search_threads[0];
        const int64_t interval = std::clamp<int64_t>(search_input.limits.node_limit / 64, 16, POLL_INTERVAL);
        main_thread.poll_interval = main_thread.poll_countdown = static_cast<int>(interval);
    }
    threads_resume();
    search_iterate(0);

    for (int i = 1; i < thread_total; i++) search_threads[i].stop = true;
    for (int i = 1; i < thread_total; i++)
        while (!search_threads[i].done) std::this_thread::yield();
}

const search_thread &search_best_thread() {
    int chosen = 0;
    for (int i = 1; i < thread_total; i++) {
        const best_line &candidate = search_threads[i].best[0];
        const best_line &current = search_threads[chosen].best[0];
        if (candidate.depth > current.depth ||
            (candidate.depth == current.depth && candidate.value > current.value))
            chosen = i;
    }
    return search_threads[chosen];
}

const best_line &search_best_line() {
    return search_best_thread().best[0];
}
