// test_threads.cpp: searches with helper threads: a legal best move and the
// node sum from every thread count, one thread unchanged after helpers came
// and went, the "Threads" option's bad values, and commands arriving at
// random moments while several threads search; a limited rating searching
// on the main thread alone.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/option.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 20.0;

// Searches deep enough for the helpers to take part, shallower in slow builds.
constexpr int Depth = QUORVIL_SLOW_BUILD ? 5 : 8;

const char * const Fens[] = {
   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
   "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
   "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", // mate in one
   "k7/8/1QK5/8/8/8/8/8 b - - 0 1", // stalemate: no move at all
};

struct Threads : testing::Test {
   void SetUp() override { engine_setup(); }
   void TearDown() override { search_threads_set(1); }
};

// From every thread count: the best move is legal and heads its PV, the
// reported count is the main thread's plus what every helper searched, and
// one thread searches node for node as it did before any helper existed.
TEST_F(Threads, LegalBestMoveAndNodeSumFromEveryCount) {

   std::vector<int64_t> alone;

   for (const char * fen : Fens) {
      engine_search_fen(fen, Depth);
      alone.push_back(Thread.current.node_count);
      EXPECT_EQ(search_node_count(), Thread.current.node_count);
   }

   for (int count : { 2, 3, 8, 1 }) {

      search_threads_set(count);
      ASSERT_EQ(search_threads_count(), count);

      for (size_t i = 0; i < std::size(Fens); i++) {

         SCOPED_TRACE(testing::Message() << count << " threads, " << Fens[i]);
         engine_search_fen(Fens[i], Depth);

         board_t board[1];
         board_from_fen(board, Fens[i]);
         list_t legal[1];
         gen_legal_moves(legal, board);

         if (legal->size == 0) {
            EXPECT_EQ(Thread.best.move, MoveNone);
         } else {
            EXPECT_TRUE(list_contain(legal, Thread.best.move));
            EXPECT_EQ(Thread.best.pv[0], Thread.best.move);
            EXPECT_EQ(Thread.best.depth, legal->size == 1 ? 4 : Depth);
         }

         // the report adds up every helper's own slot, each counted once
         int64_t helpers = 0;
         for (int id = 1; id < count; id++) {
            int64_t own = search_threads_node_count_of(id);
            helpers += own;
            // every helper takes part in a search of several moves
            if (legal->size >= 2) {
               EXPECT_GT(own, 0) << "helper " << id;
            }
         }
         EXPECT_EQ(search_node_count(), Thread.current.node_count + helpers);

         if (count == 1) {
            EXPECT_EQ(Thread.current.node_count, alone[i]);
            EXPECT_EQ(search_threads_node_count(), 0);
         }
      }
   }
}

// go nodes N with 1 to 8 threads: all threads together stop at N, within a
// node or two of it per thread (a root node counts without a check), and
// never much above one thread's count for the smallest limits, where the
// first root move of the first iteration is searched to its end; with one
// thread every limit gives exactly what it gave before helpers existed.
TEST_F(Threads, NodeLimitHoldsForTheSumOfAllThreads) {

   const int64_t limits[] = { 1, 100, 5000, 40000 };
   const char * const fens[] = { Fens[0], Fens[1], Fens[2] };

   for (const char * fen : fens) {

      std::vector<int64_t> alone;
      search_threads_set(1);
      for (int64_t limit : limits) {
         engine_search_fen_nodes(fen, limit);
         alone.push_back(search_node_count());
      }

      for (int count = 1; count <= 8; count++) {

         search_threads_set(count);

         for (size_t i = 0; i < std::size(limits); i++) {

            SCOPED_TRACE(testing::Message() << count << " threads, go nodes " << limits[i] << ", " << fen);
            engine_search_fen_nodes(fen, limits[i]);

            int64_t total = Thread.current.node_count;
            for (int id = 1; id < count; id++) total += search_threads_node_count_of(id);
            EXPECT_EQ(search_node_count(), total);

            if (count == 1) {
               EXPECT_EQ(total, alone[i]);
            } else {
               // at most a node or two per thread above the larger of the
               // limit and what one thread needs for its first root move
               EXPECT_LE(total, std::max(limits[i], alone[i]) + 2 * count);
            }

            // no limit is missed by more than 1 %, and a limit above what
            // the first root move needs is reached
            EXPECT_LE(total, std::max(limits[i] + limits[i] / 100, alone[i] + 2 * count));
            if (alone[i] <= limits[i]) {
               EXPECT_GE(total, limits[i]);
            }
         }
      }
   }
}

