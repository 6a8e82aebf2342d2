// thread.cpp: the helper threads and what they publish.

#include "search/thread.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include <sched.h>

#include "base/util.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "position/board.h"
#include "position/move.h"
#include "search/record.h"
#include "search/trans.h"

// What one thread publishes while it searches, on a cache line of its own so
// that the owner's stores do not slow down the other threads.
struct alignas(64) thread_slot_t {
   std::atomic<int64_t> node_count; // nodes of the current search, as of the owner's last check
   std::atomic<int64_t> tb_hits; // endgame-table hits of the current search, as of the same check
   std::atomic<int> depth; // depth of the iteration the owner is searching
   std::atomic<int64_t> result; // a helper's last completed iteration: result_pack of its best
};

// The pool, shared by every thread. It is made once and never destroyed: a
// process that ends (quit, end of input, a fatal error) while helpers wait
// must not destroy the condition variable they wait on.
struct thread_pool_t {
   std::mutex mutex; // guards the fields up to quit
   std::condition_variable wake; // helpers wait here between searches
   std::condition_variable idle; // the main thread waits here for the helpers to leave a search
   std::condition_variable budget_opened; // helpers wait here for a node limit's budget to open
   std::condition_variable resume; // helpers making way for input wait here
   int count = 1; // searching threads, main included (changed only while no search runs)
   int searching = 1; // the threads of the current search: count, or 1 when the main thread searches alone
   int generation = 0; // searches started; a helper starts one when it changes
   void (* helper)() = nullptr; // what a helper runs for the current search (set with generation)
   std::atomic<int> running { 0 }; // helpers still inside the current search (changed under mutex;
                                   // read without it by search_threads_busy)
   int cache_date = 0; // times the evaluation weights changed (changed only while no search runs)
   bool quit = false; // the helpers end
   bool crowded = false; // more threads than processors (set with count)
   bool watch_input = false; // crowded, and the main thread serves input in the current search
   std::atomic<bool> make_way { false }; // input waits for the main thread: helpers sleep
   bool deadline_set = false; // crowded, under a hard time limit: helpers sleep once it has passed
   std::chrono::steady_clock::time_point deadline; // when the hard time limit passes
   std::atomic<bool> stop { false }; // the main thread's search has ended
   // the node limit of the current search shared by every thread (0: none):
   // each thread searches only the nodes granted to it, so together they
   // never pass the limit by more than a node or two per thread
   int64_t budget = 0;
   bool budget_open = false; // helpers may draw on the budget (guarded by mutex)
   std::atomic<int64_t> granted { 0 }; // nodes granted so far in the current search
   std::thread * helpers[ThreadsMax] = {}; // helpers[1 .. count - 1]
   thread_slot_t slot[ThreadsMax]; // by thread id
};

static thread_pool_t * const Pool = new thread_pool_t;

// The main thread's working board, on cache lines of its own (the helpers
// read the globals around it); a helper's is a block of its own.
alignas(64) static board_t MainBoard[1];

// A thread's record before its first search: all zero, but for the board it plays on.
static constexpr thread_t thread_record(board_t * board) {
   thread_t record = {};
   record.current.board = board;
   return record;
}

thread_local constinit thread_t Thread = thread_record(MainBoard);

// The running thread's record made ready to search: its id, its board (a
// helper's own block) and its caches, empty. This module alone makes,
// sizes, clears and frees a thread record, the main thread's as a helper's.
static void thread_record_make(int id) {

   Thread.id = id;
   if (id != 0) Thread.current.board = static_cast<board_t *>(my_malloc(int(sizeof(board_t))));

   material_alloc(Thread.cache->material);
   pawn_alloc(Thread.cache->pawn);
   eval_alloc(Thread.cache);
}

// Empties the running thread's caches (their entries carry the weights they were made with).
static void thread_record_clear() {

   material_clear(Thread.cache->material);
   pawn_clear(Thread.cache->pawn);
   // the evaluation entries need no clearing: their stamps date them
}

