// trans.cpp: the transposition table.

#include "search/trans.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/util.h"
#include "position/move.h"
#include "search/value.h"

trans Trans[1];

// Recomputes how many searches ago each date was current.
static void trans_set_date(trans * table, int date) {

   assert(date >= 0 && date < TransDateNb);

   table->date = date;

   for (int d = 0; d < TransDateNb; d++) {
      table->date_age[d] = (table->date - d + TransDateNb) % TransDateNb;
   }
}

// Begins a write of the entry: its version from even to odd. False while
// another thread writes it; the store is then dropped. With one thread no
// reader can meet a write half done, so the version stays as it is (even).
static inline bool trans_write_begin(const trans * table, entry_t * entry) {
   if (!table->concurrent) return true;
   std::atomic_ref<uint8_t> version(entry->version);
   uint8_t even = version.load(std::memory_order_relaxed);
   return (even & 1) == 0
       && version.compare_exchange_strong(even, uint8_t(even + 1), std::memory_order_acquire, std::memory_order_relaxed);
}

// Ends the write: the version even again.
static inline void trans_write_end(const trans * table, entry_t * entry) {
   if (!table->concurrent) return;
   std::atomic_ref<uint8_t> version(entry->version);
   version.store(uint8_t(version.load(std::memory_order_relaxed) + 1), std::memory_order_release);
}

