// init.cpp: the static tables of start-up and the tables the options build.

#include "frontend/init.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/option.h"
#include "base/util.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/weight.h"
#include "position/attack.h"
#include "position/bitboard.h"
#include "position/board.h"
#include "position/hash.h"
#include "position/piece.h"
#include "position/random.h"
#include "position/square.h"
#include "position/value.h"
#include "position/vector.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/thread.h"
#include "search/trans.h"

// The "Hash" bounds in megabytes: at least one index position, and at most
// the positions a 32-bit index reaches (TransPositionsMax, 64 GB of entries).
static constexpr int HashMin = 1;
static constexpr int HashMax = 65536;

// The options read when the tables are built. A change made while no
// search runs is applied at the next idle command (isready, position, go,
// ucinewgame); each setting compares what it was built for with what the
// option says now.
static constexpr const char * WeightOptions[] = { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns" };
static constexpr int WeightOptionNb = int(sizeof(WeightOptions) / sizeof(WeightOptions[0]));

// What the tables were last built for.
struct init_applied_t {
   uint64_t trans_positions; // transposition index positions, from "Hash"
   int weights[WeightOptionNb]; // the evaluation weights, as option_get_weight reads them
};

static init_applied_t Applied;

bool Init;

void init_tables() {

   option_init();

   square_init();
   piece_init();
   pawn_init_bit();
   value_init();
   vector_init();
   attack_init();
   bitboard_init();

   random_init();
   hash_init();

   trans_init(Trans);
}

// The transposition table at the size "Hash" asks for, made anew (empty)
// when that size changed. The old table is released before the new one is
// asked for, so that a large table is replaced by another with only the new
// one's memory in use. A size the system cannot give is refused with a
// message naming the size taken instead: the largest power of two below the
// request that the system gives (at worst the old size again; the entries
// are lost either way); the first table takes the default size instead, and
// only that one failing is fatal. "Hash" is set to the size in use, so that
// the uci listing shows it and setting the refused size again tries again.
static void init_hash() {

   uint64_t positions = init_trans_positions(option_get_int("Hash"));

   if (Init && positions == Applied.trans_positions) return;

   if (trans_alloc_try(Trans, positions)) {
      Applied.trans_positions = positions;
      return;
   }

   uint64_t taken;

   if (!Init) {
      taken = init_trans_positions(atoi(option_get_initial("Hash")));
      if (taken == positions || !trans_alloc_try(Trans, taken)) {
         my_fatal("init_hash(): no memory for %llu MB of entries\n", (unsigned long long) (taken >> 16));
      }
   } else {
      const uint64_t least = init_trans_positions(HashMin);
      taken = positions / 2;
      while (taken >= least && !trans_alloc_try(Trans, taken)) taken /= 2;
      if (taken < least) {
         my_fatal("init_hash(): no memory for %llu MB of entries\n", (unsigned long long) (least >> 16));
      }
   }

   Applied.trans_positions = taken;

   // 2^16 positions of 16 bytes make a megabyte
   unsigned long long kept = (unsigned long long) (taken >> 16);

   send("info string Hash: no memory for a table of %llu MB; the table has %llu MB",
        (unsigned long long) (positions >> 16), kept);

   char value[32];
   snprintf(value, sizeof(value), "%llu", kept);
   option_set("Hash", value);
}

// The evaluation built for the current weights, rebuilt when one changed.
static void init_weights() {

   int weights[WeightOptionNb];
   bool changed = !Init;

   for (int i = 0; i < WeightOptionNb; i++) {
      weights[i] = option_get_weight(WeightOptions[i]);
      if (weights[i] != Applied.weights[i]) changed = true;
   }

   if (!changed) return;

   init_eval();
   for (int i = 0; i < WeightOptionNb; i++) Applied.weights[i] = weights[i];

   if (Init) {
      // the position's piece-square sums and the stored scores were made with the old weights
      assert(!search_threads_busy());
      board_t * board = SearchInput.board;
      board->pst_opening = board_opening(board);
      board->pst_endgame = board_endgame(board);
      trans_clear(Trans);
   }
}

void init() {

   // the endgame tables follow "SyzygyPath", the helpers "Threads", whenever they change
   init_syzygy();
   init_threads();

   // 1. to 3. the transposition table from "Hash"
   init_hash();

   // 4. the evaluation caches and weights
   init_weights();

   Init = true;
}

void init_eval() {

   pawn_init();
   material_init();
   pst_init();
   eval_init();

   // every thread's cache entries were weighed with the weights before
   search_threads_clear_caches();
}

void init_threads() {

   // the pool changes only when the count does
   search_threads_set(option_get_int("Threads"));
}

void init_syzygy() {

   if (syzygy_available()) syzygy_load(option_get_string("SyzygyPath"));
}

uint64_t init_trans_positions(int hash) {

   // 1. the table size in megabytes, brought within bounds
   if (hash < HashMin) hash = HashMin;
   if (hash > HashMax) hash = HashMax;

   uint64_t bytes = uint64_t(hash) << 20;

   // 2. the smallest power of two above the byte count
   uint64_t p = 1;
   while (p <= bytes) p *= 2;

   // 3. p / 32 entries of 16 bytes: the largest power of two of bytes within the Hash size
   return p / 32;
}