// Releases what thread_record_make gave the running thread (a helper, as it ends).
static void thread_record_free() {

   material_free(Thread.cache->material);
   pawn_free(Thread.cache->pawn);
   eval_free(Thread.cache);
   if (Thread.id != 0) my_free(Thread.current.board);
   Thread.current.board = nullptr;
}

// every thread id has its own count of the table's new entries
static_assert(ThreadsMax <= TransThreadsMax, "the table counts the entries of every thread apart");

// The life of helper id: its own caches, then one search per start signal
// until the pool ends it. generation is the pool's when the helper was made.
static void search_helper_thread(int id, int generation) {

   thread_record_make(id);

   std::unique_lock<std::mutex> lock(Pool->mutex);

   while (true) {

      Pool->wake.wait(lock, [&] { return Pool->quit || Pool->generation != generation; });
      if (Pool->quit) break;

      generation = Pool->generation;
      void (* helper)() = Pool->helper;

      lock.unlock();
      helper();
      lock.lock();

      if (--Pool->running == 0) Pool->idle.notify_all();
   }

   lock.unlock();

   thread_record_free();
}

// Ends and joins every helper; no search runs.
static void search_threads_join() {

   {
      std::lock_guard<std::mutex> lock(Pool->mutex);
      Pool->quit = true;
   }

   Pool->wake.notify_all();

   for (int id = 1; id < Pool->count; id++) {
      Pool->helpers[id]->join();
      delete Pool->helpers[id];
      Pool->helpers[id] = nullptr;
   }

   Pool->quit = false;
   Pool->count = 1;
}

void search_threads_set(int count) {

   assert(search_is_main());

   if (count < 1) count = 1;
   if (count > ThreadsMax) count = ThreadsMax;

   if (count != Pool->count) {

      search_threads_wait();
      search_threads_join();

      // a system that refuses more threads leaves the pool with those it gave
      int made = 1;

      for (int id = 1; id < count; id++) {
         try {
            Pool->helpers[id] = new std::thread(search_helper_thread, id, Pool->generation);
         } catch (const std::system_error &) {
            break;
         }
         made++;
      }

      Pool->count = made;
   }

   // the processors this process may run on (a taskset pin counts)
   cpu_set_t set;
   int cpus = (sched_getaffinity(0, sizeof(set), &set) == 0) ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
   Pool->crowded = cpus > 0 && Pool->count > cpus;

   Pool->searching = Pool->count;

   // the table's writes announce themselves only while another thread may read them
   trans_set_concurrent(Trans, Pool->count > 1);
   // and a large table's clear is shared out among as many threads
   trans_set_fill_threads(Trans, Pool->count);
   trans_set_busy_check(search_threads_busy);
}

int search_threads_count() {

   return Pool->count;
}

int search_threads_searching() {

   return (Pool->count == 1) ? 1 : Pool->searching;
}

void search_threads_end() {

   search_threads_stop();
   search_threads_wait();
   search_threads_join();
}

void search_threads_start(bool helpers, void (* helper)()) {

   assert(search_is_main());

   if (Pool->count == 1) return;

   // a search without helpers still starts from zero counts, so that its
   // node counts are its own (the helpers of the last search have left it:
   // search waits for them first)
   if (!helpers) {
      Pool->searching = 1;
      for (int id = 1; id < Pool->count; id++) {
         Pool->slot[id].node_count.store(0, std::memory_order_relaxed);
         Pool->slot[id].tb_hits.store(0, std::memory_order_relaxed);
         Pool->slot[id].result.store(0, std::memory_order_relaxed);
      }
      return;
   }

   {
      std::unique_lock<std::mutex> lock(Pool->mutex);

      // the helpers of the last search have left it (search waits for them first)
      Pool->idle.wait(lock, [] { return Pool->running == 0; });

      Pool->stop.store(false, std::memory_order_relaxed);
      Pool->make_way.store(false, std::memory_order_relaxed);
#if defined(QUORVIL_FUZZ)
      Pool->watch_input = false; // the fuzzed input is always there
#else
      Pool->watch_input = Pool->crowded && Thread.info.poll_input;
#endif

      // the main thread, which alone keeps the clock, needs the processors to stop in time
      Pool->deadline_set = Pool->crowded && SearchInput.limits.time_limited && !SearchInput.limits.infinite;
      if (Pool->deadline_set) {
         auto limit = std::chrono::duration<double>(SearchInput.limits.hard_time_limit);
         Pool->deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
      }

      // the main thread's nodes of the set-up count against the budget too
      Pool->budget = SearchInput.limits.node_limited ? SearchInput.limits.node_limit : 0;
      Pool->budget_open = false;
      Pool->granted.store(Thread.current.node_count, std::memory_order_relaxed);
      Thread.info.budget_nodes = Thread.current.node_count;

      for (int id = 0; id < Pool->count; id++) {
         Pool->slot[id].node_count.store(0, std::memory_order_relaxed);
         Pool->slot[id].tb_hits.store(0, std::memory_order_relaxed);
         Pool->slot[id].depth.store(0, std::memory_order_relaxed);
         Pool->slot[id].result.store(0, std::memory_order_relaxed);
      }

      Pool->searching = Pool->count;
      Pool->running = Pool->count - 1;
      Pool->helper = helper;
      Pool->generation++;
   }

   Pool->wake.notify_all();
}

