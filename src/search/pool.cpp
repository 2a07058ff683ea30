// The search pool: the threads and the start of a search. Extra threads are created once per thread count,
// parked on their own wake flag between searches, and woken by search_start; a wake that comes
// before the thread has parked is kept in the flag, so it cannot be lost.
#include "search/pool.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/system_thread.h"

#include "search/iterate.h"
#include "search/node.h"
#include "search/control.h"
#include "search/report.h"
#include "search/tt.h"

// One wake flag per extra thread, set by threads_resume and consumed by the thread when it parks,
// guarded by the slot's lock. (std::atomic::wait is not used: where the C++ library has no futex,
// as on Windows, it can miss a notification that races with the wait, and the thread would never
// wake.) The slots are never destroyed, so parked threads never block the process exit.
struct park_slot {
    std::mutex lock;
    std::condition_variable wake;
    bool flag = false;
};

namespace {

// What a new system thread is handed: its pool and its thread record.
struct thread_start {
    search_pool *pool;
    int id;
};

void thread_park(search_pool &pool, int id) {
    park_slot &slot = pool.park[id];
    std::unique_lock<std::mutex> hold(slot.lock);
    slot.wake.wait(hold, [&slot] { return slot.flag; });
    slot.flag = false;
}

void thread_wake(search_pool &pool, int id) {
    park_slot &slot = pool.park[id];
    {
        std::lock_guard<std::mutex> hold(slot.lock);
        slot.flag = true;
    }
    slot.wake.notify_one();
}

void thread_main(void *start_pointer) {
    const thread_start start = *static_cast<thread_start *>(start_pointer);
    delete static_cast<thread_start *>(start_pointer);
    search_pool &pool = *start.pool;
    search_thread &t = pool.threads[start.id];
    // Created "suspended": wait for the first wake.
    thread_park(pool, start.id);
    while (!pool.exiting) {
        search_iterate(t);
        t.done = true;
        thread_park(pool, start.id);
    }
    t.exited = true;
}

// Ends every extra thread and waits until each has ended.
void threads_shutdown(search_pool &pool) {
    pool.exiting = true;
    threads_resume(pool);
    for (int i = 1; i < pool.thread_total; i++)
        while (!pool.threads[i].exited) std::this_thread::yield();
    pool.exiting = false;
    pool.thread_total = 1;
}

} // namespace

int threads_count(const search_pool &pool) {
    return pool.thread_total;
}

void threads_resize(search_pool &pool, int requested) {
    if (pool.park == nullptr) pool.park = new park_slot[THREAD_SLOTS];
    threads_shutdown(pool);
    const int wanted = requested > THREAD_SLOTS ? THREAD_SLOTS : requested < 1 ? 1 : requested;
    pool.input.threads = pool.threads;
    pool.input.display = &pool.display;
    for (int i = 0; i < THREAD_SLOTS; i++) {
        pool.threads[i].id = i;
        pool.threads[i].shared = &pool.input;
        pool.threads[i].table = pool.input.table;
        eval_cache_free(&pool.threads[i].eval);
    }
    int created = 1;
    for (; created < wanted; created++) {
        {
            std::lock_guard<std::mutex> hold(pool.park[created].lock);
            pool.park[created].flag = false;
        }
        // Cleared here, before the thread runs, so that a shutdown right after
        // creation waits for this thread and not a stale flag of an earlier one.
        pool.threads[created].exited = false;
        pool.threads[created].done = false;
        // A thread that cannot be created would never report done, so the
        // search runs with the threads that exist.
        auto *start = new thread_start{&pool, created};
        if (!thread_start_detached(thread_main, start)) {
            delete start;
            break;
        }
    }
    pool.thread_total = created;
    pool.input.thread_count = pool.thread_total;
    if (created < wanted) pool.input.reporter->threads_short(created, wanted);
    for (int i = 0; i < pool.thread_total; i++) {
        eval_cache_alloc(&pool.threads[i].eval);
        pool.threads[i].eval.weights = pool.weights;
    }
    search_clear(pool);
}

void threads_resume(search_pool &pool) {
    for (int i = 1; i < pool.thread_total; i++) thread_wake(pool, i);
}

void threads_release(search_pool &pool) {
    pool.exiting = true;
    threads_resume(pool);
}

void threads_set_eval_weights(search_pool &pool, const eval_weights &weights) {
    pool.weights = weights;
    for (int i = 0; i < pool.thread_total; i++) eval_cache_set_weights(&pool.threads[i].eval, weights);
}

void search_finish_statistics(search_pool &pool) {
    for (int i = 0; i < threads_count(pool); i++) search_update_stats(pool.threads[i]);
}

int64_t search_nodes(const search_pool &pool) {
    return search_total_nodes(pool.input);
}

search_progress search_progress_of(const search_pool &pool) {
    return search_progress_now(pool.input);
}

int search_last_complete_set(const search_pool &pool, const best_line **lines) {
    return search_complete_set(pool.input, lines);
}

const best_line &search_main_line(const search_pool &pool) {
    return pool.threads[0].best[0];
}

