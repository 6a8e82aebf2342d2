// trans.h: the transposition table: search results keyed by position key,
// in clusters of 4 packed 16-byte entries, aged by a search date; shared by
// every search thread.

#ifndef QUORVIL_SEARCH_TRANS_H
#define QUORVIL_SEARCH_TRANS_H

#include <atomic>
#include <cassert>
#include <cstdint>

// Slots looked at per position: a cluster starting at the index position.
constexpr int TransClusterSize = 4;
// Dates run 0 .. TransDateNb - 1 and wrap around.
constexpr int TransDateNb = 16;
// The most threads whose new entries the table counts apart (the thread
// pool holds no more, which thread.cpp asserts).
constexpr int TransThreadsMax = 256;
// The depth of a bound or move that is not there.
constexpr int DepthNone = -128;

// One stored position, packed into 16 bytes (65536 entries per megabyte).
// Every thread probes and stores at once, so each field is read and written
// as an atomic of its size: a writer stores with release order and a reader
// loads the fields it returns with acquire order (the date alone, which a
// probe refreshes, is relaxed). version tells a reader whether the fields it
// read belong to one write: while several threads search, a writer makes it
// odd before its first field and even again after its last. Eight bits wrap
// after 128 writes, which a reader paused between its two loads of version
// would not see; so while several threads search, lock also carries a check
// word over the fields a probe returns (trans_check), and a probe whose
// fields come from two writes fails that check as well.
struct entry_t {
   uint32_t lock; // upper 32 bits of the position key; while several threads search, xor trans_check
   uint16_t move; // best move found, MoveNone if none
   int8_t depth; // greatest depth of any store of this position
   uint8_t date; // date of the last store or successful probe
   int8_t move_depth; // depth at which move was stored
   uint8_t version; // writes begun and ended: even at rest, odd while a thread writes (0 after a clear)
   int8_t min_depth; // depth of the lower bound
   int8_t max_depth; // depth of the upper bound
   int16_t min_value; // lower bound on the score (mates node-relative)
   int16_t max_value; // upper bound on the score (mates node-relative)
};

static_assert(sizeof(entry_t) == 16, "a table entry must pack into 16 bytes");

// One thread's count of the entries it wrote with the current date (64
// bits: the largest table has more entries than an int counts).
struct alignas(64) trans_count_t {
   int64_t filled;
};

// The table record.
struct trans {
   entry_t * entries; // null before trans_alloc
   uint64_t entry_count; // index positions + 3, so the last cluster has 4 slots
   uint32_t index_mask; // index positions - 1 (a power of two minus one; at most 2^32 positions)
   int date; // current date, 0 .. 15 (changed only while no search runs)
   int date_age[TransDateNb]; // (date - d) mod 16 for each date d
   bool concurrent; // several threads may write at once: each write makes version odd while it
                    // lasts, and lock carries the check word (false after trans_init; changed
                    // only while no search runs)
   int fill_threads; // threads that share the filling of a large table at a clear (1 after trans_init)
   // entries written with the current date (the hashfull count), by thread id:
   // each thread counts in a cache line of its own, as one count that every
   // thread wrote would travel between the cores at each new entry
   trans_count_t count[TransThreadsMax];
};

typedef trans trans_t;

// The engine's one table, shared by every search thread.
extern trans Trans[1];

// Gives the table the pool's answer to whether a helper is inside a search,
// which trans_clear asserts is not so (the table includes no search header).
void trans_set_busy_check(bool (* busy)());
// Sets up a table without storage (then cleared).
void trans_init(trans * table);
// The most index positions: the index is the low 32 bits of the key (65536 MB of entries).
constexpr uint64_t TransPositionsMax = uint64_t(1) << 32;

