// thread.h: the helper threads: made when "Threads" is applied while no
// search runs, woken at every search start, stopped when the main thread's
// search ends; and what each thread publishes to the others meanwhile.

#ifndef QUORVIL_SEARCH_THREAD_H
#define QUORVIL_SEARCH_THREAD_H

#include <cstdint>

// The most searching threads, the main thread included.
constexpr int ThreadsMax = 256;

// Makes the pool count threads (main included), held to 1 .. ThreadsMax;
// only while no search runs. Helpers are made or ended only when the count changes.
void search_threads_set(int count);
// The number of searching threads, the main thread included.
int search_threads_count();
// Ends every helper (a stopped search first) and leaves one thread; before the process ends.
void search_threads_end();

// Wakes the helpers to search SearchInput, each by running helper, the
// search's part for a helper (main thread, once the shared set-up is done);
// without helpers, the main thread searches alone this time.
void search_threads_start(bool helpers, void (* helper)());
// The threads of the current (or last) search, main included: 1 when the
// main thread searches alone, whatever the pool's count.
int search_threads_searching();
// Tells the helpers the search has ended (main thread); they leave it by
// themselves, and search_threads_wait waits for them.
void search_threads_stop();
// Waits until every helper has left the last search (main thread); at once when none is in it.
// Whatever the helpers share (the table, SearchInput, the options) may change only after it.
void search_threads_wait();
// Whether a helper is still inside the last search (main thread).
bool search_threads_busy();
// Whether there are more searching threads than processors to run them:
// then the helpers make way for the main thread whenever input arrives.
bool search_threads_crowded();
// A helper's part of making way, with more threads than processors: when
// input waits for the main thread, sleeps until the main thread has read it,
// and once the hard time limit has passed, until the search ends.
void search_threads_make_way();
// The main thread has read the input that was waiting: the helpers go on.
void search_threads_resume();
// Whether the main thread's search has ended: a helper polls it at its checks.
bool search_threads_stopping();

// Empties the main thread's material and pawn caches (made the first time)
// and makes every helper empty its own before its next search: their
// entries carry the evaluation weights, which have changed. Only while no search runs.
void search_threads_clear_caches();
// Empties the running helper's caches if the weights changed since it last looked.
void search_threads_check_caches();

// Under a node limit with several threads: nodes the running thread may
// search before its next check, drawn from the budget all threads share
// (at most interval, fewer as the budget runs low), after debt, the nodes it
// searched beyond its earlier grants, is charged; 0 once the budget is spent.
int search_threads_grant(int interval, int64_t debt);
// Lets the helpers draw on a node limit's budget (main thread, once its first
// root move is searched: that move is searched to its end whatever the
// limit, and the helpers must not spend the nodes it needs meanwhile).
void search_threads_open_budget();
// Waits until the budget is open or the search ends (a helper, before its first grant).
void search_threads_wait_budget();

// Publishes the node count and endgame-table hits of thread id in the current search.
void search_threads_publish(int id, int64_t node_count, int64_t tb_hits);
// The node counts the helpers have published in the current search, summed.
int64_t search_threads_node_count();
// The endgame-table hits the helpers have published in the current search, summed.
int64_t search_threads_tb_hits();
// Publishes the depth of the iteration thread id is starting.
void search_threads_set_depth(int id, int depth);
// The depth helper id starts, from depth on, while the threads of a search
// of count threads are on depths[0 .. count - 1] (its own entry unread):
// the first that fewer than half of the count threads are at or beyond, so
// that the threads spread over two or three depths.
int search_threads_depth_among(int id, int depth, const int depths[], int count);
// The depth a helper's next iteration searches: depth, or deeper while half
// the threads or more are already at it.
int search_threads_next_depth(int id, int depth);
struct search_best_t;
// Publishes helper id's best of an iteration it completed (exact scores only).
void search_threads_publish_result(int id, const search_best_t * best);
// Helper id's last published result in the current search: false when it has none.
bool search_threads_result(int id, int * depth, int * move, int * value);

#endif // !defined QUORVIL_SEARCH_THREAD_H
