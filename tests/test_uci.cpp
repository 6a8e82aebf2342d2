// test_uci.cpp: dialogues with the built engine about positions and
// searches: limits, infinite analysis, pondering, commands served during a
// search, terminal roots, fatal and bad input.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "base/option.h"
#include "frontend/parse.h"
#include "frontend/protocol.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "search/dialogue.h"
#include "search/search.h"
#include "tests/support/cache_pairs.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 20.0;

// Whether any of the lines starts with the prefix.
bool any_starts_with(const std::vector<std::string> & lines, const std::string & prefix) {
   for (const std::string & line : lines) {
      if (line.starts_with(prefix)) return true;
   }
   return false;
}

// Whether any line starts with the prefix and contains the text.
bool any_contains(const std::vector<std::string> & lines, const std::string & prefix, const std::string & text) {
   for (const std::string & line : lines) {
      if (line.starts_with(prefix) && line.find(text) != std::string::npos) return true;
   }
   return false;
}

// The word after "bestmove" in a bestmove line.
std::string bestmove_of(const std::string & line) {
   if (!line.starts_with("bestmove ")) return "";
   std::string rest = line.substr(9);
   return rest.substr(0, rest.find(' '));
}

// Every line that arrives within the given time (an engine that keeps talking is not waited for longer).
std::vector<std::string> lines_during(dialogue_t * d, double seconds) {
   return d->read_all(seconds);
}

// The greatest N of the "info depth N ..." lines.
int deepest_iteration(const std::vector<std::string> & lines) {
   int depth = 0;
   for (const std::string & line : lines) {
      if (line.starts_with("info depth ")) depth = std::max(depth, atoi(line.c_str() + 11));
   }
   return depth;
}

// Starts the engine and waits for it to be ready (options built).
void start_engine(dialogue_t * d, const std::string & path = QUORVIL_BIN) {
   ASSERT_TRUE(d->start(path));
   ASSERT_TRUE(d->send_line("isready"));
   bool found = false;
   d->read_until("readyok", Answer, &found);
   ASSERT_TRUE(found) << "no readyok from " << path;
}

// Sends the lines, then waits for the bestmove line and returns it ("" on timeout).
std::string search_for_move(dialogue_t * d, const std::vector<std::string> & lines, std::vector<std::string> * output = nullptr) {
   for (const std::string & line : lines) d->send_line(line);
   bool found = false;
   std::vector<std::string> read = d->read_until("bestmove", Answer, &found);
   if (output != nullptr) *output = read;
   return found ? read.back() : "";
}

// Sends the position and go lines, then waits for the first line starting with the prefix.
void start_search(dialogue_t * d, const char * position, const char * go, const std::string & prefix) {
   d->send_line(position);
   d->send_line(go);
   bool found = false;
   d->read_until(prefix, Answer, &found);
   ASSERT_TRUE(found) << "no " << prefix;
}

// The texts of the legal moves of the position.
std::vector<std::string> legal_texts_of(const char fen[]) {
   engine_setup();
   static board_t board[1];
   board_from_fen(board, fen);
   list_t legal[1];
   gen_legal_moves(legal, board);
   std::vector<std::string> texts;
   for (int i = 0; i < legal->size; i++) {
      char text[MoveStringSize];
      move_to_string(legal->move[i], text, sizeof(text));
      texts.push_back(text);
   }
   return texts;
}

// Whether the bestmove line names one of the moves.
bool names_one_of(const std::string & best, const std::vector<std::string> & moves) {
   return std::find(moves.begin(), moves.end(), bestmove_of(best)) != moves.end();
}

// Ends the dialogue with quit and expects a clean exit with nothing on standard error.
void quit_engine(dialogue_t * d) {
   d->send_line("quit");
   EXPECT_EQ(d->wait_exit(Answer), 0);
   EXPECT_EQ(d->stderr_text(), "");
}

// A depth-1 search: its iteration lines, its final report, a legal first move.
TEST(Uci, GoDepthOne) {

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      start_engine(&d, engine);

      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { "position startpos", "go depth 1" }, &lines);

      ASSERT_FALSE(best.empty());
      EXPECT_EQ(deepest_iteration(lines), 1);
      EXPECT_TRUE(any_starts_with(lines, "info depth 1 seldepth "));
      EXPECT_TRUE(any_starts_with(lines, "info time "));
      EXPECT_TRUE(any_starts_with(lines, "info hashfull "));

      const std::vector<std::string> start_moves = {
         "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
         "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3",
      };
      std::string move = bestmove_of(best);
      EXPECT_NE(std::find(start_moves.begin(), start_moves.end(), move), start_moves.end()) << best;

      quit_engine(&d);
   }
}

// Infinite analysis reports nothing by itself: its depth limit does not
// end it, and a search that has ended after depth 63 holds its move; stop
// sends the move.
TEST(Uci, InfiniteWaitsForStop) {

   {
      SCOPED_TRACE("depth limit");
      dialogue_t d;
      start_engine(&d);

      d.send_line("position startpos moves e2e4");
      d.send_line("go infinite depth 2");

      std::vector<std::string> lines = lines_during(&d, 1.5);
      EXPECT_GT(deepest_iteration(lines), 2) << "the depth limit stopped an infinite search";
      EXPECT_FALSE(any_starts_with(lines, "bestmove"));

      std::string best = search_for_move(&d, { "stop" });
      std::string move = bestmove_of(best);
      ASSERT_EQ(move.size(), 4u) << best;
      EXPECT_TRUE(move[1] == '7' || move[1] == '8') << best;
      quit_engine(&d);
   }

   {
      SCOPED_TRACE("search over after depth 63");
      dialogue_t d;
      start_engine(&d);

      // bare kings: a draw at every child, so all 63 iterations take no time
      ASSERT_NO_FATAL_FAILURE(start_search(&d, "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1", "go infinite", "info depth 63 seldepth"));
      EXPECT_FALSE(any_starts_with(lines_during(&d, 0.5), "bestmove"));

      std::string best = search_for_move(&d, { "stop" });
      EXPECT_EQ(bestmove_of(best).substr(0, 2), "e1") << best;
      quit_engine(&d);
   }
}

