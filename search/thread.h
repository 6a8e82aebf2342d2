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

// Wakes the helpers to search SearchInput (main thread, once the shared set-up
// is done); without helpers, the main thread searches alone this time.
void search_threads_start(bool helpers);
// Ends the helpers' search and waits until each has left it (main thread).
void search_threads_stop();
// Whether the main thread's search has ended: a helper polls it at its checks.
bool search_threads_stopping();

// Makes every helper empty its material and pawn caches before its next
// search (their entries carry the evaluation weights, which have changed).
void search_threads_clear_caches();
// Empties the running helper's caches if the weights changed since it last looked.
void search_threads_check_caches();

// Publishes the node count and endgame-table hits of thread id in the current search.
void search_threads_publish(int id, int64_t node_count, int64_t tb_hits);
// The node counts the helpers have published in the current search, summed.
int64_t search_threads_node_count();
// The endgame-table hits the helpers have published in the current search, summed.
int64_t search_threads_tb_hits();
// Publishes the depth of the iteration thread id is starting.
void search_threads_set_depth(int id, int depth);
// The depth a helper's next iteration searches: depth, or deeper while half
// the threads or more are already at it.
int search_threads_next_depth(int id, int depth);

#endif // !defined QUORVIL_SEARCH_THREAD_H
