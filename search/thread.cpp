// thread.cpp: the helper threads and what they publish.

#include "search/thread.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "eval/material.h"
#include "eval/pawn.h"
#include "frontend/util.h"
#include "position/board.h"
#include "search/search.h"
#include "search/trans.h"

// What one thread publishes while it searches, on a cache line of its own so
// that the owner's stores do not slow down the other threads.
struct alignas(64) thread_slot_t {
   std::atomic<int64_t> node_count; // nodes of the current search, as of the owner's last check
   std::atomic<int64_t> tb_hits; // endgame-table hits of the current search, as of the same check
   std::atomic<int> depth; // depth of the iteration the owner is searching
};

// The pool, shared by every thread. It is made once and never destroyed: a
// process that ends (quit, end of input, a fatal error) while helpers wait
// must not destroy the condition variable they wait on.
struct thread_pool_t {
   std::mutex mutex; // guards the fields up to quit
   std::condition_variable wake; // helpers wait here between searches
   std::condition_variable idle; // the main thread waits here for the helpers to leave a search
   int count = 1; // searching threads, main included (changed only while no search runs)
   int generation = 0; // searches started; a helper starts one when it changes
   int running = 0; // helpers still inside the current search
   int cache_date = 0; // times the evaluation weights changed (changed only while no search runs)
   bool quit = false; // the helpers end
   std::atomic<bool> stop { false }; // the main thread's search has ended
   std::thread * helpers[ThreadsMax] = {}; // helpers[1 .. count - 1]
   thread_slot_t slot[ThreadsMax]; // by thread id
};

static thread_pool_t * const Pool = new thread_pool_t;

// The life of helper id: its own caches, then one search per start signal
// until the pool ends it. generation is the pool's when the helper was made.
static void search_helper_thread(int id, int generation) {

   Thread.id = id;

   Thread.current.board = static_cast<board_t *>(my_malloc(int(sizeof(board_t))));
   material_alloc(Thread.cache->material);
   pawn_alloc(Thread.cache->pawn);

   std::unique_lock<std::mutex> lock(Pool->mutex);

   while (true) {

      Pool->wake.wait(lock, [&] { return Pool->quit || Pool->generation != generation; });
      if (Pool->quit) break;

      generation = Pool->generation;

      lock.unlock();
      search_helper();
      lock.lock();

      if (--Pool->running == 0) Pool->idle.notify_all();
   }

   lock.unlock();

   material_free(Thread.cache->material);
   pawn_free(Thread.cache->pawn);
   my_free(Thread.current.board);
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

   // the table's writes announce themselves only while another thread may read them
   trans_set_concurrent(Trans, Pool->count > 1);
}

int search_threads_count() {

   return Pool->count;
}

void search_threads_end() {

   search_threads_stop();
   search_threads_join();
}

void search_threads_start(bool helpers) {

   assert(search_is_main());

   if (Pool->count == 1) return;

   // a search without helpers still starts from zero counts, so that its
   // node counts are its own
   if (!helpers) {
      for (int id = 1; id < Pool->count; id++) {
         Pool->slot[id].node_count.store(0, std::memory_order_relaxed);
         Pool->slot[id].tb_hits.store(0, std::memory_order_relaxed);
      }
      return;
   }

   {
      std::lock_guard<std::mutex> lock(Pool->mutex);

      Pool->stop.store(false, std::memory_order_relaxed);

      for (int id = 0; id < Pool->count; id++) {
         Pool->slot[id].node_count.store(0, std::memory_order_relaxed);
         Pool->slot[id].tb_hits.store(0, std::memory_order_relaxed);
         Pool->slot[id].depth.store(0, std::memory_order_relaxed);
      }

      Pool->running = Pool->count - 1;
      Pool->generation++;
   }

   Pool->wake.notify_all();
}

void search_threads_stop() {

   assert(search_is_main());

   if (Pool->count == 1) return;

   Pool->stop.store(true, std::memory_order_relaxed);

   std::unique_lock<std::mutex> lock(Pool->mutex);
   Pool->idle.wait(lock, [] { return Pool->running == 0; });
}

bool search_threads_stopping() {

   return Pool->stop.load(std::memory_order_relaxed);
}

void search_threads_clear_caches() {

   assert(search_is_main());

   Pool->cache_date++;
}

void search_threads_check_caches() {

   assert(!search_is_main());

   if (Thread.cache_date != Pool->cache_date) {
      Thread.cache_date = Pool->cache_date;
      material_clear(Thread.cache->material);
      pawn_clear(Thread.cache->pawn);
   }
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

int search_threads_next_depth(int id, int depth) {

   assert(id > 0 && id < Pool->count);

   int count = Pool->count;

   while (depth < MaxDepth - 1) {

      int at_depth = 0;

      for (int other = 0; other < count; other++) {
         if (other != id && Pool->slot[other].depth.load(std::memory_order_relaxed) >= depth) at_depth++;
      }

      if (2 * at_depth < count) break;

      depth++;
   }

   search_threads_set_depth(id, depth);

   return depth;
}
