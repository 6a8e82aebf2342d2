// test_bench.cpp: the bench tool: its report, and a node count that is the
// same on every run and on both executables.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/dialogue.h"

namespace {

constexpr double Timeout = 120.0;
constexpr int Depth = QUORVIL_SLOW_BUILD ? 3 : 4;
constexpr int PositionNb = 40;

// Runs "bench DEPTH" and returns its total node count (-1 if the report is not as expected).
long long bench_nodes(const std::string & engine, int depth) {

   // standard input at its end from the start: a bench that polled it
   // would take the end of input for a quit and stop early
   dialogue_t d;
   EXPECT_TRUE(d.start(engine, { "bench", std::to_string(depth) }));
   d.close_input();
   std::vector<std::string> out = d.read_all(Timeout);
   EXPECT_EQ(d.wait_exit(Timeout), 0);
   EXPECT_EQ(d.stderr_text(), "");

   int positions = 0;
   int terminal = 0;
   int mated_nb = 0;
   long long nodes = -1;
   long long nodes_again = -2;

   for (const std::string & line : out) {
      if (line.starts_with("Position ")) {
         positions++;
         EXPECT_NE(line.find(" bestmove "), std::string::npos) << line;
         // the positions without a legal move (searched to depth 0) name the UCI null move
         bool none = line.find(" depth 0 ") != std::string::npos;
         terminal += none;
         EXPECT_EQ(line.find(" bestmove 0000 ") != std::string::npos, none) << line;
         // and score as the dialogue's depth 0 line does: mate 0 when mated, cp 0 when stalemated
         bool mated = line.find(" score mate 0 ") != std::string::npos;
         EXPECT_TRUE(!none || mated || line.find(" score cp 0 ") != std::string::npos) << line;
         EXPECT_TRUE(!mated || none) << line;
         mated_nb += mated;
      } else if (line.starts_with("Nodes searched: ")) {
         nodes = std::stoll(line.substr(16));
      } else if (line.find(" nodes ") != std::string::npos && line.find(" nps") != std::string::npos) {
         nodes_again = std::stoll(line);
      } else {
         EXPECT_EQ(line, "") << "unexpected bench output";
      }
   }

   EXPECT_EQ(positions, PositionNb);
   EXPECT_EQ(terminal, 2); // a mate and a stalemate
   EXPECT_EQ(mated_nb, 1);
   EXPECT_EQ(nodes, nodes_again);
   EXPECT_GT(nodes, 0);

   return nodes;
}

TEST(Bench, DeterministicNodeCount) {

   std::vector<std::string> engines = dialogue_engines();

   long long first = bench_nodes(engines[0], Depth);
   EXPECT_EQ(bench_nodes(engines[0], Depth), first) << "two runs of one executable differ";
   for (size_t i = 1; i < engines.size(); i++) {
      EXPECT_EQ(bench_nodes(engines[i], Depth), first) << "the two executables differ";
      EXPECT_EQ(bench_nodes(engines[i], Depth), first);
   }

   // one ply deeper searches more
   EXPECT_GT(bench_nodes(engines[0], Depth + 1), first);
}

// A command line bench cannot use: exit status 2, what is wrong and the usage, no search.
TEST(Bench, UsageErrors) {

   struct bench_error_t {
      std::vector<std::string> args;
      const char * message;
   };
   const bench_error_t cases[] = {
      { { "bench", "0" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "64" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "-3" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "seven" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "5x" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", " 5" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "99999999999999999999" }, "bench: the depth must be a number from 1 to 63" },
      { { "bench", "3", "4" }, "bench: too many arguments: only a depth may follow" },
      { { "bench", "3", "" }, "bench: too many arguments: only a depth may follow" },
   };
   for (const bench_error_t & c : cases) {
      std::string trace;
      for (const std::string & arg : c.args) trace += "[" + arg + "]";
      SCOPED_TRACE(trace);
      dialogue_result_t r = dialogue_run(QUORVIL_BIN, c.args, {}, Timeout);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.out.empty());
      EXPECT_EQ(r.err, std::string(c.message) + "\nusage: quorvil bench [DEPTH]\n");
   }
}

} // namespace
