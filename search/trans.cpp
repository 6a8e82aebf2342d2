// trans.cpp: the transposition table.

#include "search/trans.h"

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

// The cluster of the key: 4 entries from the index position of its low 32 bits.
static inline entry_t * trans_cluster(const trans * table, uint64_t key) {
   return &table->entries[uint32_t(key) & table->index_mask];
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

   size_t bytes = (size_t(positions) + TransClusterSize - 1) * sizeof(entry_t);
   if (bytes > size_t(INT_MAX)) my_fatal("trans_alloc(): table too large\n");

   table->index_mask = positions - 1;
   table->entry_count = positions + TransClusterSize - 1;
   table->entries = static_cast<entry_t *>(my_malloc(int(bytes)));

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

   // every entry gets the same 16 bytes: copied as one block (which the
   // compiler makes one vector store) they leave the table as field-by-field
   // writes would, in a fraction of the instructions
   entry_t * entries = table->entries;
   size_t count = table->entry_count;

#pragma GCC unroll 8
   for (size_t i = 0; i < count; i++) std::memcpy(&entries[i], &blank, sizeof(entry_t));
}

void trans_inc_date(trans * table) {

   trans_set_date(table, (table->date + 1) % TransDateNb);
   table->filled = 0;
}

// Whether writing the entry now makes it one more entry of the current date.
// An entry never written since the clear counts as well: right after a clear
// it already carries the current date, yet it holds nothing.
static inline bool trans_is_new(const trans * table, const entry_t * entry) {
   return entry->date != table->date || entry->depth == DepthNone;
}

void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value) {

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
      if (entry->lock == lock) {

         if (trans_is_new(table, entry)) table->filled++;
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

         return;
      }

      // 3. old entries go first, then the shallowest
      int score = table->date_age[entry->date] * 256 - entry->depth;
      if (score > best_score) {
         best_entry = entry;
         best_score = score;
      }
   }

   // 4. no entry matched: overwrite the chosen one
   assert(best_entry != nullptr);
   entry = best_entry;

   if (trans_is_new(table, entry)) table->filled++;

   entry->lock = lock;
   entry->depth = int8_t(depth);
   entry->date = uint8_t(table->date);
   entry->move = uint16_t(move);
   entry->move_depth = int8_t(move != MoveNone ? depth : DepthNone);
   entry->min_value = int16_t(min_value);
   entry->min_depth = int8_t(min_value > -ValueInf ? depth : DepthNone);
   entry->max_value = int16_t(max_value);
   entry->max_depth = int8_t(max_value < +ValueInf ? depth : DepthNone);
}

bool trans_retrieve(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value) {

   assert(trans_is_ok(table));
   assert(move != nullptr && min_depth != nullptr && max_depth != nullptr);
   assert(min_value != nullptr && max_value != nullptr);

   uint32_t lock = uint32_t(key >> 32);
   entry_t * entry = trans_cluster(table, key);

   // 1. the first entry of the cluster with the position's lock
   for (int i = 0; i < TransClusterSize; i++, entry++) {

      if (entry->lock == lock) {

         // 2. found: refresh its date (not counted in hashfull) and return it
         if (entry->date != table->date) entry->date = uint8_t(table->date);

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

double trans_hashfull(const trans * table) {

   if (table->entry_count == 0) return 0.0;

   return double(table->filled) / double(table->entry_count) * 1000.0;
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
   if (table->entry_count != table->index_mask + TransClusterSize) return false;
   if (table->date < 0 || table->date >= TransDateNb) return false;

   for (int d = 0; d < TransDateNb; d++) {
      if (table->date_age[d] != (table->date - d + TransDateNb) % TransDateNb) return false;
   }

   return true;
}
