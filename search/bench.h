// bench.h: the bench run: a fixed-depth search of a built-in list of
// positions whose total node count is the engine's signature.

#ifndef QUORVIL_SEARCH_BENCH_H
#define QUORVIL_SEARCH_BENCH_H

#include <cstdint>

// The depth searched when no depth is given.
constexpr int BenchDefaultDepth = 7;

// What the search of one bench position found.
struct bench_result_t {
   int move; // the best move
   int value; // its score
   bool mated; // no legal move and in check: the dialogue's "score mate 0" (value is then 0)
   int depth; // the depth it was found at
   int64_t node_count; // nodes searched
   double time; // wall-clock seconds of the search
};

// The number of built-in bench positions.
int bench_position_nb();
// Searches built-in position index (0 ..) to the depth from an empty table, its own output silenced.
void bench_position(int index, int depth, bench_result_t * result);

#endif // !defined QUORVIL_SEARCH_BENCH_H