void search_threads_stop() {

   assert(search_is_main());

   if (Pool->count == 1) return;

   Pool->stop.store(true, std::memory_order_relaxed);

   // a helper asleep (for the budget or for input) wakes to leave the search
   std::lock_guard<std::mutex> lock(Pool->mutex);
   Pool->budget_opened.notify_all();
   Pool->resume.notify_all();
}

bool search_threads_busy() {

   assert(search_is_main());

   if (Pool->count == 1) return false;

   // a helper leaves under the mutex, after its last access to what it shares
   return Pool->running.load(std::memory_order_acquire) != 0;
}

bool search_threads_crowded() {

   return Pool->crowded;
}

void search_threads_make_way() {

   assert(!search_is_main());

   if (!Pool->crowded) return;

   // past the hard time limit: asleep until the main thread has stopped
   if (Pool->deadline_set && std::chrono::steady_clock::now() >= Pool->deadline) {
      std::unique_lock<std::mutex> lock(Pool->mutex);
      Pool->resume.wait(lock, [] { return Pool->stop.load(std::memory_order_relaxed); });
      return;
   }

   if (!Pool->watch_input) return;

   // one look at the input per check, until a helper has seen it waiting
   if (!Pool->make_way.load(std::memory_order_relaxed)) {
      if (!input_available()) return;
      Pool->make_way.store(true, std::memory_order_relaxed);
   }

   std::unique_lock<std::mutex> lock(Pool->mutex);
   Pool->resume.wait(lock, [] { return !Pool->make_way.load(std::memory_order_relaxed) || Pool->stop.load(std::memory_order_relaxed); });
}

void search_threads_resume() {

   assert(search_is_main());

   if (!Pool->make_way.load(std::memory_order_relaxed)) return;

   std::lock_guard<std::mutex> lock(Pool->mutex);
   Pool->make_way.store(false, std::memory_order_relaxed);
   Pool->resume.notify_all();
}

void search_threads_open_budget() {

   assert(search_is_main());

   if (Pool->count == 1) return;

   std::lock_guard<std::mutex> lock(Pool->mutex);

   if (!Pool->budget_open) {
      Pool->budget_open = true;
      Pool->budget_opened.notify_all();
   }
}

void search_threads_wait_budget() {

   assert(!search_is_main());

   std::unique_lock<std::mutex> lock(Pool->mutex);
   Pool->budget_opened.wait(lock, [] { return Pool->budget_open || Pool->stop.load(std::memory_order_relaxed); });
}

void search_threads_wait() {

   assert(search_is_main());

   if (Pool->count == 1) return;

   std::unique_lock<std::mutex> lock(Pool->mutex);
   Pool->idle.wait(lock, [] { return Pool->running == 0; });
}

bool search_threads_stopping() {

   return Pool->stop.load(std::memory_order_relaxed);
}

void search_threads_clear_caches() {

   assert(search_is_main());

   // the main thread's record is made at the first call, empty
   if (Thread.cache->material->table == nullptr) {
      thread_record_make(0);
   } else {
      thread_record_clear();
   }

   Pool->cache_date++;
}