// Gives the table storage for the given power-of-two number of index
// positions (1 .. TransPositionsMax), cleared; storage the system cannot give is fatal.
void trans_alloc(trans * table, uint64_t positions);
// The same, but false when the system cannot give the storage: the old
// storage is released first (its entries are lost either way), so the table
// is then left without storage.
bool trans_alloc_try(trans * table, uint64_t positions);
// Releases the storage; the table is left without storage (its fill threads kept).
void trans_free(trans * table);
// Tells the table whether several threads may write it at once (only while
// no search runs); one thread alone needs no write protocol. The entries
// are kept: each lock gains or loses its check word.
void trans_set_concurrent(trans * table, bool concurrent);
// Tells the table how many threads may share the filling of its entries at
// each clear (held to 1 .. TransThreadsMax; the search's thread count: the
// cores the user gave the engine). The entries are the same bytes whoever writes them.
void trans_set_fill_threads(trans * table, int threads);
// The least bytes of entries a filling thread is given: below, starting a
// thread costs more than it saves.
constexpr uint64_t TransFillPartMin = uint64_t(8) << 20;
// Empties every entry and resets the date and the hashfull count; a table
// of more than TransFillPartMin bytes is filled by up to fill_threads threads.
void trans_clear(trans * table);
// Advances the date by one search (entries are kept but age by one).
void trans_inc_date(trans * table);
// Records a search result: best move, depth and lower/upper bounds (-/+ValueInf
// when none); thread is the id of the storing thread, whose count of new entries grows.
void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value, int thread);
// The entries written with the current date, by every thread.
int64_t trans_filled(const trans * table);
// The hashfull figure: filled entries per mille of the entry count.
double trans_hashfull(const trans * table);
// Sends the "info hashfull" line.
void trans_stats(const trans * table);
// Whether the table has storage and a consistent date.
bool trans_is_ok(const trans * table);

// The cluster of the key: 4 entries from the index position of its low 32 bits.
inline entry_t * trans_cluster(const trans * table, uint64_t key) {
   return &table->entries[uint32_t(key) & table->index_mask];
}

// One field of an entry, read as an atomic of its size (on this target the
// plain load: the atomics cost nothing over the fields they replace). A
// reader loads the fields it returns with acquire order, so that the
// version it reads after them is at least that of the write they came from.
template <typename T>
inline T trans_get(const T & field, std::memory_order order = std::memory_order_relaxed) {
   return std::atomic_ref<T>(const_cast<T &>(field)).load(order);
}

// One field of an entry, written as an atomic of its size (the plain store);
// a writer stores with release order, so that a reader who sees the field
// also sees the version that began the write.
template <typename T>
inline void trans_put(T & field, T value, std::memory_order order = std::memory_order_release) {
   std::atomic_ref<T>(field).store(value, order);
}

// The check word over the fields a probe returns: two writes that differ in
// any of them give different words but for one chance in 2^32.
inline uint32_t trans_check(int move, int min_depth, int max_depth, int min_value, int max_value) {
   uint64_t word = uint64_t(uint16_t(move)) | uint64_t(uint8_t(min_depth)) << 16 | uint64_t(uint8_t(max_depth)) << 24
                 | uint64_t(uint16_t(min_value)) << 32 | uint64_t(uint16_t(max_value)) << 48;
   word ^= word >> 29;
   word *= 0xBF58476D1CE4E5B9ull;
   word ^= word >> 32;
   return uint32_t(word);
}

// The probe while several threads search: the first entry of the cluster
// whose lock, its check word taken off, is the position's; a miss when its
// fields come from two writes (the version moved, or, should it have wrapped,
// the check word does not match).
bool trans_retrieve_concurrent(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value);

// Whether the position is stored; if so fills the move and both bounds with
// their depths (inline: every node of the full-width search asks).
inline bool trans_retrieve(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value) {

   assert(trans_is_ok(table));
   assert(move != nullptr && min_depth != nullptr && max_depth != nullptr);
   assert(min_value != nullptr && max_value != nullptr);

   if (table->concurrent) return trans_retrieve_concurrent(table, key, move, min_depth, max_depth, min_value, max_value);

   // one thread alone: no write is ever half done
   uint32_t lock = uint32_t(key >> 32);
   entry_t * entry = trans_cluster(table, key);

   // 1. the first entry of the cluster with the position's lock
   for (int i = 0; i < TransClusterSize; i++, entry++) {

      if (trans_get(entry->lock) == lock) {

         // 2. found: refresh its date (not counted in hashfull) and return it
         if (trans_get(entry->date) != table->date) trans_put(entry->date, uint8_t(table->date), std::memory_order_relaxed);

         *move = trans_get(entry->move);
         *min_depth = trans_get(entry->min_depth);
         *max_depth = trans_get(entry->max_depth);
         *min_value = trans_get(entry->min_value);
         *max_value = trans_get(entry->max_value);

         return true;
      }
   }

   // 3. not found
   return false;
}

#endif // !defined QUORVIL_SEARCH_TRANS_H
