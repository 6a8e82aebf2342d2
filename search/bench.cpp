// bench.cpp: the bench positions and their searches. Each built-in position
// is searched from a cleared table to a fixed depth; the total node count is
// a signature of the engine's search and evaluation that must not change by
// accident.

#include "search/bench.h"

#include <cassert>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "base/util.h"
#include "position/fen.h"
#include "search/dialogue.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"

// Openings, middlegames, endgames, mates, checks, promotions, en passant,
// castling both ways, a mated and a stalemated side.
static const char * const BenchFens[] = {
   // openings
   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
   "rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
   "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
   "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
   "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", // exd6 en passant
   "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR w KQkq - 0 5",
   "r1bqk2r/2ppbppp/p1n2n2/1p2p3/4P3/1B3N2/PPPP1PPP/RNBQR1K1 b kq - 1 7",
   "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 3",
   // middlegames
   "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 11",
   "r1b2rk1/pp1nqppp/2p1p3/3p4/2PPn3/2NBPN2/PPQ2PPP/R4RK1 w - - 4 11",
   "2kr3r/ppp2ppp/2n1bq2/2b1p3/4P3/2NP1N2/PPP1BPPP/R2QK2R w KQ - 0 9",
   "r1bq1rk1/pp3ppp/2n1pn2/2bp4/8/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 9",
   "r3k2r/ppp2ppp/2nqbn2/2bpp3/2BPP3/2NQBN2/PPP2PPP/R3K2R w KQkq - 6 8", // castling both ways
   "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 1 7",
   "2r3k1/1q3ppp/p3p3/1p6/3P4/P3Q3/1P3PPP/2R3K1 w - - 0 25",
   "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
   "2r2rk1/pp3pp1/1qn1p2p/3pP3/3P1B2/P1PB4/5PPP/R2Q1RK1 b - - 1 18",
   "rnbqkbnr/ppp1pppp/8/8/2Pp4/4P3/PP1P1PPP/RNBQKBNR b KQkq c3 0 3", // dxc3 en passant
   // mates
   "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", // mate in one
   "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", // back rank mate in one
   "4r2k/6pp/7N/8/8/1Q6/6PP/6K1 w - - 0 1", // smothered mate in two
   "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", // mate in one
   // checks, a mated and a stalemated side
   "rnbqk1nr/pppp1ppp/8/4P3/1b6/8/PPP1PPPP/RNBQKBNR w KQkq - 1 3", // in check
   "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", // mated
   "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", // stalemated
   // endgames and promotions
   "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
   "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
   "4k3/8/8/8/4PK2/r7/8/3R4 b - - 0 1",
   "8/8/8/3k4/8/8/2r5/K5Q1 w - - 0 1",
   "7k/8/5K2/8/8/8/8/4BN2 w - - 0 1",
   "8/P7/8/8/8/8/6k1/4K3 w - - 0 1", // promotion
   "3r4/4P3/8/8/8/k7/8/4K3 w - - 0 1", // promotion by capture
   "4k3/8/8/8/8/8/p7/4K2R b K - 0 1", // black promotes
   "8/5pk1/6p1/1P5p/7P/6P1/r4PK1/1R6 w - - 0 40",
   "8/4k3/2b3p1/3P1p2/5P2/4BK2/8/8 w - - 0 50",
   "8/8/3k4/2n5/8/3N1K2/5P2/8 w - - 0 1",
   "8/8/4k3/8/4K3/4P3/8/8 w - - 0 1",
   "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", // en passant that would expose the king
   "8/6k1/8/3Q4/8/8/5K2/q7 w - - 0 1",
   "8/8/4k3/8/2R5/4K3/5N2/6r1 b - - 0 60",
};

static constexpr int BenchFenNb = int(sizeof(BenchFens) / sizeof(BenchFens[0]));

// Sends standard output to /dev/null (the search's own info lines) and back.
static int bench_silence() {

   fflush(stdout);

   int saved = dup(STDOUT_FILENO);
   if (saved < 0) return -1;

   int null = open("/dev/null", O_WRONLY);
   if (null < 0 || dup2(null, STDOUT_FILENO) < 0) {
      if (null >= 0) close(null);
      close(saved);
      return -1;
   }

   close(null);
   return saved;
}

static void bench_restore(int saved) {

   if (saved < 0) return;

   fflush(stdout);
   dup2(saved, STDOUT_FILENO);
   close(saved);
}

int bench_position_nb() {
   return BenchFenNb;
}

void bench_position(int index, int depth, bench_result_t * result) {

   assert(index >= 0 && index < BenchFenNb);
   assert(depth >= 1 && depth < MaxDepth);
   assert(result != nullptr);

   // every position starts from an empty table (the helpers of the search
   // before it have left: see below)
   assert(!search_threads_busy());
   trans_clear(Trans);
   board_from_fen(SearchInput.board, BenchFens[index]);

   search_limits_t limits[1];
   search_limits_clear(limits);
   limits->depth_limited = true;
   limits->depth_limit = depth;

   int saved = bench_silence();
   double start = now_real();

   // no input is read: at its end it would end the process
   Searching = true;
   search_start(limits, false);
   Searching = false;

   // the helpers leave before the next position (or the caller) clears the
   // table and rewrites the board they start from
   search_threads_wait();

   double time = now_real() - start;
   bench_restore(saved);

   result->move = Thread.best.move;
   result->value = Thread.best.value;
   result->mated = search_root_mated();
   result->depth = Thread.best.depth;
   result->node_count = search_node_count();
   result->time = time;
}