// The shared table under stores and probes from several threads at once, on
// a table of 4 clusters so that the threads keep writing the same entries:
// every probe that finds a position returns the fields one store of that
// position wrote, never a mix of two writes.
TEST_F(Threads, TableProbesNeverMixTwoWrites) {

   constexpr int KeyCount = 64;
   const int rounds = QUORVIL_SLOW_BUILD ? 20000 : 200000;

   trans table[1];
   trans_init(table);
   trans_alloc(table, 4);
   trans_set_concurrent(table, true);

   // every store of a key writes the same fields, all derived from the key
   auto key_of = [](int k) { return (uint64_t(0x9E3779B9u * uint32_t(k + 1)) << 32) | uint32_t(k); };
   auto move_of = [](int k) { return 0x1000 + k; };
   auto depth_of = [](int k) { return 1 + k % 60; };
   auto min_of = [](int k) { return -1000 + 7 * k; };
   auto max_of = [](int k) { return 1000 - 11 * k; };

   std::atomic<int> mixed { 0 };
   std::atomic<int> found { 0 };

   auto work = [&](int seed) {
      std::mt19937 random { unsigned(seed) };
      for (int i = 0; i < rounds; i++) {
         int k = int(random() % KeyCount);
         if (random() % 2 == 0) {
            trans_store(table, key_of(k), move_of(k), depth_of(k), min_of(k), max_of(k), 0);
         } else {
            int move, min_depth, max_depth, min_value, max_value;
            if (trans_retrieve(table, key_of(k), &move, &min_depth, &max_depth, &min_value, &max_value)) {
               found++;
               if (move != move_of(k) || min_depth != depth_of(k) || max_depth != depth_of(k)
                || min_value != min_of(k) || max_value != max_of(k)) {
                  mixed++;
               }
            }
         }
      }
   };

   std::vector<std::thread> threads;
   for (int t = 0; t < 4; t++) threads.emplace_back(work, t + 1);
   for (std::thread & thread : threads) thread.join();

   EXPECT_EQ(mixed.load(), 0);
   EXPECT_GT(found.load(), 0);

   trans_free(table);
}

// The hashfull count while several threads store at once: each new entry is
// counted once, by the thread that wrote it, and the report sums them all
// (one count that every thread wrote lost increments when two threads
// counted at the same moment).
TEST_F(Threads, HashfullCountsEveryThreadsEntries) {

   constexpr int ThreadCount = 4;
   constexpr int PerThread = 1000; // one entry in each of 1000 clusters per thread
   constexpr uint32_t Positions = 1u << 14;

   trans table[1];
   trans_init(table);
   trans_alloc(table, Positions);
   trans_set_concurrent(table, true);

   auto work = [&](int id) {
      for (int i = 0; i < PerThread; i++) {
         // a cluster of its own for every store: 4 apart, and the threads on different thousands
         uint32_t index = uint32_t(4 * (id * PerThread + i));
         uint64_t key = (uint64_t(0x51ED2700u + uint32_t(index)) << 32) | index;
         trans_store(table, key, 0x1000 + i, 5, -10, 10, id); // the count of thread id
         trans_store(table, key, 0x1000 + i, 6, -10, 10, id); // the same entry again: not new
      }
   };

   std::vector<std::thread> threads;
   for (int t = 0; t < ThreadCount; t++) threads.emplace_back(work, t);
   for (std::thread & thread : threads) thread.join();

   EXPECT_EQ(trans_filled(table), ThreadCount * PerThread);
   EXPECT_DOUBLE_EQ(trans_hashfull(table), ThreadCount * PerThread * 1000.0 / (Positions + 3));

   trans_inc_date(table);
   EXPECT_EQ(trans_filled(table), 0);

   trans_free(table);
}

