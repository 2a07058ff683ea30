// The periodic check that serves waiting commands and decides when thread 0 stops the search, and
// the statistics and totals of the search's threads.
#include "search/control.h"

#include "search/tt.h"

void search_update_stats(search_thread &t) {
    double time = stopwatch_elapsed(&t.timer);
    t.time = time;
    t.cpu_load = stopwatch_cpu_load(&t.timer);
}

int64_t search_total_nodes(const search_shared &in) {
    int64_t total = 0;
    for (int i = 0; i < in.thread_count; i++) total += in.threads[i].nodes.load(std::memory_order_relaxed);
    return total;
}

int64_t search_total_tbhits(const search_shared &in) {
    int64_t total = 0;
    for (int i = 0; i < in.thread_count; i++) total += in.threads[i].tbhits.load(std::memory_order_relaxed);
    return total;
}

search_progress search_progress_now(const search_shared &in) {
    const search_thread &main_thread = in.threads[0];
    const double time_ms = 1000.0 * main_thread.time.load(std::memory_order_relaxed);
    const int64_t nodes = search_total_nodes(in);
    // The rate of the totals themselves: the nodes of every thread over thread 0's time, from the
    // first millisecond on (a thread that has only just started has no rate of its own yet).
    const double nps = time_ms > 0.0 ? static_cast<double>(nodes) * 1000.0 / time_ms : 0.0;
    return {time_ms,
            nodes,
            search_total_tbhits(in),
            nps,
            main_thread.cpu_load.load(std::memory_order_relaxed),
            in.table != nullptr ? tt_fullness_per_mille(*in.table) : 0.0};
}

void search_poll(search_thread &t) {
    const search_shared &in = *t.shared;
    if (t.id != 0) {
        // Under a node limit an extra thread also stops itself, so that the total stays near the
        // limit even while thread 0 waits for a processor.
        const int64_t node_limit = in.limits.node_limit;
        if (t.stop || (node_limit > 0 && search_total_nodes(in) >= node_limit)) throw search_abandoned{};
        return;
    }
    root_state &root = t.root;
    const search_limits &limits = in.limits;

    search_update_stats(t);
    double time = t.time;
    if (time >= t.last_report_time + 1.0) {
        t.last_report_time = time;
        in.reporter->progress(search_progress_now(in));
    }
    if (in.poll_hook != nullptr) in.poll_hook(in.poll_context);
    if (limits.has_depth_limit && root.depth > limits.max_depth) root.time_up = true;
    if (limits.node_limit > 0 && search_total_nodes(in) >= limits.node_limit) root.time_up = true;
    if (limits.has_time_limit) {
        if (time >= limits.hard_time) root.time_up = true;
        if (time >= limits.soft_time && !root.bad && !root.bad_previous && root.move_index == 0)
            root.time_up = true;
    }
    if (t.can_stop && (t.stop || (root.time_up && !in.limits.infinite))) throw search_abandoned{};
}