// Counts one more entry of the current date, in the running thread's own
// count: it alone writes it, so a relaxed load and store lose no increment,
// cost what a plain increment does, and let the main thread read the count.
static inline void trans_count_new(trans * table, int thread) {
   assert(thread >= 0 && thread < TransThreadsMax);
   std::atomic_ref<int64_t> filled(table->count[thread].filled);
   filled.store(filled.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Zeroes every thread's count; no search runs.
static void trans_count_clear(trans * table) {
   for (int id = 0; id < TransThreadsMax; id++) table->count[id].filled = 0;
}

// The check word of the entry's fields as they stand.
static inline uint32_t trans_entry_check(const entry_t * entry) {
   return trans_check(trans_get(entry->move, std::memory_order_acquire), trans_get(entry->min_depth, std::memory_order_acquire),
                      trans_get(entry->max_depth, std::memory_order_acquire), trans_get(entry->min_value, std::memory_order_acquire),
                      trans_get(entry->max_value, std::memory_order_acquire));
}

// The position lock of the entry: the stored lock, its check word taken off
// while several threads search.
static inline uint32_t trans_entry_lock(const trans * table, const entry_t * entry) {
   uint32_t lock = trans_get(entry->lock, std::memory_order_acquire);
   return table->concurrent ? lock ^ trans_entry_check(entry) : lock;
}

// Writes the entry's lock, with the check word of the fields just written
// while several threads search (the last field of a write).
static inline void trans_put_lock(const trans * table, entry_t * entry, uint32_t lock) {
   trans_put(entry->lock, table->concurrent ? lock ^ trans_entry_check(entry) : lock);
}

// The pool's answer to whether a helper is inside a search (null before the pool is made).
static bool (* TransBusy)() = nullptr;

void trans_set_busy_check(bool (* busy)()) {
   TransBusy = busy;
}

void trans_init(trans * table) {

   table->entries = nullptr;
   table->entry_count = 0;
   table->index_mask = 0;
   table->concurrent = false;
   table->fill_threads = 1;

   trans_clear(table);
}

void trans_set_fill_threads(trans * table, int threads) {

   if (threads < 1) threads = 1;
   if (threads > TransThreadsMax) threads = TransThreadsMax;

   table->fill_threads = threads;
}

void trans_set_concurrent(trans * table, bool concurrent) {

   if (concurrent == table->concurrent) return;

   table->concurrent = concurrent;

   // the check word goes on or off every lock: xor is its own inverse
   for (uint64_t i = 0; i < table->entry_count; i++) {
      entry_t * entry = &table->entries[i];
      entry->lock ^= trans_entry_check(entry);
   }
}

bool trans_retrieve_concurrent(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value) {

   uint32_t lock = uint32_t(key >> 32);
   entry_t * entry = trans_cluster(table, key);

   for (int i = 0; i < TransClusterSize; i++, entry++) {

      // 1. the fields, read between two loads of the version
      std::atomic_ref<uint8_t> version(entry->version);
      uint8_t before = version.load(std::memory_order_acquire);

      uint32_t entry_lock = trans_get(entry->lock, std::memory_order_acquire);
      int entry_move = trans_get(entry->move, std::memory_order_acquire);
      int entry_min_depth = trans_get(entry->min_depth, std::memory_order_acquire);
      int entry_max_depth = trans_get(entry->max_depth, std::memory_order_acquire);
      int entry_min_value = trans_get(entry->min_value, std::memory_order_acquire);
      int entry_max_value = trans_get(entry->max_value, std::memory_order_acquire);

      uint8_t after = version.load(std::memory_order_relaxed);

      // 2. another position, or fields of two writes whose check word fails
      if ((entry_lock ^ trans_check(entry_move, entry_min_depth, entry_max_depth, entry_min_value, entry_max_value)) != lock) continue;

      // 3. the position, but a write was under way meanwhile: a miss
      if ((before & 1) != 0 || after != before) return false;

      // 4. refresh its date (not counted in hashfull) and return it
      if (trans_get(entry->date) != table->date) trans_put(entry->date, uint8_t(table->date), std::memory_order_relaxed);

      *move = entry_move;
      *min_depth = entry_min_depth;
      *max_depth = entry_max_depth;
      *min_value = entry_min_value;
      *max_value = entry_max_value;

      return true;
   }

   return false;
}

void trans_alloc(trans * table, uint64_t positions) {

   if (!trans_alloc_try(table, positions)) {
      my_fatal("trans_alloc(): no memory for %llu MB of entries\n", (unsigned long long) (positions >> 16));
   }
}

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(QUORVIL_FUZZ)

// The 2 MB blocks of memory the system has free right now, read from
// /proc/buddyinfo (each zone's free blocks by order, in pages); -1 when it
// cannot tell.
static int64_t trans_free_huge_pages() {

   const long page = sysconf(_SC_PAGESIZE);
   if (page <= 0 || (size_t(2) << 20) % size_t(page) != 0) return -1;

   int huge_order = 0;
   while ((size_t(page) << huge_order) < (size_t(2) << 20)) huge_order++;

   FILE * file = fopen("/proc/buddyinfo", "r");
   if (file == nullptr) return -1;

   int64_t blocks = 0;
   bool read = false;
   char line[512];

   while (fgets(line, sizeof(line), file) != nullptr) {

      // "Node 0, zone   Normal   c0 c1 ... c10": the counts follow the zone's name
      const char * ptr = strstr(line, "zone");
      if (ptr == nullptr) continue;
      ptr += 4;
      while (*ptr == ' ' || *ptr == '\t') ptr++;
      while (*ptr != '\0' && *ptr != ' ' && *ptr != '\t') ptr++;

      for (int order = 0; order < 40; order++) {
         long long count;
         int used;
         if (sscanf(ptr, "%lld%n", &count, &used) != 1 || count < 0) break;
         ptr += used;
         if (order >= huge_order) blocks += int64_t(count) << (order - huge_order);
         read = true;
      }
   }

   fclose(file);

   return read ? blocks : -1;
}

#endif

// Storage for the entries. Probes land anywhere in the table, and with
// 4 KB pages nearly every one also misses the processor's page-table cache:
// where the system gives 2 MB pages on request (Linux), the table is aligned
// to them and asks for them. Only where the entries live changes.
static entry_t * trans_storage(size_t size) {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(QUORVIL_FUZZ)
   constexpr size_t HugePage = size_t(2) << 20;
   if (size >= HugePage) {
      void * storage = nullptr;
      if (posix_memalign(&storage, HugePage, size) != 0) return nullptr;

      // only the whole 2 MB pages: the three entries past the last index
      // position (the last cluster's) would take a 2 MB page of their own,
      // and stay on a small one instead
      const size_t whole = size & ~(HugePage - 1);
      if (whole < size) madvise(static_cast<char *>(storage) + whole, size - whole, MADV_NOHUGEPAGE);

      // and only as many as the system has free: a 2 MB page it must first
      // make, by moving other memory about, costs far more at the first
      // touch than the 512 small pages it stands for (seconds for a table
      // of gigabytes), so the rest of the table keeps small pages; a
      // refusal keeps small pages too
      size_t huge = whole;
      const int64_t free_pages = trans_free_huge_pages();
      if (free_pages >= 0) {
         // a margin for what the other processes take meanwhile
         const uint64_t usable = uint64_t(free_pages - free_pages / 8);
         if (usable < huge / HugePage) huge = size_t(usable) * HugePage;
      }
      if (huge > 0) madvise(storage, huge, MADV_HUGEPAGE);

      return static_cast<entry_t *>(storage);
   }
#endif

   return static_cast<entry_t *>(my_malloc_try(size));
}

bool trans_alloc_try(trans * table, uint64_t positions) {

   assert(positions >= 1 && positions <= TransPositionsMax && (positions & (positions - 1)) == 0);

   // a helper inside a search would probe the storage as it is released
   assert(TransBusy == nullptr || !TransBusy());

   // the old storage goes first: going from one large table to another then
   // needs the new size alone rather than both at once
   if (table->entries != nullptr) trans_free(table);

   uint64_t entry_count = positions + TransClusterSize - 1;
   entry_t * entries = trans_storage(size_t(entry_count) * sizeof(entry_t));
   if (entries == nullptr) return false;

   table->index_mask = uint32_t(positions - 1);
   table->entry_count = entry_count;
   table->entries = entries;

   trans_clear(table);

   return true;
}

void trans_free(trans * table) {

   if (table->entries != nullptr) my_free(table->entries);

   table->entries = nullptr;
   table->entry_count = 0;
   table->index_mask = 0;
}

// Whether the processor has 32-byte stores, asked once (the plain executable
// may not assume them). The processor model is read first: a static
// initialiser may run before the runtime's own constructor has read it.
static bool trans_fill_avx_supported() {
   __builtin_cpu_init();
   return __builtin_cpu_supports("avx") != 0;
}

static const bool TransFillAvx = trans_fill_avx_supported();

// Writes the blank entry into every entry, two to a 32-byte store: the same
// 16 bytes land in every entry as with one store per entry, in half the
// instructions.
[[gnu::target("avx"), gnu::noinline]] static void trans_fill_avx(entry_t * entries, size_t count, const entry_t * blank) {

   static_assert(sizeof(entry_t) == 16);

   __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blank));
   __m256i two = _mm256_set_m128i(one, one);

   size_t i = 0;

   // sixteen stores a turn, written out: the unroll pragma is not kept once
   // the routine is also a thread's entry, and a store a turn costs the
   // loop's count and jump again for every two entries
   for (; i + 32 <= count; i += 32) {
      __m256i * block = reinterpret_cast<__m256i *>(&entries[i]);
      for (int k = 0; k < 16; k++) _mm256_storeu_si256(block + k, two);
   }

   for (; i + 2 <= count; i += 2) _mm256_storeu_si256(reinterpret_cast<__m256i *>(&entries[i]), two);

   if (i < count) std::memcpy(&entries[i], blank, sizeof(entry_t));
}

