// test_perft.cpp: leaf counts of the legal move tree against known values,
// in-process and through the perft command of both executables.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/move_legal.h"
#include "movegen/perft.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "tests/support/board_check.h"
#include "tests/support/dialogue.h"

namespace {

class PerftEnvironment : public ::testing::Environment {
public:
   void SetUp() override { board_check_setup(); }
};

const ::testing::Environment * const Environment = ::testing::AddGlobalTestEnvironment(new PerftEnvironment);

// The deepest counts checked per position: every depth whose count stays
// within the limit (the deeper ones are for the benchmark).
constexpr uint64_t TableLimit = QUORVIL_SLOW_BUILD ? 200000 : 5000000;
constexpr uint64_t SuiteLimit = QUORVIL_SLOW_BUILD ? 20000 : 2000000;

struct depth_count_t {
   int depth;
   uint64_t count;
};

struct perft_case_t {
   std::string fen;
   std::vector<depth_count_t> counts; // by increasing depth
};

const perft_case_t PerftTable[] = {
   { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     { { 1, 20 }, { 2, 400 }, { 3, 8902 }, { 4, 197281 }, { 5, 4865609 }, { 6, 119060324 } } },
   { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     { { 1, 48 }, { 2, 2039 }, { 3, 97862 }, { 4, 4085603 }, { 5, 193690690 } } },
   { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
     { { 1, 14 }, { 2, 191 }, { 3, 2812 }, { 4, 43238 }, { 5, 674624 }, { 6, 11030083 } } },
   { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     { { 1, 6 }, { 2, 264 }, { 3, 9467 }, { 4, 422333 }, { 5, 15833292 } } },
   { "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
     { { 1, 44 }, { 2, 1486 }, { 3, 62379 }, { 4, 2103487 }, { 5, 89941194 } } },
   { "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     { { 1, 46 }, { 2, 2079 }, { 3, 89890 }, { 4, 3894594 }, { 5, 164075551 } } },
};

// Suite positions that board set-up refuses: the side not to move is in
// check (the black queen on h4 attacks the white king on e1).
const char * const RefusedBySetUp[] = {
   "1r1qk2r/5ppp/Q2p4/6R1/4P1bq/2N5/P1P5/4K1N1 b k - 0 23",
};

bool is_refused(const std::string & fen) {
   for (const char * refused : RefusedBySetUp) {
      if (fen == refused) return true;
   }
   return false;
}

// Lines "FEN ;D1 n ;D2 n ..." of the shared suite.
std::vector<perft_case_t> read_suite() {
   std::vector<perft_case_t> suite;
   std::ifstream file(std::string(QUORVIL_DATA_DIR) + "/perft.epd");
   std::string line;
   while (std::getline(file, line)) {
      const size_t semicolon = line.find(';');
      if (semicolon == std::string::npos) continue;
      perft_case_t c;
      c.fen = line.substr(0, semicolon);
      while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
      std::istringstream fields(line.substr(semicolon));
      std::string field;
      while (std::getline(fields, field, ';')) {
         std::istringstream depth_count(field);
         char letter;
         int depth;
         uint64_t count;
         if (depth_count >> letter >> depth >> count) {
            EXPECT_EQ(letter, 'D') << line;
            EXPECT_TRUE(c.counts.empty() || depth > c.counts.back().depth) << line;
            c.counts.push_back({ depth, count });
         }
      }
      suite.push_back(c);
   }
   return suite;
}

void check_counts(const perft_case_t & c, uint64_t limit) {
   board_t board[1];
   board_from_fen(board, c.fen.c_str());
   for (const depth_count_t & dc : c.counts) {
      if (dc.count > limit) break;
      ASSERT_EQ(perft_count(board, dc.depth), dc.count) << c.fen << " depth " << dc.depth;
   }
   EXPECT_EQ(board_check(board), "");
}

TEST(Perft, TablePositions) {
   for (const perft_case_t & c : PerftTable) check_counts(c, TableLimit);
}

TEST(Perft, SharedSuite) {
   const std::vector<perft_case_t> suite = read_suite();
   ASSERT_EQ(suite.size(), 137u);
   int checked = 0;
   for (const perft_case_t & c : suite) {
      if (is_refused(c.fen)) continue;
      check_counts(c, SuiteLimit);
      checked++;
   }
   EXPECT_EQ(checked, 136);
}

TEST(Perft, SuitePositionsRefusedBySetUp) {
   for (const char * fen : RefusedBySetUp) {
      const dialogue_result_t run = dialogue_run(QUORVIL_BIN, { "perft", "1", fen }, {});
      EXPECT_EQ(run.status, 1) << fen;
      EXPECT_EQ(run.err, "board_init_list(): illegal position\n") << fen;
   }
}

TEST(Perft, DepthZeroIsOneLeaf) {
   board_t board[1];
   board_from_fen(board, StartFen);
   EXPECT_EQ(perft_count(board, 0), 1u);
}

// ---------------------------------------------------------------------------
// the command

// The expected output: each root move in generation order with its count.
std::vector<std::string> expected_output(const char fen[], int depth) {
   board_t board[1];
   board_from_fen(board, fen);
   list_t list[1];
   gen_legal_moves(list, board);
   std::vector<std::string> lines;
   uint64_t total = 0;
   for (int i = 0; i < list->size; i++) {
      char string[MoveStringSize];
      move_to_string(list->move[i], string, MoveStringSize);
      board_t child[1];
      board_copy(child, board);
      undo_t undo[1];
      move_do(child, list->move[i], undo);
      const uint64_t count = perft_count(child, depth - 1);
      total += count;
      lines.push_back(std::string(string) + ": " + std::to_string(count));
   }
   lines.push_back("");
   lines.push_back("Nodes searched: " + std::to_string(total));
   return lines;
}

TEST(Perft, CommandOutput) {
   const char * kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
   for (const std::string & engine : dialogue_engines()) {
      // the start position by default
      dialogue_result_t run = dialogue_run(engine, { "perft", "3" }, {});
      EXPECT_EQ(run.status, 0) << engine;
      EXPECT_EQ(run.err, "") << engine;
      ASSERT_EQ(run.out, expected_output(StartFen, 3)) << engine;
      EXPECT_EQ(run.out.front(), "b1a3: 400");
      EXPECT_EQ(run.out.back(), "Nodes searched: 8902");

      // a FEN as one argument and as its six fields
      run = dialogue_run(engine, { "perft", "2", kiwipete }, {});
      EXPECT_EQ(run.status, 0) << engine;
      ASSERT_EQ(run.out, expected_output(kiwipete, 2)) << engine;
      EXPECT_EQ(run.out.back(), "Nodes searched: 2039");
      std::vector<std::string> args = { "perft", "2" };
      std::istringstream fields(kiwipete);
      for (std::string field; fields >> field;) args.push_back(field);
      ASSERT_EQ(args.size(), 8u);
      run = dialogue_run(engine, args, {});
      EXPECT_EQ(run.status, 0) << engine;
      EXPECT_EQ(run.out, expected_output(kiwipete, 2)) << engine;

      // both builds count alike at a depth that exercises every move kind
      run = dialogue_run(engine, { "perft", "4", kiwipete }, {});
      EXPECT_EQ(run.status, 0) << engine;
      ASSERT_FALSE(run.out.empty());
      EXPECT_EQ(run.out.back(), "Nodes searched: 4085603") << engine;
   }
}

struct command_error_t {
   std::vector<std::string> args;
   int status;
   const char * message; // the start of standard error
};

TEST(Perft, CommandErrors) {
   const command_error_t cases[] = {
      { { "perft" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "0" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "21" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "-1" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "3x" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "0000000000000000000003" }, 2, "perft: the depth must be a number from 1 to 20" },
      { { "perft", "1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1" }, 1, "board_from_fen(): bad FEN (pos=42)" },
      { { "perft", "1", "8/8/8/8/8/8/8/8", "w", "-", "-", "0", "1" }, 1, "board_init_list(): illegal position" },
   };
   for (const command_error_t & c : cases) {
      std::vector<std::string> args = c.args;
      const dialogue_result_t run = dialogue_run(QUORVIL_BIN, args, {});
      EXPECT_EQ(run.status, c.status) << args.back();
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << args.back() << ": " << run.err;
      EXPECT_TRUE(run.out.empty()) << args.back();
   }
}

} // namespace