void search_threads_check_caches() {

   assert(!search_is_main());

   if (Thread.cache_date != Pool->cache_date) {
      Thread.cache_date = Pool->cache_date;
      thread_record_clear();
   }
}

int search_threads_grant(int interval, int64_t debt) {

   assert(interval > 0 && debt >= 0);

   int64_t limit = Pool->budget;
   int64_t given = Pool->granted.load(std::memory_order_relaxed);

   while (given + debt < limit) {

      // a share of what is left, so that the last nodes are spread over
      // every thread rather than taken whole by the first that asks
      int64_t left = limit - given - debt;
      int64_t share = left / (2 * Pool->count);
      if (share < 1) share = 1;
      if (share > interval) share = interval;

      if (Pool->granted.compare_exchange_weak(given, given + debt + share, std::memory_order_relaxed)) return int(share);
   }

   return 0;
}

void search_threads_publish(int id, int64_t node_count, int64_t tb_hits) {

   assert(id >= 0 && id < Pool->count);

   Pool->slot[id].node_count.store(node_count, std::memory_order_relaxed);
   Pool->slot[id].tb_hits.store(tb_hits, std::memory_order_relaxed);
}

int64_t search_threads_node_count() {

   int64_t sum = 0;

   for (int id = 1; id < Pool->count; id++) {
      sum += Pool->slot[id].node_count.load(std::memory_order_relaxed);
   }

   return sum;
}

// For the tests alone (declared in tests/support/engine.h, which checks that
// the report counts every helper once): it reads a slot of the pool, which
// this file alone sees.
int64_t search_threads_node_count_of(int id) {

   assert(id >= 0 && id < Pool->count);

   return Pool->slot[id].node_count.load(std::memory_order_relaxed);
}

int64_t search_threads_tb_hits() {

   int64_t sum = 0;

   for (int id = 1; id < Pool->count; id++) {
      sum += Pool->slot[id].tb_hits.load(std::memory_order_relaxed);
   }

   return sum;
}

void search_threads_set_depth(int id, int depth) {

   assert(id >= 0 && id < Pool->count);

   Pool->slot[id].depth.store(depth, std::memory_order_relaxed);
}

int search_threads_depth_among(int id, int depth, const int depths[], int count) {

   assert(id > 0 && id < count && depth >= 1);

   while (depth < MaxDepth - 1) {

      int at_depth = 0;

      for (int other = 0; other < count; other++) {
         if (other != id && depths[other] >= depth) at_depth++;
      }

      if (2 * at_depth < count) break;

      depth++;
   }

   return depth;
}

int search_threads_next_depth(int id, int depth) {

   assert(id > 0 && id < Pool->count);

   int count = Pool->count;
   int depths[ThreadsMax];

   for (int other = 0; other < count; other++) depths[other] = Pool->slot[other].depth.load(std::memory_order_relaxed);

   depth = search_threads_depth_among(id, depth, depths, count);

   search_threads_set_depth(id, depth);

   return depth;
}

// A result in one word, so that a reader never sees two results' halves:
// the depth in bits 0-7 (0: none), the move in bits 8-23, the score above.
static int64_t result_pack(int depth, int move, int value) {

   return int64_t(uint64_t(int64_t(value)) << 24) | (int64_t(move & 0xFFFF) << 8) | int64_t(depth & 0xFF);
}

void search_threads_publish_result(int id, const search_best_t * best) {

   assert(id > 0 && id < Pool->count);

   if (best->move == MoveNone || best->bound != SearchExact) return;

   Pool->slot[id].result.store(result_pack(best->depth, best->move, best->value), std::memory_order_relaxed);
}

bool search_threads_result(int id, int * depth, int * move, int * value) {

   assert(id > 0 && id < Pool->count);

   int64_t word = Pool->slot[id].result.load(std::memory_order_relaxed);

   *depth = int(word & 0xFF);
   *move = int((word >> 8) & 0xFFFF);
   *value = int(word >> 24);

   return *depth != 0;
}