// Writes the blank entry into count entries from entries.
static void trans_fill(entry_t * entries, size_t count, const entry_t * blank) {

   if (TransFillAvx) {
      trans_fill_avx(entries, count, blank);
   } else {
#pragma GCC unroll 32
      for (size_t i = 0; i < count; i++) std::memcpy(&entries[i], blank, sizeof(entry_t));
   }
}

void trans_clear(trans * table) {

   // a helper inside a search would probe entries as they are rewritten
   assert(TransBusy == nullptr || !TransBusy());

   trans_set_date(table, 0);
   trans_count_clear(table);

   entry_t blank;
   blank.move = MoveNone;
   blank.depth = DepthNone;
   blank.date = uint8_t(table->date);
   blank.move_depth = DepthNone;
   blank.version = 0;
   blank.min_depth = DepthNone;
   blank.max_depth = DepthNone;
   blank.min_value = -ValueInf;
   blank.max_value = +ValueInf;

   // an empty entry holds lock 0 in either mode: with several threads the
   // stored lock carries the check word of the entry's fields
   blank.lock = table->concurrent ? trans_check(blank.move, blank.min_depth, blank.max_depth, blank.min_value, blank.max_value) : 0;

   // every entry gets the same 16 bytes: copied as one block (which the
   // compiler makes one vector store, 32 to a turn of the loop) they leave
   // the table as field-by-field writes would, in a fraction of the
   // instructions; no search runs meanwhile
   entry_t * entries = table->entries;
   size_t count = table->entry_count;

   // a large table is shared out: its first clear is where the system
   // gives it memory, page by page, and several cores take the page faults
   // (and the clearing of each page) at once; each thread's part is whole
   // 2 MB pages, so that no page is first touched by two of them
   uint64_t parts = uint64_t(count) * sizeof(entry_t) / TransFillPartMin;
   if (parts > uint64_t(table->fill_threads)) parts = uint64_t(table->fill_threads);

   if (parts <= 1) {
      trans_fill(entries, count, &blank);
      return;
   }

   constexpr size_t PageEntries = (size_t(2) << 20) / sizeof(entry_t);
   size_t part = (count + size_t(parts) - 1) / size_t(parts);
   part = (part + PageEntries - 1) / PageEntries * PageEntries;

   std::thread helpers[TransThreadsMax];

   for (size_t p = 1; p < parts && p * part < count; p++) {
      size_t begin = p * part;
      size_t length = (count - begin < part) ? count - begin : part;
      try {
         helpers[p] = std::thread(trans_fill, entries + begin, length, &blank);
      } catch (const std::system_error &) {
         trans_fill(entries + begin, length, &blank); // a thread the system refuses: this one does its part
      }
   }

   trans_fill(entries, (part < count) ? part : count, &blank);

   for (std::thread & helper : helpers) {
      if (helper.joinable()) helper.join();
   }
}