// Pondering: ponderhit while the search runs lets it finish under its time
// limits; ponderhit after it has ended sends the held move.
TEST(Uci, PonderThenPonderhit) {

   {
      SCOPED_TRACE("ponderhit while searching");
      dialogue_t d;
      start_engine(&d);

      // with 3 seconds the hard limit is under a second: a ponder search
      // still reporting after that has not been stopped by its limits (the
      // wait is long enough for the first report of a slow, busy build)
      ASSERT_NO_FATAL_FAILURE(start_search(&d, "position startpos moves e2e4 e7e5", "go ponder wtime 3000 btime 3000", "info depth 1"));

      std::vector<std::string> lines = lines_during(&d, 2.5);
      EXPECT_FALSE(any_starts_with(lines, "bestmove"));
      EXPECT_TRUE(any_starts_with(lines, "info time ")) << "the ponder search stopped by its time limits";

      std::string best = search_for_move(&d, { "ponderhit" });
      EXPECT_FALSE(best.empty()) << "the search did not end by its time limits";
      quit_engine(&d);
   }

   {
      SCOPED_TRACE("ponderhit after the search has ended");
      dialogue_t d;
      start_engine(&d);

      // a bare-kings draw: every iteration is a few nodes, so even a
      // ponder search, which no limit ends, is over at once (after depth 63)
      ASSERT_NO_FATAL_FAILURE(start_search(&d, "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1", "go ponder wtime 3000 btime 3000", "info depth 63 seldepth"));

      std::vector<std::string> lines = lines_during(&d, 0.5);
      EXPECT_FALSE(any_starts_with(lines, "bestmove"));

      // a new search or position is not taken while the move is held
      d.send_line("position startpos moves e2e4");
      d.send_line("go depth 1");

      std::vector<std::string> read;
      std::string best = search_for_move(&d, { "ponderhit" }, &read);
      EXPECT_FALSE(best.empty());
      EXPECT_FALSE(any_starts_with(read, "info depth 1")) << "go was not ignored while the move was held";

      // the held move is the white king's, not a move of the ignored position
      std::string move = bestmove_of(best);
      ASSERT_EQ(move.size(), 4u);
      EXPECT_EQ(move.substr(0, 2), "e1") << best;

      // after the move is sent, nothing else comes
      EXPECT_FALSE(any_starts_with(lines_during(&d, 0.3), "bestmove"));
      quit_engine(&d);
   }
}

// Commands served in the middle of a search: isready at once, quit ends
// the process without a best move.
TEST(Uci, CommandsDuringSearch) {

   {
      SCOPED_TRACE("isready");
      dialogue_t d;
      start_engine(&d);

      ASSERT_NO_FATAL_FAILURE(start_search(&d, "position startpos", "go infinite", "info depth 1"));

      d.send_line("isready");
      bool found = false;
      std::vector<std::string> lines = d.read_until("readyok", Answer, &found);
      EXPECT_TRUE(found);
      EXPECT_FALSE(any_starts_with(lines, "bestmove"));

      EXPECT_FALSE(search_for_move(&d, { "stop" }).empty());
      quit_engine(&d);
   }

   {
      SCOPED_TRACE("quit");
      dialogue_t d;
      start_engine(&d);

      ASSERT_NO_FATAL_FAILURE(start_search(&d, "position startpos", "go infinite", "info depth 1"));

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_FALSE(any_starts_with(d.read_all(1.0), "bestmove"));
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// Stop and ponderhit with nothing running and nothing held do nothing.
TEST(Uci, StopWithNothingRunning) {

   dialogue_t d;
   start_engine(&d);

   d.send_line("stop");
   d.send_line("ponderhit");
   d.send_line("isready");
   bool found = false;
   std::vector<std::string> lines = d.read_until("readyok", Answer, &found);
   EXPECT_TRUE(found);
   EXPECT_EQ(lines.size(), 1u);

   // one search gives exactly one best move, however many stops follow
   EXPECT_FALSE(search_for_move(&d, { "go depth 2" }).empty());
   d.send_line("stop");
   d.send_line("stop");
   d.send_line("isready");
   lines = d.read_until("readyok", Answer, &found);
   EXPECT_TRUE(found);
   EXPECT_FALSE(any_starts_with(lines, "bestmove"));

   quit_engine(&d);
}

// Searches that end by their own clocks.
TEST(Uci, TimeLimits) {

   struct case_t { const char * position; const char * go; };
   const case_t cases[] = {
      { "position startpos", "go movetime 300" },
      { "position startpos", "go wtime 0" }, // no time at all: the first iteration still completes
      { "position startpos moves d2d4", "go wtime 0 btime 0 winc 0 binc 0" },
      { "position startpos moves d2d4", "go wtime 100000 btime 1500 winc 100 binc 100 movestogo 40" },
      { "position startpos", "go wtime -500 movetime 200" }, // movetime decides
      // a negative clock, move time or depth that is given asks for the least search, not none
      { "position startpos", "go wtime -100 btime -100 winc 100 binc 100" },
      { "position startpos", "go wtime -1 btime 5000" },
      { "position startpos moves e2e4", "go wtime 5000 btime -1" },
      { "position startpos", "go movetime -1" },
      { "position startpos", "go depth -5" },
      { "position startpos", "go mate -3" },
   };

   dialogue_t d;
   start_engine(&d);

   for (const case_t & c : cases) {
      SCOPED_TRACE(c.go);
      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { c.position, c.go }, &lines);
      ASSERT_FALSE(best.empty());
      EXPECT_TRUE(any_starts_with(lines, "info depth 1 seldepth "));
      EXPECT_NE(bestmove_of(best), "0000");
   }

   quit_engine(&d);
}

// The number after the word in the line (-1 when the word is absent).
long long number_after(const std::string & line, const std::string & word) {
   size_t at = line.find(" " + word + " ");
   return at == std::string::npos ? -1 : atoll(line.c_str() + at + word.size() + 2);
}

// The final "info time ... cpuload" and "info hashfull" pair comes once,
// right before bestmove, also when the search ends at the check that is
// due to send the once-a-second report: a move time of a whole second ends
// the search exactly there, so that search reports once in all, whatever
// the threads or lines. Every other report shows a later state than the one
// before it.
TEST(Uci, FinalReportOnce) {

   struct case_t { int threads; int multipv; const char * go; int reports; };
   const case_t cases[] = {
      { 1, 1, "go movetime 1000", 1 },
      { 1, 3, "go movetime 1000", 1 },
      { 2, 1, "go movetime 1000", 1 },
      { 1, 1, "go movetime 2000", 0 }, // 0: not counted
      { 1, 1, "go movetime 300", 1 },
   };

   dialogue_t d;
   start_engine(&d);

   for (const case_t & c : cases) {

      SCOPED_TRACE(std::to_string(c.threads) + " threads, MultiPV " + std::to_string(c.multipv) + ", " + c.go);
      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { "setoption name Threads value " + std::to_string(c.threads),
                                               "setoption name MultiPV value " + std::to_string(c.multipv), "position startpos", c.go }, &lines);
      ASSERT_FALSE(best.empty());
      ASSERT_GE(lines.size(), 3u);

      std::vector<std::string> reports;
      for (const std::string & line : lines) {
         if (line.starts_with("info time ")) reports.push_back(line);
      }

      EXPECT_TRUE(lines[lines.size() - 3].starts_with("info time ")) << lines[lines.size() - 3];
      EXPECT_TRUE(lines[lines.size() - 2].starts_with("info hashfull ")) << lines[lines.size() - 2];
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string & line) { return line.starts_with("info hashfull "); }), int(reports.size()));
      if (c.reports > 0) {
         EXPECT_EQ(int(reports.size()), c.reports);
      }
      for (size_t i = 1; i < reports.size(); i++) {
         EXPECT_GT(number_after(reports[i], "nodes"), number_after(reports[i - 1], "nodes")) << reports[i];
      }
   }

   quit_engine(&d);
}