// A table large enough to be cleared by several threads at once ends with
// the same bytes in every entry as one cleared by one thread, in both write
// modes, also in the shorter last part and the three entries past the last
// index position; what it held before is gone.
TEST_F(Threads, LargeTableClearSharedOut) {

   constexpr uint64_t Positions = uint64_t(1) << 21; // 32 MB: four parts of whole 2 MB pages
   static_assert(Positions * sizeof(entry_t) >= 4 * TransFillPartMin);

   for (bool concurrent : { false, true }) {

      SCOPED_TRACE(concurrent ? "several threads" : "one thread");

      // the blank entry, as one thread writes it
      trans small[1];
      trans_init(small);
      trans_alloc(small, 1);
      trans_set_concurrent(small, concurrent);
      trans_clear(small);
      const entry_t blank = small->entries[0];
      trans_free(small);

      trans table[1];
      trans_init(table);
      trans_set_fill_threads(table, 4);
      trans_alloc(table, Positions);
      trans_set_concurrent(table, concurrent);
      std::memset(static_cast<void *>(table->entries), 0xA5, table->entry_count * sizeof(entry_t));
      trans_clear(table);

      uint64_t differing = 0;
      for (uint64_t i = 0; i < table->entry_count; i++) {
         if (std::memcmp(&table->entries[i], &blank, sizeof(entry_t)) != 0) differing++;
      }
      EXPECT_EQ(differing, 0u);

      trans_free(table);
   }
}

// Counts out of range are held to 1 .. 256; the pool changes only with the
// count; the shared table takes the write protocol whenever more than one
// thread searches, and drops it with one.
TEST_F(Threads, CountHeldToRange) {

   struct case_t { int asked; int held; };
   const case_t cases[] = { { 0, 1 }, { -3, 1 }, { 100000, ThreadsMax }, { 4, 4 }, { 4, 4 }, { 1, 1 } };

   for (const case_t & c : cases) {
      search_threads_set(c.asked);
      EXPECT_EQ(search_threads_count(), c.held) << c.asked;
      EXPECT_EQ(Trans->concurrent, c.held > 1) << c.asked;
   }
}

// The depth a helper starts: the first from its next depth on that fewer
// than half the threads are at or beyond, its own published depth unread.
// A few searches' states as cases, then the rule's two halves on many
// random ones: the depth it starts is below half the threads, and every
// depth it passed over had half of them or more.
TEST_F(Threads, HelperDepthRule) {

   struct case_t { int count; int id; int from; int depths[4]; int starts; };
   const case_t cases[] = {
      { 2, 1, 1, { 0, 0 }, 1 }, // the start: nobody is on any depth
      { 2, 1, 1, { 7, 3 }, 8 }, // with two threads the helper goes one beyond the main thread
      { 4, 1, 1, { 5, 0, 0, 0 }, 1 },
      { 4, 2, 1, { 5, 5, 0, 0 }, 6 }, // two of four on depth 5 or beyond: the next free depth
      { 4, 3, 6, { 6, 6, 7, 99 }, 7 }, // its own entry is not counted
      { 4, 3, 8, { 6, 6, 7, 0 }, 8 }, // never below the depth it asks from
   };

   for (const case_t & c : cases) {
      EXPECT_EQ(search_threads_depth_among(c.id, c.from, c.depths, c.count), c.starts)
         << c.count << " threads, helper " << c.id << " from depth " << c.from;
   }

   std::mt19937 random(33);
   int depths[ThreadsMax];

   for (int round = 0; round < 2000; round++) {

      int count = 2 + int(random() % 13);
      int id = 1 + int(random() % unsigned(count - 1));
      int main_depth = 1 + int(random() % 40);
      for (int t = 0; t < count; t++) depths[t] = main_depth + int(random() % 4) - 1;
      int from = 1 + int(random() % unsigned(main_depth + 2));

      int start = search_threads_depth_among(id, from, depths, count);
      SCOPED_TRACE(testing::Message() << count << " threads, helper " << id << " from " << from);

      auto at_or_beyond = [&](int depth) {
         int n = 0;
         for (int t = 0; t < count; t++) n += (t != id && depths[t] >= depth);
         return n;
      };

      EXPECT_GE(start, from);
      EXPECT_LT(2 * at_or_beyond(start), count);
      for (int depth = from; depth < start; depth++) EXPECT_GE(2 * at_or_beyond(depth), count) << depth;
      // the threads never spread beyond the depths they are on, one more
      EXPECT_LE(start, std::max(from, main_depth + 3));
   }
}

