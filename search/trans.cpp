// trans.cpp: the transposition table.

#include "search/trans.h"

#include <atomic>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstring>

#include "frontend/protocol.h"
#include "frontend/util.h"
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

// Writes the entry into the slot, the check mixed into its first word.
static inline void trans_encode(trans_slot_t * slot, const entry_t * entry) {
   uint64_t words[2];
   std::memcpy(words, entry, sizeof(words));
   trans_save(&slot->word[0], words[0] ^ trans_fold(words[1]));
   trans_save(&slot->word[1], words[1]);
}

// Counts one more entry of the current date. The count is only a statistic:
// a relaxed load and store stay free of data races and cost what a plain
// increment does, at the price of an increment lost now and then when two
// threads count at the same moment.
static inline void trans_count_new(trans * table) {
   std::atomic_ref<int> filled(table->filled);
   filled.store(filled.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void trans_init(trans * table) {

   table->entries = nullptr;
   table->entry_count = 0;
   table->index_mask = 0;

   trans_clear(table);
}

void trans_alloc(trans * table, uint32_t positions) {

   assert(positions >= 1 && (positions & (positions - 1)) == 0);

   // a second allocation replaces the first rather than leaking it
   if (table->entries != nullptr) trans_free(table);

   size_t bytes = (size_t(positions) + TransClusterSize - 1) * sizeof(trans_slot_t);
   if (bytes > size_t(INT_MAX)) my_fatal("trans_alloc(): table too large\n");

   table->index_mask = positions - 1;
   table->entry_count = positions + TransClusterSize - 1;
   // my_malloc's blocks are aligned for any scalar, 16 bytes on this target
   table->entries = static_cast<trans_slot_t *>(my_malloc(int(bytes)));

   trans_clear(table);
}

void trans_free(trans * table) {

   if (table->entries != nullptr) my_free(table->entries);

   table->entries = nullptr;
   table->entry_count = 0;
   table->index_mask = 0;
}

void trans_clear(trans * table) {

   trans_set_date(table, 0);
   table->filled = 0;

   entry_t blank;
   blank.lock = 0;
   blank.move = MoveNone;
   blank.depth = DepthNone;
   blank.date = uint8_t(table->date);
   blank.move_depth = DepthNone;
   blank.flags = 0;
   blank.min_depth = DepthNone;
   blank.max_depth = DepthNone;
   blank.min_value = -ValueInf;
   blank.max_value = +ValueInf;

   // every slot gets the same two words, so plain stores of them (which the
   // compiler turns into vector stores) leave the table as trans_encode would,
   // in a fraction of the instructions; no search runs during a clear
   uint64_t words[2];
   static_assert(sizeof(words) == sizeof(entry_t));
   std::memcpy(words, &blank, sizeof(words));
   words[0] ^= trans_fold(words[1]);

   trans_slot_t * slots = table->entries;
   size_t count = table->entry_count;

#pragma GCC unroll 8
   for (size_t i = 0; i < count; i++) {
      slots[i].word[0] = words[0];
      slots[i].word[1] = words[1];
   }
}

void trans_inc_date(trans * table) {

   trans_set_date(table, (table->date + 1) % TransDateNb);
   table->filled = 0;
}

// Whether writing the entry now makes it one more entry of the current date.
// An entry never written since the clear counts as well: right after a clear
// it already carries the current date, yet it holds nothing.
static inline bool trans_is_new(const trans * table, int date, int depth) {
   return date != table->date || depth == DepthNone;
}

static_assert(offsetof(entry_t, lock) == 0 && offsetof(entry_t, depth) == 6 && offsetof(entry_t, date) == 7,
              "the first word holds the lock in its low half, depth and date in its top bytes");

// The date and depth bytes of a slot's first word (outside the check fold).
static inline int trans_word_date(uint64_t word_0) { return int(uint8_t(word_0 >> 56)); }
static inline int trans_word_depth(uint64_t word_0) { return int(int8_t(uint8_t(word_0 >> 48))); }

void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value) {

   assert(trans_is_ok(table));
   assert(depth > DepthNone && depth <= 127);
   assert(min_value >= -ValueInf && min_value <= +ValueInf);
   assert(max_value >= -ValueInf && max_value <= +ValueInf);

   uint32_t lock = uint32_t(key >> 32);
   trans_slot_t * slot = trans_cluster(table, key);
   trans_slot_t * best_slot = nullptr;
   uint64_t best_word_0 = 0;
   int best_score = -32767;

   // 1. look at the 4 entries of the cluster in order
   for (int i = 0; i < TransClusterSize; i++, slot++) {

      uint64_t word_0 = trans_load(&slot->word[0]);
      uint64_t word_1 = trans_load(&slot->word[1]);

      // 2. the position is there: each part is replaced only by a result of at least its depth
      if (uint32_t(word_0 ^ trans_fold(word_1)) == lock) {

         entry_t entry[1];
         trans_decode(entry, word_0, word_1);

         if (trans_is_new(table, entry->date, entry->depth)) trans_count_new(table);
         entry->date = uint8_t(table->date);

         if (depth > entry->depth) entry->depth = int8_t(depth);

         if (move != MoveNone && depth >= entry->move_depth) {
            entry->move = uint16_t(move);
            entry->move_depth = int8_t(depth);
         }

         if (min_value > -ValueInf && depth >= entry->min_depth) {
            entry->min_value = int16_t(min_value);
            entry->min_depth = int8_t(depth);
         }

         if (max_value < +ValueInf && depth >= entry->max_depth) {
            entry->max_value = int16_t(max_value);
            entry->max_depth = int8_t(depth);
         }

         trans_encode(slot, entry);
         return;
      }

      // 3. old entries go first, then the shallowest
      int score = table->date_age[trans_word_date(word_0)] * 256 - trans_word_depth(word_0);
      if (score > best_score) {
         best_slot = slot;
         best_word_0 = word_0;
         best_score = score;
      }
   }

   // 4. no entry matched: overwrite the chosen one
   assert(best_slot != nullptr);

   if (trans_is_new(table, trans_word_date(best_word_0), trans_word_depth(best_word_0))) trans_count_new(table);

   entry_t entry[1];
   entry->lock = lock;
   entry->move = uint16_t(move);
   entry->depth = int8_t(depth);
   entry->date = uint8_t(table->date);
   entry->move_depth = int8_t(move != MoveNone ? depth : DepthNone);
   entry->flags = 0;
   entry->min_depth = int8_t(min_value > -ValueInf ? depth : DepthNone);
   entry->max_depth = int8_t(max_value < +ValueInf ? depth : DepthNone);
   entry->min_value = int16_t(min_value);
   entry->max_value = int16_t(max_value);

   trans_encode(best_slot, entry);
}

double trans_hashfull(const trans * table) {

   if (table->entry_count == 0) return 0.0;

   int filled = std::atomic_ref<int>(const_cast<int &>(table->filled)).load(std::memory_order_relaxed);

   return double(filled) / double(table->entry_count) * 1000.0;
}

void trans_stats(const trans * table) {

   send("info hashfull %.0f", trans_hashfull(table));
}

void trans_slot_read(const trans_slot_t * slot, entry_t * entry) {

   trans_decode(entry, slot->word[0], slot->word[1]);
}

bool trans_is_ok(const trans * table) {

   if (table == nullptr) return false;
   if (table->entries == nullptr) return false;
   if (table->entry_count == 0) return false;
   // one index position (mask 0) is a valid, if tiny, table
   if (((table->index_mask + 1) & table->index_mask) != 0) return false;
   if (table->entry_count != table->index_mask + TransClusterSize) return false;
   if (table->date < 0 || table->date >= TransDateNb) return false;

   for (int d = 0; d < TransDateNb; d++) {
      if (table->date_age[d] != (table->date - d + TransDateNb) % TransDateNb) return false;
   }

   return true;
}
