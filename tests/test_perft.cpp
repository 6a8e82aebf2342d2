// test_perft.cpp: leaf counts of the legal move tree against known values,
// in-process, through the perft command of both executables and through
// "go perft" in their dialogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
      EXPECT_EQ(run.err, "perft: the FEN cannot be played: the side not to move is in check\n") << fen;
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
      // a FEN has six fields at most, whether given as one argument or as its fields
      { { "perft", "1", "8/8/8/8/8/8/8/K6k", "w", "-", "-", "0", "1", "e2e4" }, 2, "perft: too many arguments: a FEN has at most 6 fields" },
      { { "perft", "1", "8/8/8/8/8/8/8/K6k w - - 0 1 moves" }, 2, "perft: too many arguments: a FEN has at most 6 fields" },
      { { "perft", "1", "8/8/8/8/8/8/8/K6k w - -", "0 1", "x" }, 2, "perft: too many arguments: a FEN has at most 6 fields" },
      // a FEN the engine cannot play: the reason the position command gives, and status 1
      { { "perft", "1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1" }, 1, "perft: the FEN cannot be played: the FEN board field has 'X' on rank 1, neither a man nor a count of empty squares\n" },
      { { "perft", "1", "8/8/8/8/8/8/8/8", "w", "-", "-", "0", "1" }, 1, "perft: the FEN cannot be played: White has no king\n" },
      { { "perft", "--chess960", "1", "8/8/8/8" }, 1, "perft: the FEN cannot be played: the FEN board field has 4 ranks, not 8\n" },
   };
   for (const command_error_t & c : cases) {
      std::vector<std::string> args = c.args;
      const dialogue_result_t run = dialogue_run(QUORVIL_BIN, args, {});
      EXPECT_EQ(run.status, c.status) << args.back();
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << args.back() << ": " << run.err;
      EXPECT_TRUE(run.out.empty()) << args.back();
      // a usage error also shows how the tool is used, and nothing more
      if (c.status == 2) {
         EXPECT_EQ(run.err, std::string(c.message) + "\nusage: quorvil perft [--chess960] DEPTH [FEN]\n");
      }
   }
}

// ---------------------------------------------------------------------------
// "go perft" in the dialogue

// The engine's lines up to its answer to a following isready, which is not included.
std::vector<std::string> lines_before_ready(dialogue_t * d, const std::vector<std::string> & commands) {
   for (const std::string & line : commands) d->send_line(line);
   d->send_line("isready");
   bool found = false;
   std::vector<std::string> lines = d->read_until("readyok", DialogueTimeout, &found);
   EXPECT_TRUE(found) << "no readyok after " << commands.back();
   if (found) lines.pop_back();
   return lines;
}

// The perft tool's output for the position.
std::vector<std::string> tool_output(const std::string & engine, const char fen[], int depth) {
   const dialogue_result_t run = dialogue_run(engine, { "perft", std::to_string(depth), fen }, {});
   EXPECT_EQ(run.status, 0) << fen;
   return run.out;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
   std::sort(lines.begin(), lines.end());
   return lines;
}

struct go_perft_case_t {
   const char * position; // the position command
   const char * fen; // the position it sets up, for the tool
   int depth;
};

TEST(Perft, GoPerftPrintsTheToolsDivide) {
   const go_perft_case_t cases[] = {
      { "position startpos", StartFen, 3 },
      // the moves of the position command are played first
      { "position startpos moves e2e4 c7c5 g1f3", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", 3 },
      { "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3 },
      // en passant, promotions, and a position without a legal move
      { "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves e2e4", "8/2p5/3p4/KP5r/1R2Pp1k/8/6P1/8 b - e3 0 1", 4 },
      { "position fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3 },
      { "position fen 7k/5KQ1/8/8/8/8/8/8 b - - 0 1", "7k/5KQ1/8/8/8/8/8/8 b - - 0 1", 2 },
   };
   for (const std::string & engine : dialogue_engines()) {
      dialogue_t d;
      ASSERT_TRUE(d.start(engine));
      ASSERT_TRUE(d.read_line().has_value()); // the banner
      for (const go_perft_case_t & c : cases) {
         SCOPED_TRACE(engine + ": " + c.position);
         const std::vector<std::string> expected = tool_output(engine, c.fen, c.depth);
         ASSERT_FALSE(expected.empty());
         const std::string go = "go perft " + std::to_string(c.depth);
         // the tool's lines and no best move; the moves come in the generation
         // order of the position reached, which after moves may differ from the FEN's
         const std::vector<std::string> first = lines_before_ready(&d, { c.position, go });
         EXPECT_EQ(sorted(first), sorted(expected));
         if (strstr(c.position, "moves") == nullptr) {
            EXPECT_EQ(first, expected);
         }
         // the count leaves the position as it was: a second count agrees
         EXPECT_EQ(lines_before_ready(&d, { go }), first);
      }
      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(), 0) << engine;
      EXPECT_EQ(d.stderr_text(), "") << engine;
   }
}

TEST(Perft, GoPerftBadDepthsKeepTheSession) {
   const char * const depths[] = {
      "go perft 0", "go perft -1", "go perft -2147483648", "go perft 21", "go perft 999",
      "go perft 99999999999999999999999", "go perft 3x", "go perft x", "go perft", "go perft ",
   };
   dialogue_t d;
   ASSERT_TRUE(d.start(QUORVIL_BIN));
   ASSERT_TRUE(d.read_line().has_value()); // the banner
   for (const char * go : depths) {
      SCOPED_TRACE(go);
      // one line says what is wrong; no count, no best move
      EXPECT_EQ(lines_before_ready(&d, { go }), std::vector<std::string> { "info string perft depth must be a number from 1 to 20" });
   }
   // the session goes on: the same position still counts and searches
   const std::vector<std::string> expected = tool_output(QUORVIL_BIN, StartFen, 2);
   EXPECT_EQ(lines_before_ready(&d, { "go perft 2" }), expected);
   d.send_line("go depth 1");
   bool found = false;
   d.read_until("bestmove", DialogueTimeout, &found);
   EXPECT_TRUE(found);
   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(), 0);
   EXPECT_EQ(d.stderr_text(), "");
}

// Whether the line belongs to a perft's output.
bool is_perft_line(const std::string & line) {
   const size_t colon = line.find(": ");
   return line.starts_with("Nodes searched") || colon == 4 || colon == 5;
}

TEST(Perft, GoPerftDuringASearchIsIgnored) {
   dialogue_t d;
   ASSERT_TRUE(d.start(QUORVIL_BIN));
   std::vector<std::string> lines;
   bool found = false;

   // while the search runs
   d.send_line("go infinite");
   d.read_until("info depth 1", DialogueTimeout, &found);
   ASSERT_TRUE(found);
   d.send_line("go perft 1");
   d.send_line("stop");
   lines = d.read_until("bestmove", DialogueTimeout, &found);
   EXPECT_TRUE(found);

   // while a finished infinite search holds its best move back
   d.send_line("go depth 1 infinite");
   lines_before_ready(&d, {});
   std::vector<std::string> held = lines_before_ready(&d, { "go perft 1" });
   lines.insert(lines.end(), held.begin(), held.end());
   d.send_line("stop");
   held = d.read_until("bestmove", DialogueTimeout, &found);
   EXPECT_TRUE(found);
   lines.insert(lines.end(), held.begin(), held.end());

   for (const std::string & line : lines) EXPECT_FALSE(is_perft_line(line)) << line;
   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(), 0);
}

} // namespace