// cpuload is the share of the cores given to the search's threads: CPU time
// over wall time and threads, 0 .. 1000. With twice as many threads as the
// machine has cores, the process cannot use more than half of what they were
// given, so every report stays well below 1000 (a share of one core would
// read 1000 throughout).
TEST(Uci, CpuLoadIsTheShareOfTheThreads) {

   long cores = sysconf(_SC_NPROCESSORS_ONLN);
   ASSERT_GT(cores, 0);
   if (2 * cores > 256) GTEST_SKIP() << "more cores than 128: the threads cannot outnumber them twice";
   int threads = int(2 * cores);

   dialogue_t d;
   start_engine(&d);

   struct case_t { int threads; const char * go; long long most; };
   const case_t cases[] = {
      { threads, "go movetime 500", 1000 * cores / threads + 50 },
      { 1, "go movetime 300", 1000 },
   };

   for (const case_t & c : cases) {
      SCOPED_TRACE(std::to_string(c.threads) + " threads, " + c.go);
      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { "setoption name Threads value " + std::to_string(c.threads), "position startpos", c.go }, &lines);
      ASSERT_FALSE(best.empty());
      int reports = 0;
      for (const std::string & line : lines) {
         if (!line.starts_with("info time ")) continue;
         reports++;
         long long load = number_after(line + " ", "cpuload");
         EXPECT_GE(load, 0) << line;
         EXPECT_LE(load, c.most) << line;
      }
      EXPECT_GT(reports, 0);
   }

   quit_engine(&d);
}

// What a dialogue printed about one iteration: the score of its last PV line
// and the node count of its summary line.
struct iteration_t {
   bool pv = false; // a PV line with a centipawn score came
   int score = 0;
   bool summary = false; // the summary line came
   long long nodes = -1;
};

iteration_t iteration_of(const std::vector<std::string> & lines, int depth) {

   iteration_t it;
   const std::string prefix = "info depth " + std::to_string(depth) + " seldepth ";

   for (const std::string & line : lines) {
      if (!line.starts_with(prefix)) continue;
      size_t score = line.find(" score cp ");
      size_t nodes = line.find(" nodes ");
      if (score != std::string::npos) {
         it.pv = true;
         it.score = atoi(line.c_str() + score + 10);
      } else if (line.find(" nps ") != std::string::npos && nodes != std::string::npos) {
         it.summary = true;
         it.nodes = atoll(line.c_str() + nodes + 7);
      }
   }

   return it;
}

// Option values far outside their declared ranges are used as given as far
// as the arithmetic stays defined, and act as a bound only beyond it: each
// case gives exactly this score and node count at its depth, in a fresh
// engine (the weights are read at the first isready). The sanitized build
// runs the same table, so undefined arithmetic or a depth out of range fails.
TEST(Uci, OutOfRangeOptionValues) {

   const char * const Pawns = "position fen 4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1"; // K and three pawns against K
   const char * const Terms = "position fen 2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K w - - 0 1"; // every term non-zero
   const char * const Start = "position startpos";
   const char * const Rook = "position fen 6k1/8/8/8/8/8/8/R3K3 w - - 0 1"; // checks without end

   using settings_t = std::vector<std::pair<const char *, const char *>>;
   const settings_t all_high = {
      { "Material", "99999999999" }, { "Piece Activity", "99999999999" }, { "King Safety", "99999999999" },
      { "Pawn Structure", "99999999999" }, { "Passed Pawns", "99999999999" },
   };
   const settings_t all_low = {
      { "Material", "-99999999999" }, { "Piece Activity", "-99999999999" }, { "King Safety", "-99999999999" },
      { "Pawn Structure", "-99999999999" }, { "Passed Pawns", "-99999999999" },
   };

   struct case_t {
      settings_t settings;
      const char * position;
      int depth;
      int score;
      long long nodes;
   };
   const case_t cases[] = {
      // the evaluation weights: (percent * 256 + 50) / 100 for any percentage an int takes
      { { { "Material", "400" } }, Pawns, 1, 1284, 12 }, // the declared maximum
      { { { "Material", "500" } }, Pawns, 1, 1584, 12 },
      { { { "Material", "1000" } }, Pawns, 1, 3084, 12 },
      { { { "Material", "-100" } }, Pawns, 1, 0, 12 }, // the lone king cannot win
      { { { "Material", "2147483647" } }, Pawns, 1, 29744, 12 }, // 16-bit record held, eval clamped
      { { { "Material", "-2147483648" } }, Pawns, 1, 0, 12 },
      { {}, Terms, 1, 235, 165 }, // the defaults, for comparison
      { { { "Material", "1000" } }, Terms, 1, 3160, 165 },
      { { { "Material", "-100" } }, Terms, 1, 171, 140 },
      { { { "Piece Activity", "1000" } }, Terms, 1, 191, 184 },
      { { { "Piece Activity", "-100" } }, Terms, 1, 297, 165 },
      { { { "King Safety", "1000" } }, Terms, 1, 132, 148 },
      { { { "King Safety", "-100" } }, Terms, 1, 285, 179 },
      { { { "Pawn Structure", "1000" } }, Terms, 1, 83, 168 },
      { { { "Pawn Structure", "-100" } }, Terms, 1, 279, 165 },
      { { { "Passed Pawns", "1000" } }, Terms, 1, 1060, 173 },
      { { { "Passed Pawns", "-100" } }, Terms, 1, 129, 168 },
      { all_high, Terms, 2, 29744, 510 }, // all at the formula's bound at once
      { all_low, Terms, 2, -29744, 492 },
      // quiescence checks: as given; from the height limit on (and from 0 down) all values act alike
      { { { "Quiescence Check Plies", "2" } }, Start, 6, 4, 14133 },
      { { { "Quiescence Check Plies", "3" } }, Start, 6, 4, 15233 },
      { { { "Quiescence Check Plies", "6" } }, Start, 6, 4, 90141 },
      { { { "Quiescence Check Plies", "0" } }, Start, 6, 4, 13542 },
      { { { "Quiescence Check Plies", "-5" } }, Start, 6, 4, 13542 },
      { { { "Quiescence Check Plies", "-2147483648" } }, Start, 6, 4, 13542 },
      { { { "Quiescence Check Plies", "6" } }, Rook, 5, 595, 7456 },
      { { { "Quiescence Check Plies", "2147483647" } }, Rook, 5, 595, 7472 },
      // the null-move reduction: from 62 on every null move goes straight to the quiescence search
      { { { "NullMove Reduction", "62" } }, Start, 6, 4, 13635 },
      { { { "NullMove Reduction", "200" } }, Start, 6, 4, 13635 },
      { { { "NullMove Reduction", "2147483647" } }, Start, 6, 4, 13635 },
      { { { "NullMove Reduction", "1" } }, Start, 6, 4, 27314 },
      { { { "NullMove Reduction", "0" } }, Start, 6, 4, 64204 }, // used as given: the null move's child a ply down
      { { { "NullMove Reduction", "-5" } }, Start, 6, 4, 64204 }, // as 0
      // margins below 0 prune more; beyond twice the score range they prune all they may, or nothing
      { { { "Futility Pruning", "true" }, { "Futility Margin", "-100" } }, Start, 6, 0, 7751 },
      { { { "Futility Pruning", "true" }, { "Futility Margin", "-2147483648" } }, Start, 6, 0, 8072 },
      { { { "Futility Pruning", "true" }, { "Futility Margin", "2147483647" } }, Start, 6, 4, 13887 },
      { { { "Delta Pruning", "true" }, { "Delta Margin", "-100" } }, Start, 6, 4, 16477 },
      { { { "Delta Pruning", "true" }, { "Delta Margin", "-2147483648" } }, Start, 6, 0, 7167 },
      { { { "Delta Pruning", "true" }, { "Delta Margin", "2147483647" } }, Start, 6, 4, 13887 },
      // the other spin options of the search
      { { { "History Threshold", "-2147483648" } }, Start, 6, 0, 9117 },
      { { { "History Threshold", "2147483647" } }, Start, 6, 4, 11247 },
      { { { "History Move Number", "-2147483648" } }, Start, 6, 4, 13886 },
      { { { "History Move Number", "2147483647" } }, Start, 6, 0, 9117 },
      { { { "Verification Reduction", "-2147483648" } }, Start, 6, 4, 13887 },
      { { { "Verification Reduction", "2147483647" } }, Start, 6, 4, 13887 },
      { { { "Verification Search", "Always" }, { "Verification Reduction", "1" } }, Start, 6, 4, 23761 },
      { { { "Verification Search", "Always" }, { "Verification Reduction", "0" } }, Start, 6, 4, 52987 }, // used as given
      { { { "Verification Search", "Always" }, { "Verification Reduction", "-5" } }, Start, 6, 4, 52987 }, // as 0
   };

   // both executables; the slow sanitized build looks for undefined behaviour in one
   const std::vector<std::string> engines = QUORVIL_SLOW_BUILD ? std::vector<std::string> { QUORVIL_BIN } : dialogue_engines();

   for (const std::string & engine : engines) {
      for (const case_t & c : cases) {

         std::string name = std::string(c.position) + " depth " + std::to_string(c.depth);
         for (const auto & setting : c.settings) name += std::string(", ") + setting.first + " " + setting.second;
         SCOPED_TRACE(engine + ": " + name);

         dialogue_t d;
         ASSERT_TRUE(d.start(engine));
         for (const auto & setting : c.settings) {
            d.send_line(std::string("setoption name ") + setting.first + " value " + setting.second);
         }

         std::vector<std::string> lines;
         std::string best = search_for_move(&d, { "isready", c.position, "go depth " + std::to_string(c.depth) }, &lines);
         ASSERT_FALSE(best.empty());

         iteration_t it = iteration_of(lines, c.depth);
         EXPECT_TRUE(it.pv);
         EXPECT_EQ(it.score, c.score);
         EXPECT_EQ(it.nodes, c.nodes);

         quit_engine(&d);
      }
   }
}