void trans_inc_date(trans * table) {

   trans_set_date(table, (table->date + 1) % TransDateNb);
   trans_count_clear(table);
}

// Whether writing the entry now makes it one more entry of the current date.
// An entry never written since the clear counts as well: right after a clear
// it already carries the current date, yet it holds nothing.
static inline bool trans_is_new(const trans * table, const entry_t * entry) {
   return trans_get(entry->date) != table->date || trans_get(entry->depth) == DepthNone;
}

void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value, int thread) {

   assert(trans_is_ok(table));
   assert(depth > DepthNone && depth <= 127);
   assert(min_value >= -ValueInf && min_value <= +ValueInf);
   assert(max_value >= -ValueInf && max_value <= +ValueInf);

   uint32_t lock = uint32_t(key >> 32);
   entry_t * entry = trans_cluster(table, key);
   entry_t * best_entry = nullptr;
   int best_score = -32767;

   // 1. look at the 4 entries of the cluster in order
   for (int i = 0; i < TransClusterSize; i++, entry++) {

      // 2. the position is there: each part is replaced only by a result of at least its depth
      if (trans_entry_lock(table, entry) == lock) {

         // another thread may have put another position here meanwhile
         if (!trans_write_begin(table, entry)) return;
         if (trans_entry_lock(table, entry) != lock) {
            trans_write_end(table, entry);
            return;
         }

         if (trans_is_new(table, entry)) trans_count_new(table, thread);
         trans_put(entry->date, uint8_t(table->date));

         if (depth > trans_get(entry->depth)) trans_put(entry->depth, int8_t(depth));

         if (move != MoveNone && depth >= trans_get(entry->move_depth)) {
            trans_put(entry->move, uint16_t(move));
            trans_put(entry->move_depth, int8_t(depth));
         }

         if (min_value > -ValueInf && depth >= trans_get(entry->min_depth)) {
            trans_put(entry->min_value, int16_t(min_value));
            trans_put(entry->min_depth, int8_t(depth));
         }

         if (max_value < +ValueInf && depth >= trans_get(entry->max_depth)) {
            trans_put(entry->max_value, int16_t(max_value));
            trans_put(entry->max_depth, int8_t(depth));
         }

         if (table->concurrent) trans_put_lock(table, entry, lock);

         trans_write_end(table, entry);
         return;
      }

      // 3. old entries go first, then the shallowest
      int score = table->date_age[trans_get(entry->date)] * 256 - trans_get(entry->depth);
      if (score > best_score) {
         best_entry = entry;
         best_score = score;
      }
   }

   // 4. no entry matched: overwrite the chosen one
   assert(best_entry != nullptr);
   entry = best_entry;

   if (!trans_write_begin(table, entry)) return;

   if (trans_is_new(table, entry)) trans_count_new(table, thread);

   trans_put(entry->depth, int8_t(depth));
   trans_put(entry->date, uint8_t(table->date));
   trans_put(entry->move, uint16_t(move));
   trans_put(entry->move_depth, int8_t(move != MoveNone ? depth : DepthNone));
   trans_put(entry->min_value, int16_t(min_value));
   trans_put(entry->min_depth, int8_t(min_value > -ValueInf ? depth : DepthNone));
   trans_put(entry->max_value, int16_t(max_value));
   trans_put(entry->max_depth, int8_t(max_value < +ValueInf ? depth : DepthNone));
   trans_put_lock(table, entry, lock);

   trans_write_end(table, entry);
}

int64_t trans_filled(const trans * table) {

   int64_t filled = 0;

   for (int id = 0; id < TransThreadsMax; id++) {
      filled += std::atomic_ref<int64_t>(const_cast<int64_t &>(table->count[id].filled)).load(std::memory_order_relaxed);
   }

   return filled;
}

double trans_hashfull(const trans * table) {

   if (table->entry_count == 0) return 0.0;

   // two threads that wrote one entry at once may both have counted it
   uint64_t filled = uint64_t(trans_filled(table));
   if (filled > table->entry_count) filled = table->entry_count;

   return double(filled) / double(table->entry_count) * 1000.0;
}

void trans_stats(const trans * table) {

   send("info hashfull %.0f", trans_hashfull(table));
}

bool trans_is_ok(const trans * table) {

   if (table == nullptr) return false;
   if (table->entries == nullptr) return false;
   if (table->entry_count == 0) return false;
   // one index position (mask 0) is a valid, if tiny, table
   if (((table->index_mask + 1) & table->index_mask) != 0) return false;
   if (table->entry_count != uint64_t(table->index_mask) + TransClusterSize) return false;
   if (table->date < 0 || table->date >= TransDateNb) return false;

   for (int d = 0; d < TransDateNb; d++) {
      if (table->date_age[d] != (table->date - d + TransDateNb) % TransDateNb) return false;
   }

   return true;
}
