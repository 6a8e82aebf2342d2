// test_threads.cpp: searches with helper threads: a legal best move and the
// node sum from every thread count, one thread unchanged after helpers came
// and went, the "Threads" option's bad values, and commands arriving at
// random moments while several threads search; a limited rating searching
// on the main thread alone.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/option.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"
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

         EXPECT_EQ(search_node_count(), Thread.current.node_count + search_threads_node_count());

         if (count == 1) {
            EXPECT_EQ(Thread.current.node_count, alone[i]);
            EXPECT_EQ(search_threads_node_count(), 0);
         } else if (legal->size >= 2) {
            // every helper takes part in a search of several moves
            EXPECT_GT(search_threads_node_count(), 0);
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
            trans_store(table, key_of(k), move_of(k), depth_of(k), min_of(k), max_of(k));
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

   auto work = [&](int id) {
      Thread.id = id; // the count the thread writes
      for (int i = 0; i < PerThread; i++) {
         // a cluster of its own for every store: 4 apart, and the threads on different thousands
         uint32_t index = uint32_t(4 * (id * PerThread + i));
         uint64_t key = (uint64_t(0x51ED2700u + uint32_t(index)) << 32) | index;
         trans_store(table, key, 0x1000 + i, 5, -10, 10);
         trans_store(table, key, 0x1000 + i, 6, -10, 10); // the same entry again: not new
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

// A limited rating searches on the main thread alone, so that more threads
// never make it stronger: with a fixed seed, every thread count plays the
// same move after the same node count as one thread, the helpers search
// nothing, and a full-strength search afterwards uses them again.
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

// Whether the move text is a legal move of the FEN.
bool is_legal_text(const char fen[], const std::string & text) {
   board_t board[1];
   board_from_fen(board, fen);
   list_t legal[1];
   gen_legal_moves(legal, board);
   for (int i = 0; i < legal->size; i++) {
      char string[16];
      move_to_string(legal->move[i], string, sizeof(string));
      if (text == string) return true;
   }
   return false;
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
         EXPECT_TRUE(is_legal_text(Fens[1], bestmove_of(lines.back()))) << lines.back();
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
         EXPECT_TRUE(is_legal_text(fen, bestmove_of(lines.back()))) << lines.back();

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
