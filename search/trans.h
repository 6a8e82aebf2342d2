// trans.h: the transposition table: search results keyed by position key,
// in clusters of 4 packed 16-byte entries, aged by a search date; shared by
// every search thread.

#ifndef QUORVIL_SEARCH_TRANS_H
#define QUORVIL_SEARCH_TRANS_H

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>

// Slots looked at per position: a cluster starting at the index position.
constexpr int TransClusterSize = 4;
// Dates run 0 .. TransDateNb - 1 and wrap around.
constexpr int TransDateNb = 16;
// The depth of a bound or move that is not there.
constexpr int DepthNone = -128;

// One stored position, packed into 16 bytes (65536 entries per megabyte).
struct entry_t {
   uint32_t lock; // upper 32 bits of the position key
   uint16_t move; // best move found, MoveNone if none
   int8_t depth; // greatest depth of any store of this position
   uint8_t date; // date of the last store or successful probe
   int8_t move_depth; // depth at which move was stored
   uint8_t flags; // always 0
   int8_t min_depth; // depth of the lower bound
   int8_t max_depth; // depth of the upper bound
   int16_t min_value; // lower bound on the score (mates node-relative)
   int16_t max_value; // upper bound on the score (mates node-relative)
};

static_assert(sizeof(entry_t) == 16, "a table entry must pack into 16 bytes");

// One slot of the table: an entry_t as two 64-bit words, each read and
// written whole (relaxed atomics, as every search thread probes and stores
// at once). The first word (lock, move, depth, date) is stored with its lock
// XOR a fold of the second, so a slot whose two words come from different
// writes fails its lock test and reads as another position.
struct alignas(16) trans_slot_t {
   uint64_t word[2];
};

static_assert(sizeof(trans_slot_t) == sizeof(entry_t), "a slot holds exactly one entry");

// The table record.
struct trans {
   trans_slot_t * entries; // null before trans_alloc
   uint32_t entry_count; // index positions + 3, so the last cluster has 4 slots
   uint32_t index_mask; // index positions - 1 (a power of two minus one)
   int date; // current date, 0 .. 15 (changed only while no search runs)
   int date_age[TransDateNb]; // (date - d) mod 16 for each date d
   int filled; // entries written with the current date (hashfull count); read and
               // written as a relaxed atomic, so with several threads a count may be lost
};

typedef trans trans_t;

// The engine's one table, shared by every search thread.
extern trans Trans[1];

// Sets up a table without storage (then cleared).
void trans_init(trans * table);
// Gives the table storage for the given power-of-two number of index positions, cleared.
void trans_alloc(trans * table, uint32_t positions);
// Releases the storage; the table is left without storage.
void trans_free(trans * table);
// Empties every entry and resets the date and the hashfull count.
void trans_clear(trans * table);
// Advances the date by one search (entries are kept but age by one).
void trans_inc_date(trans * table);
// Records a search result: best move, depth and lower/upper bounds (-/+ValueInf when none).
void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value);
// The hashfull figure: filled entries per mille of the entry count.
double trans_hashfull(const trans * table);
// Sends the "info hashfull" line.
void trans_stats(const trans * table);
// The entry a slot holds, its lock with the check undone (while no search runs).
void trans_slot_read(const trans_slot_t * slot, entry_t * entry);
// Whether the table has storage and a consistent date.
bool trans_is_ok(const trans * table);

// The cluster of the key: 4 slots from the index position of its low 32 bits.
inline trans_slot_t * trans_cluster(const trans * table, uint64_t key) {
   return &table->entries[uint32_t(key) & table->index_mask];
}

// The check mixed into the lock: both halves of the second word. Two writes
// that leave different second words fold alike only by chance (one in 2^32).
inline uint64_t trans_fold(uint64_t word) {
   return (word ^ (word >> 32)) & 0xFFFFFFFFu;
}

// One word of a slot, read whole; another thread may be writing the slot.
inline uint64_t trans_load(uint64_t * word) {
   return std::atomic_ref<uint64_t>(*word).load(std::memory_order_relaxed);
}

// One word of a slot, written whole.
inline void trans_save(uint64_t * word, uint64_t value) {
   std::atomic_ref<uint64_t>(*word).store(value, std::memory_order_relaxed);
}

// The entry of the two words as read (first word still carrying the check).
inline void trans_decode(entry_t * entry, uint64_t word_0, uint64_t word_1) {
   uint64_t words[2] = { word_0 ^ trans_fold(word_1), word_1 };
   std::memcpy(entry, words, sizeof(words));
}

// Whether the position is stored; if so fills the move and both bounds with
// their depths (inline: every node of the full-width search asks).
inline bool trans_retrieve(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value) {

   assert(trans_is_ok(table));
   assert(move != nullptr && min_depth != nullptr && max_depth != nullptr);
   assert(min_value != nullptr && max_value != nullptr);

   uint32_t lock = uint32_t(key >> 32);
   trans_slot_t * slot = trans_cluster(table, key);

   // 1. the first entry of the cluster with the position's lock
   for (int i = 0; i < TransClusterSize; i++, slot++) {

      uint64_t word_0 = trans_load(&slot->word[0]);
      uint64_t word_1 = trans_load(&slot->word[1]);

      if (uint32_t(word_0 ^ trans_fold(word_1)) == lock) {

         entry_t entry[1];
         trans_decode(entry, word_0, word_1);

         // 2. found: refresh its date (not counted in hashfull) and return it;
         // the date is outside the check fold, so the first word changes alone
         if (entry->date != table->date) {
            uint64_t date_mask = uint64_t(0xFF) << 56;
            trans_save(&slot->word[0], (word_0 & ~date_mask) | (uint64_t(uint8_t(table->date)) << 56));
         }

         *move = entry->move;
         *min_depth = entry->min_depth;
         *max_depth = entry->max_depth;
         *min_value = entry->min_value;
         *max_value = entry->max_value;

         return true;
      }
   }

   // 3. not found
   return false;
}

#endif // !defined QUORVIL_SEARCH_TRANS_H