// What a helper leaves as its result is a move the main thread could play:
// one of the root moves go searchmoves allows, from an iteration the helper
// completed, with a score inside the bounds; the main thread plays its own.
TEST_F(Threads, HelperResultsAreMovesTheMainThreadWouldAccept) {

   int results = 0;

   for (int count : { 2, 4, 8 }) {

      search_threads_set(count);

      for (const char * fen : { Fens[0], Fens[1], Fens[2] }) {

         SCOPED_TRACE(testing::Message() << count << " threads, " << fen);

         // the last two legal moves only: seldom the ones a free search would play
         board_t board[1];
         board_from_fen(board, fen);
         list_t legal[1];
         gen_legal_moves(legal, board);
         ASSERT_GE(legal->size, 2);

         trans_clear(Trans);
         board_from_fen(SearchInput.board, fen);
         search_limits_t limits;
         search_limits_clear(&limits);
         limits.depth_limited = true;
         limits.depth_limit = Depth;
         list_add(limits.search_moves, legal->move[legal->size - 1]);
         list_add(limits.search_moves, legal->move[legal->size - 2]);
         {
            quiet_t quiet;
            search_start(&limits, false);
            search_threads_wait();
         }

         EXPECT_TRUE(list_contains(limits.search_moves, Thread.best.move));

         for (int id = 1; id < count; id++) {
            int depth, move, value;
            if (!search_threads_result(id, &depth, &move, &value)) continue;
            results++;
            EXPECT_TRUE(list_contains(limits.search_moves, move)) << "helper " << id << ": move " << move;
            EXPECT_GE(depth, 1) << "helper " << id;
            EXPECT_LE(depth, Depth + count) << "helper " << id;
            EXPECT_GT(value, -ValueInf);
            EXPECT_LT(value, +ValueInf);
         }
      }
   }

   EXPECT_GT(results, 0);
}

// A limited rating searches on the main thread alone, so that more threads
// never make it stronger: with a fixed seed, every thread count plays the
// same move after the same node count as one thread, the helpers search
// nothing and leave no result (none from an earlier search either), and a
// full-strength search afterwards uses them again.
TEST_F(Threads, LimitedStrengthSearchesAlone) {

   option_set("UCI_LimitStrength", "true");
   option_set("UCI_Elo", "1600");
   option_set("Strength Seed", "77");

   std::vector<int> moves;
   std::vector<int64_t> nodes;

   for (int count : { 1, 4, 2 }) {

      search_threads_set(count);

      for (size_t i = 0; i < std::size(Fens); i++) {

         SCOPED_TRACE(testing::Message() << count << " threads, " << Fens[i]);
         engine_search_fen(Fens[i], MaxDepth - 1);

         EXPECT_EQ(search_threads_node_count(), 0);
         EXPECT_EQ(search_node_count(), Thread.current.node_count);
         for (int id = 1; id < count; id++) {
            int depth, move, value;
            EXPECT_FALSE(search_threads_result(id, &depth, &move, &value)) << "helper " << id;
         }

         if (count == 1) {
            moves.push_back(Thread.best.move);
            nodes.push_back(Thread.current.node_count);
         } else {
            EXPECT_EQ(Thread.best.move, moves[i]);
            EXPECT_EQ(Thread.current.node_count, nodes[i]);
         }
      }
   }

   option_init();
   engine_search_fen(Fens[1], Depth);
   EXPECT_GT(search_threads_node_count(), 0);
}

// The word after "bestmove" in a bestmove line.
std::string bestmove_of(const std::string & line) {
   if (!line.starts_with("bestmove ")) return "";
   std::string rest = line.substr(9);
   return rest.substr(0, rest.find(' '));
}

// The number of lines that start with the prefix.
int count_starting(const std::vector<std::string> & lines, const std::string & prefix) {
   int count = 0;
   for (const std::string & line : lines) {
      if (line.starts_with(prefix)) count++;
   }
   return count;
}

// Starts the engine and waits for it to be ready.
void start_engine(dialogue_t * d, const std::string & path) {
   ASSERT_TRUE(d->start(path));
   ASSERT_TRUE(d->send_line("isready"));
   bool found = false;
   d->read_until("readyok", Answer, &found);
   ASSERT_TRUE(found) << "no readyok from " << path;
}

