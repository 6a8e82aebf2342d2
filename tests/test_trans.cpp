// test_trans.cpp: the transposition table: what a store keeps, what a
// probe returns, which slot a new position takes, and the hashfull count.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "position/move.h"
#include "search/trans.h"
#include "search/value.h"

namespace {

// A small table: 8 index positions, 11 entries.
constexpr uint32_t Positions = 8;

// A key whose cluster starts at the index position and whose lock is given.
constexpr uint64_t key_of(uint32_t index, uint32_t lock) {
   return (uint64_t(lock) << 32) | index;
}

// Some move words (the table stores them as they are).
constexpr int MoveA = 0x1234;
constexpr int MoveB = 0x2345;
constexpr int MoveC = 0x3456;

constexpr int Inf = ValueInf;
constexpr int None = DepthNone;

enum op_t {
   Store, // trans_store(key, move, depth, min_value, max_value), as thread 0
   IncDate, // trans_inc_date, repeated move times
   Clear, // trans_clear
   Retrieve, // trans_retrieve must find key with move, min_depth, max_depth, min_value, max_value
   Miss, // trans_retrieve must not find key (and leave the outputs alone)
   Present, // key is in its cluster (looked at without refreshing its date)
   Absent, // key is not in its cluster
   Filled, // the hashfull count is move (entries of the current date)
};

struct step_t {
   op_t op;
   uint64_t key;
   int move;
   int depth; // Store: depth; Retrieve: expected min_depth
   int min_value; // Store: min_value; Retrieve: expected max_depth
   int max_value; // Store: max_value; Retrieve: expected min_value
   int extra; // Retrieve: expected max_value
};

struct case_t {
   const char * name;
   std::vector<step_t> steps;
};

step_t store(uint64_t key, int move, int depth, int min_value, int max_value) {
   return { Store, key, move, depth, min_value, max_value, 0 };
}
step_t retrieve(uint64_t key, int move, int min_depth, int max_depth, int min_value, int max_value) {
   return { Retrieve, key, move, min_depth, max_depth, min_value, max_value };
}
step_t op(op_t code, uint64_t key = 0) { return { code, key, 0, 0, 0, 0, 0 }; }
step_t inc_date(int count = 1) { return { IncDate, 0, count, 0, 0, 0, 0 }; }
step_t filled(int count) { return { Filled, 0, count, 0, 0, 0, 0 }; }

// The position lock of an entry, read straight from its fields (with
// several threads the stored lock carries the check word).
uint32_t lock_of(const trans * table, const entry_t & e) {
   return table->concurrent ? e.lock ^ trans_check(e.move, e.min_depth, e.max_depth, e.min_value, e.max_value) : e.lock;
}

// Whether the key's lock is in its cluster, read straight from the entries.
bool is_present(const trans * table, uint64_t key) {
   const entry_t * cluster = &table->entries[uint32_t(key) & table->index_mask];
   for (int i = 0; i < TransClusterSize; i++) {
      if (lock_of(table, cluster[i]) == uint32_t(key >> 32)) return true;
   }
   return false;
}

const uint64_t K1 = key_of(2, 101);
const uint64_t K2 = key_of(2, 102);
const uint64_t K3 = key_of(2, 103);
const uint64_t K4 = key_of(2, 104);
const uint64_t K5 = key_of(2, 105);
const uint64_t K6 = key_of(2, 106);
const uint64_t K7 = key_of(2, 107);
const uint64_t K8 = key_of(2, 108);

const std::vector<case_t> Cases = {

   // depth-preferred parts: each of move, lower and upper bound is replaced
   // only by a result of at least its own depth, and never removed
   { "shallower store keeps the deeper parts", {
      store(K1, MoveA, 5, 10, 20),
      store(K1, MoveB, 3, 15, 18),
      retrieve(K1, MoveA, 5, 5, 10, 20),
   } },
   { "equal depth replaces", {
      store(K1, MoveA, 4, 10, 20),
      store(K1, MoveB, 4, 12, 19),
      retrieve(K1, MoveB, 4, 4, 12, 19),
   } },
   { "parts are replaced independently", {
      store(K1, MoveA, 5, 10, +Inf),
      store(K1, MoveNone, 3, -Inf, 50),
      retrieve(K1, MoveA, 5, 3, 10, 50),
      store(K1, MoveNone, 7, -Inf, +Inf), // proves nothing: removes nothing
      retrieve(K1, MoveA, 5, 3, 10, 50),
   } },
   { "a store that proves nothing still claims a slot", {
      store(K1, MoveNone, 2, -Inf, +Inf),
      retrieve(K1, MoveNone, None, None, -Inf, +Inf),
      filled(1),
   } },
   { "a move of depth -127 fills a gap only", {
      store(K1, MoveA, 3, 10, 20),
      store(K1, MoveB, -127, -Inf, +Inf),
      retrieve(K1, MoveA, 3, 3, 10, 20),
      store(K2, MoveB, -127, -Inf, +Inf),
      retrieve(K2, MoveB, None, None, -Inf, +Inf),
      store(K2, MoveC, 1, -Inf, +Inf),
      retrieve(K2, MoveC, None, None, -Inf, +Inf),
   } },
   { "mate scores are kept exactly", {
      store(K1, MoveA, 9, ValueMate - 3, ValueMate - 3),
      retrieve(K1, MoveA, 9, 9, ValueMate - 3, ValueMate - 3),
   } },
   { "a miss returns false", {
      store(K1, MoveA, 3, 10, 20),
      op(Miss, K2),
      op(Miss, key_of(3, 101)), // same lock, another cluster
   } },

   // replacement: the oldest entry first, then the shallowest, the first on ties
   { "a full cluster of one date loses its shallowest entry", {
      store(K1, MoveA, 4, 1, 2),
      store(K2, MoveA, 2, 1, 2),
      store(K3, MoveA, 6, 1, 2),
      store(K4, MoveA, 2, 1, 2),
      store(K5, MoveA, 5, 1, 2),
      op(Absent, K2),
      op(Present, K4),
      store(K6, MoveA, 5, 1, 2),
      op(Absent, K4),
      op(Present, K1), op(Present, K3), op(Present, K5), op(Present, K6),
   } },
   { "an entry is as deep as its deepest store", {
      store(K1, MoveA, 6, 1, 2),
      store(K1, MoveA, 2, 1, 2), // shallower: the entry stays at depth 6
      store(K2, MoveA, 3, 1, 2),
      store(K3, MoveA, 3, 1, 2),
      store(K4, MoveA, 3, 1, 2),
      store(K5, MoveA, 3, 1, 2),
      op(Present, K1),
      op(Absent, K2),
   } },
   { "old entries go before recent ones, the shallowest first", {
      store(K1, MoveA, 1, 1, 2),
      store(K2, MoveA, 9, 1, 2),
      store(K3, MoveA, 8, 1, 2),
      store(K4, MoveA, 7, 1, 2),
      inc_date(),
      store(K5, MoveA, 1, 1, 2), // ages 1: the deepest K2 (9) has the lowest score
      op(Absent, K1), // age 1, depth 1: score 255, the highest
      store(K6, MoveA, 1, 1, 2), // next: K4 (depth 7)
      op(Absent, K4),
      store(K7, MoveA, 1, 1, 2), // next: K3
      op(Absent, K3),
      store(K8, MoveA, 1, 1, 2), // K2 is the last old entry
      op(Absent, K2),
      op(Present, K5), op(Present, K6), op(Present, K7), op(Present, K8),
   } },

   // date refresh: a probe makes an entry current, a matching store as well
   { "a probe refreshes the date", {
      store(K1, MoveA, 1, 1, 2),
      store(K2, MoveA, 1, 1, 2),
      store(K3, MoveA, 1, 1, 2),
      store(K4, MoveA, 1, 1, 2),
      inc_date(),
      retrieve(K1, MoveA, 1, 1, 1, 2),
      filled(0), // refreshed, not counted
      store(K5, MoveA, 1, 1, 2),
      store(K6, MoveA, 1, 1, 2),
      store(K7, MoveA, 1, 1, 2),
      op(Present, K1), // the old K2, K3, K4 went first
      op(Absent, K2), op(Absent, K3), op(Absent, K4),
   } },
   { "a shallower store refreshes the date too", {
      store(K1, MoveA, 6, 1, 2),
      store(K2, MoveA, 1, 1, 2),
      store(K3, MoveA, 1, 1, 2),
      store(K4, MoveA, 1, 1, 2),
      inc_date(),
      store(K1, MoveB, 2, 5, 6),
      filled(1),
      retrieve(K1, MoveA, 6, 6, 1, 2),
      store(K5, MoveA, 1, 1, 2),
      store(K6, MoveA, 1, 1, 2),
      store(K7, MoveA, 1, 1, 2),
      op(Present, K1),
   } },
   { "a probe 15 searches later makes the entry current", {
      store(K1, MoveA, 10, 1, 2),
      inc_date(15),
      retrieve(K1, MoveA, 10, 10, 1, 2),
      filled(0),
      store(K2, MoveA, 1, 1, 2), // the three empty slots first
      store(K3, MoveA, 1, 1, 2),
      store(K4, MoveA, 1, 1, 2),
      store(K5, MoveA, 1, 1, 2), // all current: the shallowest, first one goes
      op(Present, K1),
      op(Absent, K2),
   } },
   { "without the probe the entry 15 searches old goes first", {
      store(K1, MoveA, 10, 1, 2),
      inc_date(15),
      store(K2, MoveA, 1, 1, 2),
      store(K3, MoveA, 1, 1, 2),
      store(K4, MoveA, 1, 1, 2),
      store(K5, MoveA, 1, 1, 2),
      op(Absent, K1),
   } },

   // hashfull: entries written with the current date
   { "hashfull counts new entries of the current date", {
      store(key_of(0, 1), MoveA, 1, 1, 2),
      store(key_of(1, 2), MoveA, 1, 1, 2),
      store(key_of(7, 3), MoveA, 1, 1, 2), // the last index position
      store(key_of(7, 3), MoveA, 2, 1, 2), // the same entry again
      filled(3),
      inc_date(),
      filled(0),
      store(key_of(7, 3), MoveA, 1, 1, 2), // an old entry updated
      store(key_of(0, 4), MoveA, 1, 1, 2), // a new position
      filled(2),
      op(Clear),
      filled(0),
      op(Miss, key_of(0, 1)),
      store(key_of(0, 1), MoveA, 1, 1, 2),
      filled(1),
   } },
   { "hashfull counts each slot of the current date once", {
      store(K1, MoveA, 1, 1, 2),
      store(K2, MoveA, 1, 1, 2),
      store(K3, MoveA, 1, 1, 2),
      store(K4, MoveA, 1, 1, 2),
      store(K5, MoveA, 1, 1, 2), // replaces a current entry
      filled(4),
   } },
};

TEST(Trans, Cases) {

   trans table[1];
   trans_init(table);
   trans_alloc(table, Positions);

   // one thread, and several: the write protocol changes no answer
   for (bool concurrent : { false, true })
   for (const case_t & c : Cases) {

      SCOPED_TRACE(c.name);
      SCOPED_TRACE(concurrent ? "several threads" : "one thread");
      trans_set_concurrent(table, concurrent);
      trans_clear(table);

      int index = 0;
      for (const step_t & s : c.steps) {

         SCOPED_TRACE("step " + std::to_string(index++));
         int move = -1, min_depth = -1, max_depth = -1, min_value = -1, max_value = -1;

         switch (s.op) {
         case Store:
            trans_store(table, s.key, s.move, s.depth, s.min_value, s.max_value, 0);
            break;
         case IncDate:
            for (int i = 0; i < s.move; i++) {
               trans_inc_date(table);
               EXPECT_TRUE(trans_is_ok(table));
            }
            break;
         case Clear:
            trans_clear(table);
            break;
         case Retrieve:
            ASSERT_TRUE(trans_retrieve(table, s.key, &move, &min_depth, &max_depth, &min_value, &max_value));
            EXPECT_EQ(move, s.move);
            EXPECT_EQ(min_depth, s.depth);
            EXPECT_EQ(max_depth, s.min_value);
            EXPECT_EQ(min_value, s.max_value);
            EXPECT_EQ(max_value, s.extra);
            break;
         case Miss:
            EXPECT_FALSE(trans_retrieve(table, s.key, &move, &min_depth, &max_depth, &min_value, &max_value));
            EXPECT_EQ(move, -1);
            EXPECT_EQ(min_depth, -1);
            EXPECT_EQ(max_value, -1);
            break;
         case Present:
            EXPECT_TRUE(is_present(table, s.key));
            break;
         case Absent:
            EXPECT_FALSE(is_present(table, s.key));
            break;
         case Filled:
            EXPECT_EQ(trans_filled(table), s.move);
            EXPECT_DOUBLE_EQ(trans_hashfull(table), s.move * 1000.0 / (Positions + 3));
            break;
         }

         EXPECT_TRUE(trans_is_ok(table));
      }
   }

   trans_free(table);
   EXPECT_EQ(table->entries, nullptr);
}

// The storage: one entry per index position plus three, every one cleared,
// and a cluster at the last index position stays inside it.
TEST(Trans, AllocAndClear) {

   for (uint32_t positions : { 1u, 2u, 1024u }) {

      trans table[1];
      trans_init(table);
      EXPECT_EQ(table->entries, nullptr);
      EXPECT_EQ(table->entry_count, 0u);

      trans_alloc(table, positions);
      ASSERT_TRUE(trans_is_ok(table));
      EXPECT_EQ(table->entry_count, positions + 3);
      EXPECT_EQ(table->index_mask, positions - 1);

      // dirty every entry, then clear
      for (uint32_t i = 0; i < positions; i++) {
         trans_store(table, key_of(i, 0xABC00000u + i), MoveA, 7, 1, 2, 0);
         trans_store(table, key_of(i, 0xDEF00000u + i), MoveB, 7, 1, 2, 0);
         trans_store(table, key_of(i, 0x12300000u + i), MoveC, 7, 1, 2, 0);
         trans_store(table, key_of(i, 0x45600000u + i), MoveC, 7, 1, 2, 0);
      }
      trans_inc_date(table);
      trans_clear(table);

      EXPECT_EQ(table->date, 0);
      EXPECT_EQ(trans_filled(table), 0);
      for (uint32_t i = 0; i < table->entry_count; i++) {
         const entry_t & e = table->entries[i];
         EXPECT_EQ(e.lock, 0u);
         EXPECT_EQ(e.move, MoveNone);
         EXPECT_EQ(e.depth, DepthNone);
         EXPECT_EQ(e.date, 0);
         EXPECT_EQ(e.move_depth, DepthNone);
         EXPECT_EQ(e.version, 0);
         EXPECT_EQ(e.min_depth, DepthNone);
         EXPECT_EQ(e.max_depth, DepthNone);
         EXPECT_EQ(e.min_value, -ValueInf);
         EXPECT_EQ(e.max_value, +ValueInf);
      }

      trans_free(table);
      EXPECT_EQ(table->entries, nullptr);
   }
}

// A clear writes every entry once, in its final form: while several threads
// search the stored lock is the check word of the empty fields (so that the
// position lock read back is 0, as with one thread, where the stored lock is
// 0), and what the table held before reads as misses.
TEST(Trans, ClearedEntriesCarryTheEmptyLock) {

   const uint32_t empty_check = trans_check(MoveNone, DepthNone, DepthNone, -ValueInf, +ValueInf);
   ASSERT_NE(empty_check, 0u); // else the two modes' empty locks could not be told apart

   for (bool concurrent : { false, true }) {

      SCOPED_TRACE(concurrent ? "several threads" : "one thread");
      trans table[1];
      trans_init(table);
      trans_alloc(table, Positions);
      trans_set_concurrent(table, concurrent);

      std::vector<uint64_t> keys;
      for (uint32_t i = 0; i < Positions; i++) {
         for (uint32_t lock : { 0xC0DE0000u + i, 0xFACE0000u + i }) {
            keys.push_back(key_of(i, lock));
            trans_store(table, keys.back(), MoveA, 5, -3, 3, 0);
         }
      }
      trans_clear(table);

      for (uint64_t i = 0; i < table->entry_count; i++) {
         SCOPED_TRACE(i);
         EXPECT_EQ(table->entries[i].lock, concurrent ? empty_check : 0u);
         EXPECT_EQ(lock_of(table, table->entries[i]), 0u);
         EXPECT_EQ(table->entries[i].version, 0);
      }

      int move = -1, min_depth = -1, max_depth = -1, min_value = -1, max_value = -1;
      for (uint64_t key : keys) EXPECT_FALSE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(move, -1);

      trans_free(table);
   }
}

// While several threads search, a probe whose fields come from two writes
// misses even when the version cannot tell (it wrapped round to the value
// the probe first read): each field of another write of the position, put
// into the entry without a version change, fails the check word. The check
// word goes on and off with the thread count, and the entries stay.
TEST(Trans, MixedFieldsFailTheCheckWord) {

   trans table[1];
   trans_init(table);
   trans_alloc(table, Positions);

   const uint64_t key = key_of(5, 0x5EED);
   int move, min_depth, max_depth, min_value, max_value;

   // a field of another write: move B, depths 9, bounds 30 .. 40
   const std::vector<std::pair<const char *, void (*)(entry_t *)>> mixes = {
      { "move", [](entry_t * e) { e->move = uint16_t(MoveB); } },
      { "min_depth", [](entry_t * e) { e->min_depth = 9; } },
      { "max_depth", [](entry_t * e) { e->max_depth = 9; } },
      { "min_value", [](entry_t * e) { e->min_value = 30; } },
      { "max_value", [](entry_t * e) { e->max_value = 40; } },
   };

   for (const auto & mix : mixes) {

      SCOPED_TRACE(mix.first);
      trans_set_concurrent(table, false);
      trans_clear(table);
      trans_store(table, key, MoveA, 6, 10, 20, 0);

      // stored with one thread, read with several, and back
      trans_set_concurrent(table, true);
      ASSERT_TRUE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(move, MoveA);
      EXPECT_EQ(min_value, 10);
      trans_set_concurrent(table, false);
      ASSERT_TRUE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(max_value, 20);

      // several threads: the mixed entry is a miss, and a new store of the position mends it
      trans_set_concurrent(table, true);
      entry_t * entry = &table->entries[5];
      ASSERT_EQ(lock_of(table, *entry), 0x5EEDu);
      uint8_t version = entry->version;
      mix.second(entry);
      EXPECT_EQ(entry->version, version);
      EXPECT_FALSE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
      trans_store(table, key, MoveC, 3, 1, 2, 0);
      EXPECT_TRUE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(move, MoveC);

      // one thread: no write is half done, and the field is read as it is
      trans_set_concurrent(table, false);
      trans_clear(table);
      trans_store(table, key, MoveA, 6, 10, 20, 0);
      mix.second(&table->entries[5]);
      EXPECT_TRUE(trans_retrieve(table, key, &move, &min_depth, &max_depth, &min_value, &max_value));
   }

   trans_free(table);
}

// The date wraps after 16 searches and every age follows it.
TEST(Trans, DateAges) {

   trans table[1];
   trans_init(table);
   trans_alloc(table, 4);

   for (int n = 1; n <= 20; n++) {
      trans_inc_date(table);
      ASSERT_EQ(table->date, n % 16);
      ASSERT_TRUE(trans_is_ok(table));
      EXPECT_EQ(table->date_age[table->date], 0);
      EXPECT_EQ(table->date_age[(table->date + 15) % 16], 1);
      EXPECT_EQ(table->date_age[(table->date + 1) % 16], 15);
   }

   trans_free(table);
}

} // namespace