void search_show_played_set(const search_pool &pool, const best_line &record, bool from_thread_0) {
    if (from_thread_0) {
        report_played_set(pool.input, record, pool.threads[0].seldepth, false);
    } else if (threads_count(pool) > 1) {
        const search_thread &chosen = search_best_thread(pool);
        report_played_set(pool.input, record, chosen.seldepth, chosen.id != 0);
    }
}

void search_set_reporter(search_pool &pool, const search_reporter *reporter) {
    pool.input.reporter = reporter != nullptr ? reporter : &SEARCH_SILENT;
}

void search_set_poll_hook(search_pool &pool, void (*poll)(void *context), void *context) {
    pool.input.poll_hook = poll;
    pool.input.poll_context = context;
}

void search_clear(search_pool &pool) {
    static const search_run blank{};
    pool.input.limits = search_limits{};
    pool.input.only_moves.size = 0;
    pool.input.root_verdict.size = 0;
    for (int i = 0; i < pool.thread_total; i++) {
        search_thread &t = pool.threads[i];
        static_cast<search_run &>(t) = blank;
        t.done = false;
        t.poll_interval = i == 0 ? POLL_INTERVAL : HELPER_POLL_INTERVAL;
        t.poll_countdown = t.poll_interval;
    }
}

void search_request_stop(search_pool &pool) {
    for (int i = 0; i < pool.thread_total; i++) pool.threads[i].stop = true;
}

bool search_stop_requested(const search_pool &pool) {
    return pool.threads[0].stop;
}

void search_limits_clear_infinite(search_pool &pool) {
    pool.input.limits.infinite = false;
}

void search_prepare(search_pool &pool) {
    pv_report_clear(pool.input);
    // Keep the count of variations within the ones that are recorded.
    const int multi_pv = pool.input.params.multi_pv;
    pool.input.last_pv_index = (multi_pv < 1 ? 1 : multi_pv > PV_SLOTS ? PV_SLOTS : multi_pv) - 1;
    const int shown = pool.input.params.shown_pv;
    pool.input.last_shown_index =
        shown >= 1 && shown - 1 < pool.input.last_pv_index ? shown - 1 : pool.input.last_pv_index;
    pool.input.thread_count = pool.thread_total;
    for (int i = 0; i < pool.thread_total; i++) pool.threads[i].pv_index = 0;
}

void search_report_given_move(search_pool &pool, move m) {
    search_thread &t = pool.threads[0];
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

void search_start(search_pool &pool) {
    assert(pool.input.table != nullptr && pool.input.threads == pool.threads); // set up by threads_resize
    for (int i = 0; i < pool.thread_total; i++) pool.threads[i].table = pool.input.table;
    collect_legal_moves(&pool.input.root_list, &pool.input.board);
    // A forced or absent move is judged by all the legal moves, whatever the restriction.
    const int legal = pool.input.root_list.size;
    search_restrict_root(&pool.input.root_list, pool.input.only_moves);
    // A root in the endgame tables: only the moves that keep its best result are searched.
    pool.input.root_verdict.size = 0;
    if (pool.input.params.tablebase_men >= pool.input.board.men_count &&
        tablebase_restrict_root(&pool.input.board, pool.input.params.tablebase_rule50, &pool.input.root_list,
                                &pool.input.root_verdict))
        search_count_tbhit(pool.threads[0]);
    if (pool.input.last_pv_index >= pool.input.root_list.size)
        pool.input.last_pv_index = pool.input.root_list.size - 1;
    if (pool.input.last_shown_index > pool.input.last_pv_index)
        pool.input.last_shown_index = pool.input.last_pv_index;
    // A forced or absent move is searched to depth 4 only.
    if (legal < 2) {
        pool.input.limits.has_depth_limit = true;
        pool.input.limits.max_depth = 4;
    }
    tt_next_generation(*pool.input.table);
    // Under a node limit thread 0 counts often enough to stop within a few percent of it.
    if (pool.input.limits.node_limit > 0) {
        search_thread &main_thread = pool.threads[0];
        const int64_t interval = std::clamp<int64_t>(pool.input.limits.node_limit / 64, 16, POLL_INTERVAL);
        main_thread.poll_interval = main_thread.poll_countdown = static_cast<int>(interval);
    }
    threads_resume(pool);
    search_iterate(pool.threads[0]);

    for (int i = 1; i < pool.thread_total; i++) pool.threads[i].stop = true;
    for (int i = 1; i < pool.thread_total; i++)
        while (!pool.threads[i].done) std::this_thread::yield();
}

const search_thread &search_best_thread(const search_pool &pool) {
    int chosen = 0;
    for (int i = 1; i < pool.thread_total; i++) {
        const best_line &candidate = pool.threads[i].best[0];
        const best_line &current = pool.threads[chosen].best[0];
        if (candidate.depth > current.depth ||
            (candidate.depth == current.depth && candidate.value > current.value))
            chosen = i;
    }
    return pool.threads[chosen];
}

const best_line &search_best_line(const search_pool &pool) {
    return search_best_thread(pool).best[0];
}