// "Threads" values a GUI may send: each is read as an integer and held to
// 1 .. 256 where it is used, and the engine answers and searches; 256
// threads with the smallest table included. A change during a search is
// ignored, and the search goes on untouched.
TEST_F(Threads, OptionValuesAndChangesDuringSearch) {

#if defined(__SANITIZE_THREAD__)
   // each thread costs ThreadSanitizer dearly, and 256 of them on two cores
   // come near the answer bound; the other builds run the 256-thread rows
   const char * const values[] = { "0", "-3", "text", "3" };
#elif QUORVIL_SLOW_BUILD
   // one search of 256 threads checks their memory as well as three do, in
   // a fifth of the time; the Release build runs every row
   const char * const values[] = { "0", "-3", "text", "100000", "3" };
#else
   const char * const values[] = { "0", "-3", "100000", "text", "256", "3" };
#endif

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      ASSERT_NO_FATAL_FAILURE(start_engine(&d, engine));
      d.send_line("setoption name Hash value 16");

      for (const char * value : values) {

         SCOPED_TRACE(value);
         d.send_line(std::string("setoption name Threads value ") + value);
         d.send_line("position fen " + std::string(Fens[1]));
         d.send_line(QUORVIL_SLOW_BUILD ? "go depth 3" : "go depth 5");
         bool found = false;
         std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(Fens[1], bestmove_of(lines.back()))) << lines.back();
      }

      // a change while searching is dropped like any setoption then
      d.send_line("go infinite");
      bool found = false;
      d.read_until("info depth 2", Answer, &found);
      ASSERT_TRUE(found);
      d.send_line("setoption name Threads value 7");
      d.send_line("isready");
      std::vector<std::string> lines = d.read_until("readyok", Answer, &found);
      ASSERT_TRUE(found);
      EXPECT_EQ(count_starting(lines, "bestmove"), 0);
      d.send_line("stop");
      lines = d.read_until("bestmove", Answer, &found);
      ASSERT_TRUE(found);
      d.send_line("uci");
      lines = d.read_until("uciok", Answer, &found);
      ASSERT_TRUE(found);
      EXPECT_EQ(count_starting(lines, "option name Threads type spin default 3 min 1 max 256"), 1);

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// bestmove goes out before the helpers have left the search: the commands
// right after it find them winding down. isready answers at once, and
// every command that changes what the helpers share (the table by Clear
// Hash, ucinewgame and Hash, the position, the thread count) waits for them,
// which ThreadSanitizer would see otherwise; the next searches are sound.
TEST_F(Threads, CommandsRightAfterBestmoveWaitForTheHelpers) {

   const int rounds = QUORVIL_SLOW_BUILD ? 4 : 10;

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      ASSERT_NO_FATAL_FAILURE(start_engine(&d, engine));

      for (int round = 0; round < rounds; round++) {

         SCOPED_TRACE(testing::Message() << "round " << round);
         d.send_line("setoption name Threads value " + std::to_string(3 + round % 6));
         d.send_line("position fen " + std::string(Fens[round % 3]));
         bool found = false;
         if (round % 2 == 0) {
            d.send_line("go infinite");
            d.read_until("info depth 2", Answer, &found);
            ASSERT_TRUE(found);
            d.send_line("stop");
         } else {
            d.send_line("go movetime 30");
         }
         std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(Fens[round % 3], bestmove_of(lines.back()))) << lines.back();

         d.send_line("isready");
         d.read_until("readyok", Answer, &found);
         ASSERT_TRUE(found);
         d.send_line("setoption name Clear Hash");
         d.send_line("ucinewgame");
         d.send_line("setoption name Hash value " + std::to_string(1 + round % 4));
         d.send_line("position fen " + std::string(Fens[(round + 1) % 3]));
         d.send_line("go depth 4");
         lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(Fens[(round + 1) % 3], bestmove_of(lines.back()))) << lines.back();
      }

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// The helpers' depths and results in the dialogue, at 2, 4 and 8 threads:
// searches to a depth, to a time and until stop, each with one legal
// bestmove, no depth reported beyond a depth limit, and a clean exit (under
// ThreadSanitizer: no race over the depths and results they publish).
TEST_F(Threads, HelpersSkippingDepthsInTheDialogue) {

   const int depth = QUORVIL_SLOW_BUILD ? 5 : 10;

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      ASSERT_NO_FATAL_FAILURE(start_engine(&d, engine));

      for (int count : { 2, 4, 8 }) {

         SCOPED_TRACE(testing::Message() << count << " threads");
         d.send_line("setoption name Threads value " + std::to_string(count));
         d.send_line("ucinewgame");

         bool found = false;
         d.send_line("position fen " + std::string(Fens[1]));
         d.send_line("go depth " + std::to_string(depth));
         std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_GE(count_starting(lines, "info depth " + std::to_string(depth) + " seldepth"), 1);
         EXPECT_EQ(count_starting(lines, "info depth " + std::to_string(depth + 1)), 0);
         EXPECT_TRUE(engine_is_legal_text(Fens[1], bestmove_of(lines.back()))) << lines.back();

         d.send_line("position fen " + std::string(Fens[2]));
         d.send_line("go movetime 60");
         lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(Fens[2], bestmove_of(lines.back()))) << lines.back();

         d.send_line("position fen " + std::string(Fens[0]));
         d.send_line("go infinite");
         d.read_until(QUORVIL_SLOW_BUILD ? "info depth 4" : "info depth 7", Answer, &found);
         ASSERT_TRUE(found);
         d.send_line("stop");
         lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(Fens[0], bestmove_of(lines.back()))) << lines.back();
      }

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// bench in the dialogue searches its positions with the Threads option: the
// helpers of each position have left before the next one clears the table
// and sets its board, and before the dialogue takes its position back (under
// ThreadSanitizer a race there makes the exit status fail).
TEST_F(Threads, BenchWithHelpersLeavesNoneBehind) {

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      ASSERT_NO_FATAL_FAILURE(start_engine(&d, engine));

      bool found = false;
      d.send_line("setoption name Threads value 4");
      d.send_line("position fen " + std::string(Fens[0]));
      d.send_line("bench 2");
      d.read_until("Nodes searched", Answer, &found);
      ASSERT_TRUE(found);
      d.send_line("go depth 3");
      std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
      ASSERT_TRUE(found);
      EXPECT_TRUE(engine_is_legal_text(Fens[0], bestmove_of(lines.back()))) << lines.back();

      // a bench the moment a go has answered, while its helpers may still be
      // leaving: its first search starts the way every search does, after them
      d.send_line("go depth 6");
      lines = d.read_until("bestmove", Answer, &found);
      ASSERT_TRUE(found);
      d.send_line("bench 1");
      d.read_until("Nodes searched", Answer, &found);
      ASSERT_TRUE(found);
      // and a go right after the bench, on the position from before it
      d.send_line("go depth 4");
      lines = d.read_until("bestmove", Answer, &found);
      ASSERT_TRUE(found);
      EXPECT_TRUE(engine_is_legal_text(Fens[0], bestmove_of(lines.back()))) << lines.back();

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// Many short searches with 2 to 8 threads while stop, ponderhit, isready,
// ucinewgame, setoption and quit arrive at random moments: every isready is
// answered during a search and after, every go gets exactly one legal
// bestmove, and quit during a search ends every thread with a clean exit.
TEST_F(Threads, CommandsAtRandomMoments) {

   const int rounds = QUORVIL_SLOW_BUILD ? 12 : 30;
   const char * const during[] = {
      "isready", "stop", "ponderhit", "ucinewgame", "setoption name Hash value 4",
      "setoption name Threads value 5", "position startpos",
   };

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      std::mt19937 random(17);
      dialogue_t d;
      ASSERT_NO_FATAL_FAILURE(start_engine(&d, engine));

      for (int round = 0; round < rounds; round++) {

         SCOPED_TRACE(testing::Message() << "round " << round);

         const char * fen = Fens[random() % 4];
         d.send_line("setoption name Threads value " + std::to_string(2 + random() % 7));
         if (random() % 3 == 0) d.send_line("setoption name Hash value " + std::to_string(1 + random() % 32));
         if (random() % 3 == 0) d.send_line("ucinewgame");
         d.send_line(std::string("position fen ") + fen);

         int kind = int(random() % 4);
         const char * const gos[] = { "go movetime 40", "go depth 7", "go infinite", "go ponder wtime 300 btime 300" };
         d.send_line(gos[kind]);

         int commands = int(random() % 5);
         for (int i = 0; i < commands; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
            d.send_line(during[random() % std::size(during)]);
         }

         // the last round ends the engine in the middle of a search
         if (round == rounds - 1) {
            d.send_line("go infinite");
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            d.send_line("quit");
            EXPECT_EQ(d.wait_exit(Answer), 0);
            break;
         }

         if (kind >= 2) d.send_line("stop");

         bool found = false;
         std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(engine_is_legal_text(fen, bestmove_of(lines.back()))) << lines.back();

         // nothing more for this go: the next answer is the readyok
         d.send_line("isready");
         std::vector<std::string> after = d.read_until("readyok", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_EQ(count_starting(after, "bestmove"), 0);
      }

      EXPECT_EQ(d.stderr_text(), "");
   }
}

} // namespace