// With checks at every quiescence ply and the weights at their largest,
// quiescence lines soon run close to the height limit, more than 127 plies
// below the horizon: the depths stay within the search's range (the
// sanitized build asserts it) and the engine answers as usual.
TEST(Uci, QuiescenceChecksUpToTheHeightLimit) {

   dialogue_t d;
   ASSERT_TRUE(d.start(QUORVIL_BIN));
   for (const char * option : { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns", "Quiescence Check Plies" }) {
      d.send_line(std::string("setoption name ") + option + " value 2147483647");
   }

   std::vector<std::string> lines;
   std::string best = search_for_move(&d, { "isready", "position startpos moves e2e4", "go movetime 300" }, &lines);
   EXPECT_EQ(bestmove_of(best).size(), 4u) << best;
   EXPECT_GE(deepest_iteration(lines), 5);

   quit_engine(&d);
}

// The first iteration runs to its end under a depth or mate limit and under
// a clock too short for it. Kiwipete's depth 1 (11104 nodes) is busy enough
// to pass the first check at 10000 nodes, and every search ends depth 1 with
// that count.
TEST(Uci, FirstIterationCompletes) {

   const char * const Kiwipete = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
   // 50 ms is below the default reserve of the clock: no time beyond the first iteration
   const char * const gos[] = { "go depth 1", "go depth 0", "go mate 0", "go wtime 50 btime 50", "go wtime 0 btime 0" };

   for (const std::string & engine : dialogue_engines()) {

      dialogue_t d;
      start_engine(&d, engine);

      for (const char * go : gos) {

         SCOPED_TRACE(engine + ": " + go);

         // an empty table for each, as for the first search
         std::vector<std::string> lines;
         std::string best = search_for_move(&d, { "ucinewgame", Kiwipete, go }, &lines);
         ASSERT_FALSE(best.empty());

         iteration_t it = iteration_of(lines, 1);
         EXPECT_TRUE(it.summary);
         EXPECT_EQ(it.nodes, 11104);
         EXPECT_EQ(deepest_iteration(lines), 1);
      }

      quit_engine(&d);
   }
}

// A made-up position thick with captures and checks, whose depth 1 alone
// takes 1866120 nodes: its first iteration gives way to a short clock and to
// stop, well before its end, and the engine answers with a legal move that
// it has searched and reported.
TEST(Uci, LongFirstIterationGivesWay) {

   const char * const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/12pR3/2N2Q1p/PPBPBQPP/R3K2R w KQkq - 082";
   constexpr long long FullDepthOne = 1866120;

   const std::vector<std::string> legal_texts = legal_texts_of(fen);

   struct case_t { const char * name; std::vector<std::string> lines; };
   const case_t cases[] = {
      { "a 0.4 s clock", { "go wtime 400 btime 400" } },
      { "stop during infinite analysis", { "go infinite", "stop" } },
   };

   for (const std::string & engine : dialogue_engines()) {

      dialogue_t d;
      start_engine(&d, engine);

      for (const case_t & c : cases) {

         SCOPED_TRACE(engine + ": " + c.name);

         std::vector<std::string> send = { "ucinewgame", std::string("position fen ") + fen };
         send.insert(send.end(), c.lines.begin(), c.lines.end());

         std::vector<std::string> lines;
         std::string best = search_for_move(&d, send, &lines);
         ASSERT_FALSE(best.empty());

         EXPECT_TRUE(names_one_of(best, legal_texts)) << best;

         // a searched move was reported, and depth 1 did not end
         iteration_t it = iteration_of(lines, 1);
         EXPECT_TRUE(it.pv);
         EXPECT_FALSE(it.summary);
         EXPECT_EQ(deepest_iteration(lines), 1);

         // the final report's node count
         long long nodes = -1;
         for (const std::string & line : lines) {
            size_t at = line.find(" nodes ");
            if (line.starts_with("info time ") && at != std::string::npos) nodes = atoll(line.c_str() + at + 7);
         }
         EXPECT_GT(nodes, 0);
         EXPECT_LT(nodes, FullDepthOne);
      }

      quit_engine(&d);
   }
}

// Positions whose pawn keys share the pawn cache's slot and the upper half
// of their bits, searched one after the other in one game as a GUI sends
// them (the first pair crashed a real game this way): each search answers
// with a legal move and the engine ends cleanly.
TEST(Uci, CacheSlotPairsInOneGame) {

   for (const std::string & engine : dialogue_engines()) {

      dialogue_t d;
      start_engine(&d, engine);

      for (const auto & pair : CacheSlotPairs) {
         for (int i = 0; i < 2; i++) {
            SCOPED_TRACE(engine + ": " + pair[i]);
            std::string best = search_for_move(&d, { std::string("position fen ") + pair[i], i == 0 ? "go depth 1" : "go depth 3" });
            EXPECT_TRUE(names_one_of(best, legal_texts_of(pair[i]))) << best;
         }
      }

      quit_engine(&d);
   }
}

// The options read when the tables are built ("Hash" aside, the evaluation
// weights) take effect when set after the first isready too: a search after
// the late setting gives exactly the score and node count of an engine that
// had the value from the start, and not those of the default.
TEST(Uci, WeightsSetLateTakeEffect) {

   const char * const Terms = "position fen 2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K w - - 0 1"; // every term non-zero
   const char * const weights[] = { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns" };

   // the depth-1 iteration of a search after the lines
   auto iteration_after = [&](const std::string & engine, const std::vector<std::string> & lines) {
      dialogue_t d;
      start_engine(&d, engine); // the first isready: the tables are built
      std::vector<std::string> send = lines;
      send.insert(send.end(), { Terms, "go depth 1" });
      std::vector<std::string> output;
      EXPECT_FALSE(search_for_move(&d, send, &output).empty());
      quit_engine(&d);
      return iteration_of(output, 1);
   };

   for (const std::string & engine : dialogue_engines()) {

      const iteration_t base = iteration_after(engine, {});

      for (const char * weight : weights) {

         SCOPED_TRACE(engine + ": " + weight);
         const std::string set = std::string("setoption name ") + weight + " value 1000";

         // set before the first isready
         dialogue_t d;
         ASSERT_TRUE(d.start(engine));
         d.send_line(set);
         std::vector<std::string> output;
         ASSERT_FALSE(search_for_move(&d, { "isready", Terms, "go depth 1" }, &output).empty());
         quit_engine(&d);
         const iteration_t early = iteration_of(output, 1);
         ASSERT_TRUE(early.pv && early.summary);
         EXPECT_TRUE(early.score != base.score || early.nodes != base.nodes);

         // set after it, with the position before or after the setting
         for (const std::vector<std::string> & lines : { std::vector<std::string> { set }, std::vector<std::string> { Terms, set } }) {
            const iteration_t late = iteration_after(engine, lines);
            EXPECT_EQ(late.score, early.score);
            EXPECT_EQ(late.nodes, early.nodes);
         }

         // and back to the default
         const iteration_t back = iteration_after(engine, { set, "isready", std::string("setoption name ") + weight + " value 100" });
         EXPECT_EQ(back.score, base.score);
         EXPECT_EQ(back.nodes, base.nodes);
      }
   }
}

// Starts the engine where no block above the given megabytes can be had:
// under an address-space limit, or, in a sanitized build (whose shadow
// memory needs the address space), through the sanitizer's own allocation
// limit with null returned for what it refuses.
void start_limited(dialogue_t * d, int megabytes, const std::string & path = QUORVIL_BIN) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
   const std::string script =
      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=$1\"; "
      "export TSAN_OPTIONS=\"${TSAN_OPTIONS:+$TSAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=$1\"; "
      "exec \"$0\"";
#else
   const std::string script = "ulimit -v $(($1 * 1024)) && exec \"$0\"";
#endif
   ASSERT_TRUE(d->start("/bin/sh", { "-c", script, path, std::to_string(megabytes) }));
}

// Standard error without the warning a sanitizer prints for each block it
// refuses (the engine's own lines are what the test reads).
std::string without_allocator_warnings(const std::string & text) {
   std::string kept;
   size_t pos = 0;
   while (pos < text.size()) {
      size_t end = std::min(text.find('\n', pos), text.size() - 1) + 1;
      std::string line = text.substr(pos, end - pos);
      bool warning = line.starts_with("==") && line.find("Sanitizer failed to allocate") != std::string::npos;
      if (!warning) kept += line;
      pos = end;
   }
   return kept;
}

// Ends a dialogue started by start_limited with quit: a clean exit.
void quit_limited(dialogue_t * d) {
   d->send_line("quit");
   EXPECT_EQ(d->wait_exit(Answer), 0);
   EXPECT_EQ(without_allocator_warnings(d->stderr_text()), "");
}

// The lines up to readyok after the given ones.
std::vector<std::string> until_ready(dialogue_t * d, const std::vector<std::string> & lines) {
   for (const std::string & line : lines) d->send_line(line);
   d->send_line("isready");
   bool found = false;
   std::vector<std::string> read = d->read_until("readyok", Answer, &found);
   EXPECT_TRUE(found);
   return read;
}

// The lines of a search up to bestmove with the fields that vary from run to run left out.
std::vector<std::string> search_lines(dialogue_t * d, const std::vector<std::string> & lines) {
   std::vector<std::string> read;
   EXPECT_FALSE(search_for_move(d, lines, &read).empty());
   return dialogue_without_timing(read);
}

// A "Hash" the system cannot give is refused with a message: the old table
// is released first, so the engine takes the largest power of two below the
// request that it can have (here 128 MB, at most 200 MB being had), "Hash"
// reads that size, the next search is node for node that of an engine given
// that size by hand (the old entries are gone), and a size that fits is then
// taken. Asked before the first table, the engine makes the default one
// instead; only a default that cannot be had is fatal.
TEST(Uci, HashThatCannotBeAllocated) {

   // what is refused for a size (the megabytes of its table, the largest power of two not above)
   auto refused = [](int megabytes, int kept) {
      return "info string Hash: no memory for a table of " + std::to_string(megabytes) + " MB; the table has " + std::to_string(kept) + " MB";
   };
   // sizes beyond the limit, up to the 64 GB whose entries no 32-bit count holds
   struct case_t { const char * value; int megabytes; };
   const case_t beyond[] = { { "300", 256 }, { "4096", 4096 }, { "65536", 65536 }, { "2147483647", 65536 }, { "99999999999", 65536 } };
   const std::vector<std::string> first = { "position startpos", "go depth 6" };
   const std::vector<std::string> second = { "position startpos moves e2e4", "go depth 6" };

   // the same searches, the table made anew at 128 MB between them
   dialogue_t plain;
   start_engine(&plain);
   std::vector<std::string> plain_first = search_lines(&plain, first);
   EXPECT_EQ(until_ready(&plain, { "setoption name Hash value 128" }), std::vector<std::string>{ "readyok" });
   std::vector<std::string> plain_second = search_lines(&plain, second);

   {
      SCOPED_TRACE("after the first table");
      dialogue_t d;
      start_limited(&d, 200);
      EXPECT_EQ(until_ready(&d, {}).size(), 2u); // the banner and readyok
      EXPECT_EQ(search_lines(&d, first), plain_first);

      std::vector<std::string> said;
      for (const case_t & c : beyond) {
         SCOPED_TRACE(c.value);
         said = until_ready(&d, { std::string("setoption name Hash value ") + c.value });
         EXPECT_NE(std::find(said.begin(), said.end(), refused(c.megabytes, 128)), said.end());
      }
      EXPECT_EQ(search_lines(&d, second), plain_second);

      said = until_ready(&d, { "uci" });
      EXPECT_NE(std::find(said.begin(), said.end(), "option name Hash type spin default 128 min 1 max 65536"), said.end());

      // a size that fits is taken, without a word
      said = until_ready(&d, { "setoption name Hash value 64" });
      EXPECT_EQ(said, std::vector<std::string>{ "readyok" });
      said = until_ready(&d, { "uci" });
      EXPECT_NE(std::find(said.begin(), said.end(), "option name Hash type spin default 64 min 1 max 65536"), said.end());
      quit_limited(&d);
   }

   {
      SCOPED_TRACE("as the first table");
      dialogue_t d;
      start_limited(&d, 200);
      std::vector<std::string> said = until_ready(&d, { "setoption name Hash value 256" });
      EXPECT_NE(std::find(said.begin(), said.end(), refused(256, 16)), said.end());
      EXPECT_EQ(search_lines(&d, first), plain_first);

      // asked again, tried again: now with a table to give back first
      said = until_ready(&d, { "setoption name Hash value 256" });
      EXPECT_NE(std::find(said.begin(), said.end(), refused(256, 128)), said.end());
      quit_limited(&d);
   }

   {
      SCOPED_TRACE("not even the default");
      dialogue_t d;
      start_limited(&d, 12);
      d.send_line("isready");
      EXPECT_EQ(d.wait_exit(Answer), 1);
      EXPECT_EQ(without_allocator_warnings(d.stderr_text()), "init_hash(): no memory for 16 MB of entries\n");
   }

   quit_engine(&plain);
}

// Every info line that reports a speed gives nodes / elapsed as soon as any
// time has passed, also in the first second: never 0 when its time is above 0.
TEST(Uci, NodesPerSecondFromTheFirstLine) {

   dialogue_t d;
   start_engine(&d);

   std::vector<std::string> lines;
   ASSERT_FALSE(search_for_move(&d, { "position startpos", "go depth 6" }, &lines).empty());

   int checked = 0;
   for (const std::string & line : lines) {
      size_t time = line.find(" time ");
      size_t nodes = line.find(" nodes ");
      size_t nps = line.find(" nps ");
      if (time == std::string::npos || nodes == std::string::npos || nps == std::string::npos) continue;
      long long t = atoll(line.c_str() + time + 6); // milliseconds, rounded
      long long n = atoll(line.c_str() + nodes + 7);
      double rate = atof(line.c_str() + nps + 5);
      if (t < 1 || n == 0) continue;
      checked++;
      EXPECT_GT(rate, 0.0) << line;
      // the elapsed time behind the rounded milliseconds lies within half a millisecond
      EXPECT_LE(rate, double(n) * 1000.0 / (double(t) - 0.5) + 1.0) << line;
      EXPECT_GE(rate, double(n) * 1000.0 / (double(t) + 0.5) - 1.0) << line;
   }
   EXPECT_GT(checked, 0) << "no line with time above 0";

   quit_engine(&d);
}

// A first iteration whose very first root move takes longer than any clock
// (checks at every quiescence ply) still answers stop and a short clock, with
// a legal move: the first of the root list, when no root move was searched.
TEST(Uci, StopIsAlwaysAnswered) {

   const char * const fen = "4b1k1/2Q4R/8/B1p3pP/2p4P/6K1/Pq4r1/R5N1 w - - 2 38";
   const std::vector<std::string> legal = legal_texts_of(fen);

   struct case_t { const char * name; const char * go; bool stop; };
   const case_t cases[] = {
      { "stop during infinite analysis", "go infinite", true },
      { "a one-second clock", "go wtime 1000 btime 1000", false },
   };

   for (const std::string & engine : dialogue_engines()) {

      dialogue_t d;
      start_engine(&d, engine);
      d.send_line("setoption name Quiescence Check Plies value 100000");

      for (const case_t & c : cases) {

         SCOPED_TRACE(engine + ": " + c.name);
         d.send_line(std::string("position fen ") + fen);
         d.send_line(c.go);
         if (c.stop) {
            // a second of analysis, which never answers by itself
            bool early = false;
            d.read_until("bestmove", 1.0, &early);
            ASSERT_FALSE(early);
            d.send_line("stop");
         }
         bool found = false;
         std::vector<std::string> lines = d.read_until("bestmove", Answer, &found);
         ASSERT_TRUE(found);
         EXPECT_TRUE(names_one_of(lines.back(), legal)) << lines.back();
      }

      quit_engine(&d);
   }
}

// Roots with one legal move, none in check (mated) and none at all (stalemate).
TEST(Uci, SpecialRoots) {

   dialogue_t d;
   start_engine(&d);

   {
      SCOPED_TRACE("one legal move");
      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { "position fen k7/8/8/8/8/4N3/6PP/4r2K w - - 0 1", "go movetime 10000" }, &lines);
      EXPECT_EQ(bestmove_of(best), "e3f1");
      EXPECT_LE(deepest_iteration(lines), 4);
      EXPECT_GE(deepest_iteration(lines), 1);
   }

   // no legal move: the score of the game's end at depth 0, then the null move
   struct case_t { const char * name; const char * position; const char * score; };
   const case_t terminal[] = {
      { "mated", "position startpos moves f2f3 e7e5 g2g4 d8h4", "info depth 0 score mate 0" },
      { "stalemated", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0" },
      { "mated in the corner", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0" },
      { "stalemated by pawns", "position fen k7/P7/1K6/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0" },
   };

   for (const case_t & c : terminal) {
      SCOPED_TRACE(c.name);
      for (const char * go : { "go depth 3", "go wtime 1000 btime 1000", "go infinite", "go movetime -1" }) {
         std::vector<std::string> send = { c.position, go };
         if (std::string(go) == "go infinite") send.push_back("stop");
         std::vector<std::string> lines;
         EXPECT_EQ(search_for_move(&d, send, &lines), "bestmove 0000") << go;
         EXPECT_EQ(std::count(lines.begin(), lines.end(), c.score), 1) << go;
         EXPECT_FALSE(any_starts_with(lines, "info depth 1")) << go;
         EXPECT_FALSE(any_starts_with(lines, "info depth 0 ") && !any_starts_with(lines, c.score)) << go;
      }
   }

   quit_engine(&d);
}

// No line from the interface ends the engine: a go keyword without its
// argument is skipped with an info string (the search runs without it), and
// a FEN that cannot be read or set up is refused with one, after which go
// answers bestmove 0000 at once; isready is answered and quit ends with 0.
TEST(Uci, BadInputIsAnsweredNotFatal) {

   struct case_t { const char * position; const char * go; const char * message; bool refused; };
   const case_t cases[] = {
      { "position startpos", "go depth", "info string go: depth needs a number; skipped", false },
      { "position startpos", "go wtime 1000 btime", "info string go: btime needs a number; skipped", false },
      { "position startpos", "go movetime", "info string go: movetime needs a number; skipped", false },
      { "position startpos", "go nodes", "info string go: nodes needs a number; skipped", false },
      { "position startpos", "go infinite mate", "info string go: mate needs a number; skipped", false },
      { "position fen rnbqkbnr/pppppppp/8/8 w KQkq - 0 1 moves e2e4", "go depth 1", "info string position refused: the FEN board field has 4 ranks, not 8; ", true },
      { "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "go depth 1", "info string position refused: White has no king; ", true },
   };

   for (const case_t & c : cases) {

      SCOPED_TRACE(std::string(c.position) + " / " + c.go);
      dialogue_result_t r = dialogue_run(QUORVIL_BIN, {}, { c.position, c.go, "isready", "quit" }, Answer);

      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(any_starts_with(r.out, c.message));
      EXPECT_TRUE(any_starts_with(r.out, "readyok"));
      if (c.refused) {
         EXPECT_TRUE(any_starts_with(r.out, "bestmove 0000"));
         EXPECT_FALSE(any_starts_with(r.out, "info depth"));
      }
   }
}

// A move in the position list that does not parse or is not legal stops
// the list there, with an info string that names it and its place: after
// f2f3 e7e5 g2g4 Black mates with d8h4, which could not be played if the
// rest of the list had been.
TEST(Uci, BadMoveInPositionList) {

   const char * const positions[] = {
      "position startpos moves f2f3 e7e5 g2g4 xyzw d8h4", // does not parse
      "position startpos moves f2f3 e7e5 g2g4 e1e2 d8h4", // White's move with Black to move
      "position startpos moves f2f3 e7e5 g2g4 e8e6 d8h4", // not a king move
      "position startpos moves f2f3 e7e5 g2g4 h7h5x d8h4", // a promotion that is not one
      "position startpos moves f2f3 e7e5 g2g4 h7 d8h4", // too short
      "position startpos moves f2f3 e7e5 g2g4 d8h4q", // not a promotion
      "position startpos moves f2f3 e7e5 g2g4 e8g8 d8h4", // castling through men
      "position startpos moves f2f3 e7e5 g2g4 d8h4 e1f2", // legal, then a mated side's move
   };

   dialogue_t d;
   start_engine(&d);

   for (int i = 0; i < 7; i++) {
      SCOPED_TRACE(positions[i]);
      std::vector<std::string> lines;
      std::string best = search_for_move(&d, { positions[i], "go depth 2" }, &lines);
      EXPECT_EQ(bestmove_of(best), "d8h4");
      EXPECT_TRUE(any_starts_with(lines, "info string position: move 4 of the list, ")) << "the refusal is not explained";
      EXPECT_TRUE(any_contains(lines, "info depth 1 ", " score mate 1 ")) << "the position is not the one before the bad move";
   }

   // every move of the last list is legal up to White being mated; the move after it is not
   EXPECT_EQ(search_for_move(&d, { positions[7], "go depth 2" }), "bestmove 0000");

   quit_engine(&d);
}

// A move list that would overrun the key stack is cut short, and the
// search that follows stays within the stack.
TEST(Uci, LongMoveList) {

   std::string line = "position startpos moves";
   for (int i = 0; i < 1500; i++) line += " g1f3 g8f6 f3g1 f6g8"; // 6000 moves, 30000 characters

   dialogue_t d;
   start_engine(&d);

   // cut at a multiple of four moves: the start position again, White to move
   std::string best = search_for_move(&d, { line, "go depth 4" });
   std::string move = bestmove_of(best);
   ASSERT_EQ(move.size(), 4u) << best;
   EXPECT_TRUE(move[1] == '1' || move[1] == '2') << best;

   // the same with a FEN whose clock is already high
   std::string fen_line = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3000 1 moves";
   for (int i = 0; i < 1500; i++) fen_line += " g1f3 g8f6 f3g1 f6g8";
   best = search_for_move(&d, { fen_line, "go depth 4" });
   EXPECT_EQ(bestmove_of(best).size(), 4u) << best;

   quit_engine(&d);
}

// A line of 70000 characters is taken in pieces without harm, and the
// dialogue goes on.
TEST(Uci, VeryLongLine) {

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      start_engine(&d, engine);

      std::string line = "position startpos moves";
      while (line.size() < 70000) line += " g1f3 g8f6 f3g1 f6g8";
      d.send_line(line);

      std::string noise(70000, 'x');
      d.send_line(noise);

      d.send_line("isready");
      bool found = false;
      d.read_until("readyok", Answer, &found);
      EXPECT_TRUE(found);

      std::string best = search_for_move(&d, { "position startpos moves e2e4", "go depth 3" });
      std::string move = bestmove_of(best);
      ASSERT_EQ(move.size(), 4u) << best;
      EXPECT_TRUE(move[1] == '7' || move[1] == '8') << best;

      quit_engine(&d);
   }
}

// The position the command sets up, as FEN.
std::string fen_after(const std::string & line) {
   parse_position(line.c_str());
   char fen[FenSize];
   EXPECT_TRUE(board_to_fen(SearchInput.board, fen, FenSize));
   return fen;
}

// In-process: the position command's FEN, moves, bad moves and stack limit.
TEST(Parse, Position) {

   engine_setup();

   const std::string after_e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

   struct case_t { const char * line; std::string fen; };
   const case_t cases[] = {
      { "position startpos", StartFen },
      { "position startpos moves e2e4 e7e5", after_e4_e5 },
      { "position moves e2e4 e7e5", after_e4_e5 }, // no "fen ": the start position
      { "position startpos moves  e2e4   e7e5  ", after_e4_e5 }, // blanks between moves
      { "position startpos moves e2e4 e7e5 e1e3 g1f3", after_e4_e5 }, // an illegal move ends the list
      { "position startpos moves e2e4 e7e5 zz g1f3", after_e4_e5 }, // so does text that is no move
      { "position startpos moves e2e4 e7e5 g1f3x", after_e4_e5 },
      { "position startpos moves e2e4 e7e5 g1", after_e4_e5 },
      { "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 5 40 moves a7a8n e8d7",
        "N7/3k4/8/8/8/8/8/4K3 w - - 1 41" }, // the FEN ends before "moves "
      { "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 5 40 moves a7a8", "4k3/P7/8/8/8/8/8/4K3 w - - 5 40" }, // no promotion letter
      { "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8", "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2" },
      { "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1" },
   };

   for (const case_t & c : cases) {
      SCOPED_TRACE(c.line);
      EXPECT_EQ(fen_after(c.line), c.fen);
   }

   // the keys of the game's positions stay on the key stack
   fen_after("position startpos moves g1f3 g8f6 f3g1 f6g8 e2e4");
   EXPECT_EQ(SearchInput.board->stack_size, 5);
   EXPECT_EQ(SearchInput.board->reversible_plies, 0);

   // a list longer than the key stack allows is cut, leaving the search its room
   std::string line = "position startpos moves";
   for (int i = 0; i < 1200; i++) line += " b1c3 b8c6 c3b1 c6b8";
   fen_after(line);
   EXPECT_EQ(SearchInput.board->stack_size, StackSize - PositionStackReserve);
   EXPECT_GE(board_stack_room(SearchInput.board), SearchStackRoom);

   line = "position fen 4k3/8/8/8/8/8/8/R3K3 w - - 999999 1 moves";
   for (int i = 0; i < 1200; i++) line += " a1a2 e8d8 a2a1 d8e8";
   fen_after(line);
   EXPECT_EQ(SearchInput.board->stack_size, StackSize - PositionStackReserve);
}

// In-process: the limits that go sets, with the default reserve of 100 ms
// ("Move Overhead"): 60 s give 60 * 0.95 - 0.1 = 56.9 s to use. The searches end at once (a mated
// root; bare kings, drawn at every child), well before the first input
// check at 10000 nodes, so the test's own standard input is never read.
TEST(Parse, GoLimits) {

   engine_setup();

   const char * const white_mated = "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
   const char * const black_mated = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
   const char * const bare_kings = "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1";

   constexpr double None = -1.0; // no time limit expected

   struct case_t { const char * position; const char * go; bool depth_limited; int depth_limit; double soft; double hard; bool infinite; };
   const case_t cases[] = {
      { white_mated, "go wtime 60000", true, 4, 56.9 / 30.0, 28.45, false }, // (4: fewer than two root moves)
      { white_mated, "go wtime 60000 winc 2000", true, 4, 114.9 / 30.0, 56.9, false },
      { white_mated, "go wtime 60000 movestogo 40", true, 4, 56.9 / 30.0, 28.45, false }, // over 30: 30
      { white_mated, "go wtime 60000 movestogo 0", true, 4, 56.9 / 30.0, 28.45, false },
      { white_mated, "go wtime 60000 movestogo 1", true, 4, 56.9, 56.9, false },
      { white_mated, "go wtime 11000 movestogo 5 winc 1000", true, 4, (10.35 + 4.0) / 5.0, 14.35 / 2.0, false },
      { white_mated, "go wtime 0", true, 4, 0.0, 0.0, false },
      { white_mated, "go wtime 50 btime 90000", true, 4, 0.0, 0.0, false }, // less than the reserve
      { white_mated, "go btime 60000", true, 4, None, None, false }, // Black's clock only
      { black_mated, "go wtime 60000 btime 30000 binc 500", true, 4, (28.4 + 14.5) / 30.0, 21.45, false },
      { white_mated, "go movetime 1000 wtime 60000", true, 4, 5.0, 1.0, false },
      { white_mated, "go movetime 0", true, 4, 0.0, 0.0, false },
      { bare_kings, "go depth 3 mate 2", true, 3, None, None, false },
      { bare_kings, "go mate 2", true, 3, None, None, false },
      { bare_kings, "go mate 0", true, -1, None, None, false },
      { bare_kings, "go depth 0", true, 0, None, None, false },
      { bare_kings, "go mate 2147483647", true, 2147483647, None, None, false }, // no overflow
      { bare_kings, "go wtime 60000", false, 0, 56.9 / 30.0, 28.45, false },
      { white_mated, "go infinite", true, 4, None, None, true },
      { white_mated, "go ponder wtime 60000", true, 4, 56.9 / 30.0, 28.45, true },
      { white_mated, "go searchmoves e2e4 d2d4 nodes 1000 wtime 60000", true, 4, 56.9 / 30.0, 28.45, false },
      { white_mated, "go wtime 60000 wtime 30000", true, 4, 28.4 / 30.0, 14.2, false }, // the later one counts
      // given but negative: a clock or move time of 0, a depth of 0
      { white_mated, "go wtime -100 btime -100 winc 100 binc 100", true, 4, 0.0, 0.0, false },
      { white_mated, "go wtime -1 btime 5000", true, 4, 0.0, 0.0, false },
      { black_mated, "go wtime 5000 btime -2147483648", true, 4, 0.0, 0.0, false },
      { white_mated, "go movetime -1 wtime 60000", true, 4, 0.0, 0.0, false },
      { bare_kings, "go depth -5", true, 0, None, None, false },
      { bare_kings, "go depth -2147483648", true, 0, None, None, false },
      { bare_kings, "go mate -3", true, 0, None, None, false },
      { bare_kings, "go depth -5 mate 2", true, 0, None, None, false }, // depth wins
      { bare_kings, "go winc -500 wtime 2000", false, 0, 1.8 / 30.0, 0.9, false }, // an increment below 0 is none
   };

   for (const case_t & c : cases) {

      SCOPED_TRACE(c.go);
      parse_position(c.position);
      parse_go(c.go);

      EXPECT_EQ(SearchInput.limits.depth_limited, c.depth_limited);
      EXPECT_EQ(SearchInput.limits.depth_limit, c.depth_limit);
      EXPECT_EQ(SearchInput.limits.time_limited, c.soft != None);
      if (c.soft != None) {
         EXPECT_NEAR(SearchInput.limits.soft_time_limit, c.soft, 1e-9);
         EXPECT_NEAR(SearchInput.limits.hard_time_limit, c.hard, 1e-9);
      }
      EXPECT_EQ(SearchInput.limits.infinite, c.infinite);
      EXPECT_LT(Thread.current.node_count, 10000);

      EXPECT_FALSE(Searching);
      EXPECT_EQ(Delay, c.infinite); // the move waits for stop or ponderhit
      if (Delay) { // what stop does then
         send_best_move();
         Delay = false;
      }
   }

   // with the "Ponder" option the budget grows by a quarter
   option_set("Ponder", "true");
   parse_position(white_mated);
   parse_go("go wtime 60000");
   EXPECT_NEAR(SearchInput.limits.soft_time_limit, 56.9 / 30.0 * 1.25, 1e-9);
   EXPECT_NEAR(SearchInput.limits.hard_time_limit, 28.45, 1e-9);
   option_set("Ponder", "false");
}

} // namespace

