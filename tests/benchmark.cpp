// benchmark.cpp: micro-benchmarks of the hot paths (move generation, make
// and unmake, static exchange, evaluation, perft and a fixed-depth search),
// for comparing builds and changes. Not part of the test suite.

#include <cstdint>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "eval/eval.h"
#include "frontend/init.h"
#include "frontend/protocol.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/perft.h"
#include "movegen/see.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move_do.h"
#include "search/search.h"
#include "search/trans.h"

namespace {

// An opening, a tactical middlegame, a quiet middlegame and an ending.
const char * const Fens[] = {
   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
   "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
   "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};
constexpr int FenCount = sizeof(Fens) / sizeof(Fens[0]);

board_t Boards[FenCount];
// The legal moves of each board (every benchmark leaves the boards as they were).
list_t Legal[FenCount];

void setup() {
   static bool done = false;
   if (done) return;
   done = true;
   loop_startup();
   init();
   for (int i = 0; i < FenCount; i++) {
      board_from_fen(&Boards[i], Fens[i]);
      gen_legal_moves(&Legal[i], &Boards[i]);
   }
}

// One generator run over every board per item.
template <typename Gen>
void bench_generator(benchmark::State & state, Gen gen) {
   setup();
   list_t list[1];
   for (auto _ : state) {
      for (int i = 0; i < FenCount; i++) {
         gen(list, &Boards[i]);
         benchmark::DoNotOptimize(list->size);
      }
   }
   state.SetItemsProcessed(state.iterations() * FenCount);
}

void BM_GenMoves(benchmark::State & state) { bench_generator(state, gen_moves); }
BENCHMARK(BM_GenMoves);

void BM_LegalMoves(benchmark::State & state) { bench_generator(state, gen_legal_moves); }
BENCHMARK(BM_LegalMoves);

void BM_MakeUnmake(benchmark::State & state) {
   setup();
   int64_t moves = 0;
   for (auto _ : state) {
      for (int i = 0; i < FenCount; i++) {
         for (int j = 0; j < Legal[i].size; j++) {
            undo_t undo[1];
            move_do(&Boards[i], Legal[i].move[j], undo);
            move_undo(&Boards[i], Legal[i].move[j], undo);
         }
         moves += Legal[i].size;
      }
   }
   state.SetItemsProcessed(moves);
}
BENCHMARK(BM_MakeUnmake);

void BM_See(benchmark::State & state) {
   setup();
   int64_t moves = 0;
   for (auto _ : state) {
      for (int i = 0; i < FenCount; i++) {
         for (int j = 0; j < Legal[i].size; j++) benchmark::DoNotOptimize(see_move(Legal[i].move[j], &Boards[i]));
         moves += Legal[i].size;
      }
   }
   state.SetItemsProcessed(moves);
}
BENCHMARK(BM_See);

void BM_Eval(benchmark::State & state) {
   setup();
   for (auto _ : state) {
      for (int i = 0; i < FenCount; i++) benchmark::DoNotOptimize(eval(&Boards[i], Thread.cache));
   }
   state.SetItemsProcessed(state.iterations() * FenCount);
}
BENCHMARK(BM_Eval);

void BM_Perft(benchmark::State & state) {
   setup();
   uint64_t nodes = 0;
   for (auto _ : state) nodes += perft_count(&Boards[1], 3);
   state.SetItemsProcessed(int64_t(nodes));
}
BENCHMARK(BM_Perft)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State & state) {
   setup();
   // the search's info lines would bury the report: send them to /dev/null
   fflush(stdout);
   int saved = dup(1);
   int null = open("/dev/null", O_WRONLY);
   dup2(null, 1);
   close(null);
   int64_t nodes = 0;
   for (auto _ : state) {
      trans_clear(Trans);
      search_clear();
      board_copy(SearchInput.board, &Boards[2]);
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = 6;
      Thread.info.poll_input = false;
      search();
      nodes += Thread.current.node_count;
   }
   fflush(stdout);
   dup2(saved, 1);
   close(saved);
   state.SetItemsProcessed(nodes);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
