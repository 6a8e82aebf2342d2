// test_analysis.cpp: dialogues about what analysis GUIs and testers send:
// several best lines (MultiPV), a restricted root (go searchmoves), node
// limits (go nodes), the clock reserve (Move Overhead) and emptying the
// table (Clear Hash), bad values of each included.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/option.h"
#include "frontend/parse.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "search/search.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 20.0;

const char * const Start = "position startpos";
const char * const Kiwipete = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char * const BackRank = "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"; // a1a8 mates
const char * const FewMoves = "position fen 7k/8/8/8/8/8/6PP/7K w - - 0 1"; // five legal moves
const char * const Promote = "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
const char * const Endgame = "position fen 8/2k5/3p4/p2P1p2/P2P1P2/8/2K5/8 w - - 0 1";

// One "info depth ... score ... pv ..." line.
struct pv_line_t {
   int depth = 0;
   int multipv = 0; // 0: no multipv field
   int score = 0; // centipawns, or mates as +-(30000 - moves)
   std::string first; // the first move of the PV
};

// Whether the line is a PV line (it has a score).
bool is_pv_line(const std::string & line) {
   return line.starts_with("info depth ") && line.find(" score ") != std::string::npos;
}

pv_line_t pv_line_of(const std::string & line) {
   pv_line_t pv;
   pv.depth = atoi(dialogue_word_after(line, "depth").c_str());
   pv.multipv = atoi(dialogue_word_after(line, "multipv").c_str());
   int mate = atoi(dialogue_word_after(line, "mate").c_str());
   pv.score = line.find(" score mate ") != std::string::npos ? (mate > 0 ? 30000 - mate : -30000 - mate) : atoi(dialogue_word_after(line, "cp").c_str());
   pv.first = dialogue_word_after(line, "pv");
   if (pv.first.empty()) pv.first = line.substr(line.rfind(' ') + 1);
   return pv;
}

// The node count of the final report (the "info time ... nodes" line before bestmove).
long long final_nodes(const dialogue_search_t & s) {
   long long nodes = -1;
   for (const std::string & line : s.lines) {
      if (line.starts_with("info time ")) nodes = atoll(dialogue_word_after(line, "nodes").c_str());
   }
   return nodes;
}

// The greatest depth of an iteration summary.
int deepest(const dialogue_search_t & s) {
   int depth = 0;
   for (const std::string & line : s.lines) {
      if (line.starts_with("info depth ") && line.find(" nps ") != std::string::npos) depth = std::max(depth, atoi(line.c_str() + 11));
   }
   return depth;
}

// The legal moves of the position command's position, as text.
std::set<std::string> legal_moves(const char * position) {
   engine_setup();
   parse_position(position);
   list_t list[1];
   gen_legal_moves(list, SearchInput.board);
   std::set<std::string> texts;
   for (int i = 0; i < list->size; i++) {
      char text[MoveStringSize];
      move_to_string(list->move[i], text, sizeof(text));
      texts.insert(text);
   }
   return texts;
}

// MultiPV k: after every iteration, lines 1 .. min(k, legal moves) in a
// block before the iteration summary, with distinct legal first moves and
// scores best first; bestmove is the move of line 1. A value outside
// 1 .. 500 is held to the nearer bound with an info string (a value that is
// not a number is refused and the one before, 1 here, stays), and one line prints exactly what the
// default prints (no multipv field), as does a root with one line only.
TEST(Analysis, MultiPvLines) {

   struct case_t { const char * value; const char * position; int depth; int lines; const char * line1; };
   const case_t cases[] = {
      { "3", Start, 5, 3, nullptr },
      { "4", Kiwipete, 4, 4, nullptr },
      { "2", Endgame, 8, 2, nullptr },
      { "3", BackRank, 4, 3, "a1a8" }, // mate first, then the best of the others
      { "500", FewMoves, 5, 5, nullptr }, // above the legal moves: all of them
      { "2147483647", FewMoves, 3, 5, nullptr },
      { "2", "position fen k7/8/8/8/8/4N3/6PP/4r2K w - - 0 1", 3, 1, "e3f1" }, // one legal move
      { "1", Start, 5, 1, nullptr },
      { "0", Start, 5, 1, nullptr },
      { "-3", Start, 5, 1, nullptr },
      { "many", Start, 5, 1, nullptr },
   };

   // the default's output, to compare a one-line search with
   dialogue_t plain;
   ASSERT_TRUE(dialogue_start_ready(&plain, QUORVIL_BIN));

   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN));

   for (const case_t & c : cases) {

      SCOPED_TRACE(std::string(c.value) + ", " + c.position);
      std::string go = "go depth " + std::to_string(c.depth);
      std::set<std::string> legal = legal_moves(c.position);

      dialogue_search_t s = dialogue_search(&d, { "ucinewgame", std::string("setoption name MultiPV value ") + c.value, c.position, go });
      ASSERT_FALSE(s.best.empty());

      // a value that is not a number is refused with an info string, and the value before stays
      const bool refused = !s.lines.empty() && s.lines.front().starts_with("info string setoption: MultiPV takes a whole number");
      EXPECT_EQ(refused, std::string(c.value) == "many");
      if (refused) s.lines.erase(s.lines.begin());
      // one outside the range is held to it, and said so
      const long long given = atoll(c.value);
      const bool held = !s.lines.empty() && s.lines.front().starts_with("info string MultiPV: ");
      EXPECT_EQ(held, !refused && (given < 1 || given > 500));
      if (held) {
         EXPECT_EQ(s.lines.front(), "info string MultiPV: " + std::string(c.value) + (given < 1 ? " is below 1; it is 1" : " is above 500; it is 500"));
         s.lines.erase(s.lines.begin());
      }

      if (c.lines == 1) {
         dialogue_search_t p = dialogue_search(&plain, { "ucinewgame", c.position, go });
         EXPECT_EQ(dialogue_without_timing(s.lines), dialogue_without_timing(p.lines));
         if (c.line1 != nullptr) {
            EXPECT_EQ(s.best, c.line1);
         }
         continue;
      }

      // every iteration ends with its block of lines
      for (int depth = 1; depth <= c.depth; depth++) {

         SCOPED_TRACE("depth " + std::to_string(depth));
         auto summary = std::find_if(s.lines.begin(), s.lines.end(), [depth](const std::string & line) {
            return line.starts_with("info depth " + std::to_string(depth) + " ") && line.find(" nps ") != std::string::npos;
         });
         ASSERT_NE(summary, s.lines.end());
         ASSERT_GE(summary - s.lines.begin(), c.lines);

         std::set<std::string> firsts;
         int previous = 30001;

         for (int i = 0; i < c.lines; i++) {
            const std::string & line = *(summary - c.lines + i);
            ASSERT_TRUE(is_pv_line(line)) << line;
            pv_line_t pv = pv_line_of(line);
            EXPECT_EQ(pv.depth, depth) << line;
            EXPECT_EQ(pv.multipv, i + 1) << line;
            EXPECT_TRUE(legal.contains(pv.first)) << line;
            EXPECT_TRUE(firsts.insert(pv.first).second) << "repeated " << line;
            EXPECT_LE(pv.score, previous) << line;
            previous = pv.score;
            if (i == 0 && depth == c.depth) {
               EXPECT_EQ(pv.first, s.best);
            }
            if (i == 0 && c.line1 != nullptr) {
               EXPECT_EQ(pv.first, c.line1);
            }
         }
      }

      // no line without its number, none beyond the count
      for (const std::string & line : s.lines) {
         if (!is_pv_line(line)) continue;
         pv_line_t pv = pv_line_of(line);
         EXPECT_GE(pv.multipv, 1) << line;
         EXPECT_LE(pv.multipv, c.lines) << line;
      }
   }

   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(Answer), 0);
   EXPECT_EQ(d.stderr_text(), "");
}

// What a PV line says of its move, the fields an interface shows: the depth,
// the score with its bound, and the PV ("" for a line that is no PV line).
std::string shown_record(const std::string & line) {
   size_t score = line.find(" score ");
   size_t time = line.find(" time ");
   size_t pv = line.find(" pv ");
   if (score == std::string::npos || time == std::string::npos || pv == std::string::npos) return "";
   return "depth " + dialogue_word_after(line, "depth") + line.substr(score, time - score) + line.substr(pv);
}

// With MultiPV k above 1, a new move on line 1 in mid-iteration comes with
// all the lines, each move on one line: the new best first, the previous
// best second, the other lines as they were shown (their depth, score and
// PV unchanged) with the new best's old line taken out. An interface that
// shows line I as its latest multipv I line thus never shows one move on
// two lines, and a lone multipv 1 line only ever updates the move line 1
// already shows.
TEST(Analysis, MultiPvNeverShowsAMoveTwice) {

   // positions whose best move changes in mid-iteration, at depth 1 and deeper
   struct case_t { const char * position; int depth; };
   const case_t cases[] = {
      { "position fen rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3", 7 },
      { "position fen r1bq1rk1/pp3ppp/2n1pn2/2bp4/8/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 9", 7 },
      { "position fen 2r3k1/1q3ppp/p3p3/1p6/3P4/P3Q3/1P3PPP/2R3K1 w - - 0 25", 8 },
      { Kiwipete, 5 },
      { Endgame, 8 },
   };

   // the slow builds search two plies less, a seventh of the time: the
   // first three cases still change their best move past depth 1
   const int shallower = QUORVIL_SLOW_BUILD ? 2 : 0;

   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN));

   int deep_changes = 0; // new best lines in mid-iteration past depth 1, over all cases

   for (const case_t & c : cases) {
      for (int k : { 2, 3, 5 }) {

         SCOPED_TRACE(std::string(c.position) + ", MultiPV " + std::to_string(k));
         int lines = std::min(k, int(legal_moves(c.position).size()));

         dialogue_search_t s = dialogue_search(&d, { "ucinewgame", "setoption name MultiPV value " + std::to_string(k), c.position, "go depth " + std::to_string(c.depth - shallower) });
         ASSERT_FALSE(s.best.empty());

         std::vector<std::string> shown(k + 1); // by line number: the move the interface shows
         std::map<std::string, std::string> last; // by move: its latest record

         for (size_t i = 0; i < s.lines.size(); i++) {

            if (!is_pv_line(s.lines[i]) || pv_line_of(s.lines[i]).multipv != 1) continue;

            // the group: line 1, then lines 2, 3, ... in order
            size_t end = i + 1;
            while (end < s.lines.size() && is_pv_line(s.lines[end]) && pv_line_of(s.lines[end]).multipv == int(end - i) + 1) end++;
            const std::string & line1 = s.lines[i];
            SCOPED_TRACE(line1);
            int depth = pv_line_of(line1).depth;
            bool final_block = end < s.lines.size() && s.lines[end].starts_with("info depth " + std::to_string(depth) + " ") && s.lines[end].find(" nps ") != std::string::npos;
            std::string first = pv_line_of(line1).first;

            if (final_block) {
               EXPECT_EQ(int(end - i), lines);
               for (size_t j = i; j < end; j++) EXPECT_EQ(pv_line_of(s.lines[j]).depth, depth) << s.lines[j];
            } else if (end - i == 1) {
               // line 1 alone: its move stays, or it is the first line of the search
               EXPECT_TRUE(shown[1].empty() || shown[1] == first) << "line 1 showed " << shown[1];
            } else {
               // a new best in mid-iteration: every line again, the old best second
               EXPECT_NE(first, shown[1]);
               EXPECT_EQ(pv_line_of(s.lines[i + 1]).first, shown[1]);
               if (depth > 1) {
                  EXPECT_EQ(int(end - i), lines);
                  deep_changes++;
               }
               for (size_t j = i + 1; j < end; j++) {
                  std::string move = pv_line_of(s.lines[j]).first;
                  EXPECT_EQ(shown_record(s.lines[j]), last[move]) << "not as shown before: " << s.lines[j];
               }
            }

            for (size_t j = i; j < end; j++) {
               pv_line_t pv = pv_line_of(s.lines[j]);
               ASSERT_LE(pv.multipv, k);
               shown[pv.multipv] = pv.first;
               last[pv.first] = shown_record(s.lines[j]);
            }

            std::set<std::string> distinct;
            for (int n = 1; n <= k; n++) {
               if (!shown[n].empty()) {
                  EXPECT_TRUE(distinct.insert(shown[n]).second) << "line " << n << " repeats " << shown[n];
               }
            }

            i = end - 1;
         }

         EXPECT_EQ(shown[1], s.best);
      }
   }

   EXPECT_GT(deep_changes, 0) << "no case changes its best move in mid-iteration past depth 1";

   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(Answer), 0);
   EXPECT_EQ(d.stderr_text(), "");
}

// go searchmoves: the words up to the next keyword restrict the root;
// texts that are no legal move here are skipped, and when none is left
// every move is searched. With MultiPV the lines come from the allowed
// moves only; a root narrowed to one move is still searched to its depth.
TEST(Analysis, SearchMovesRestrictTheRoot) {

   struct case_t { const char * multipv; const char * position; const char * go; std::vector<std::string> allowed; int depth; };
   const case_t cases[] = {
      { "1", Start, "go depth 4 searchmoves a2a3 h2h4", { "a2a3", "h2h4" }, 4 },
      { "1", Start, "go searchmoves a2a3 depth 6", { "a2a3" }, 6 }, // one move, not cut to depth 4
      { "1", BackRank, "go depth 3 searchmoves g1f1 h2h3", { "g1f1", "h2h3" }, 3 }, // the mate left out
      { "1", Promote, "go searchmoves a7a8n depth 3", { "a7a8n" }, 3 },
      { "1", Start, "go searchmoves e2e5 xyz e7e5 e1g1 a2a3q a2a3a2a3 e2 depth 3", {}, 3 }, // none legal: all
      { "1", Start, "go searchmoves depth 3", {}, 3 },
      { "1", Start, "go depth 3 searchmoves", {}, 3 },
      { "5", Start, "go searchmoves g1f3 g1f3 b1c3 depth 4", { "g1f3", "b1c3" }, 4 }, // two lines only
      { "3", Kiwipete, "go searchmoves e2a6 zz e5f7 d5e6 a2a4 depth 4", { "e2a6", "e5f7", "d5e6", "a2a4" }, 4 },
      { "2", Start, "go nodes 3000 searchmoves d2d4 c2c4 b2b3", { "d2d4", "c2c4", "b2b3" }, 0 },
   };

   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN));

   for (const case_t & c : cases) {

      SCOPED_TRACE(std::string(c.position) + ", " + c.go + ", MultiPV " + c.multipv);
      std::set<std::string> allowed(c.allowed.begin(), c.allowed.end());
      if (allowed.empty()) allowed = legal_moves(c.position);

      dialogue_search_t s = dialogue_search(&d, { "ucinewgame", std::string("setoption name MultiPV value ") + c.multipv, c.position, c.go });
      ASSERT_FALSE(s.best.empty());
      EXPECT_TRUE(allowed.contains(s.best)) << s.best;
      if (c.depth > 0) {
         EXPECT_EQ(deepest(s), c.depth);
      }

      std::set<std::string> firsts;
      for (const std::string & line : s.lines) {
         if (!is_pv_line(line)) continue;
         pv_line_t pv = pv_line_of(line);
         EXPECT_TRUE(allowed.contains(pv.first)) << line;
         firsts.insert(pv.first);
      }

      // MultiPV above the allowed moves: a line for each
      int lines = std::min(atoi(c.multipv), int(allowed.size()));
      if (lines > 1 && c.depth > 0) {
         EXPECT_EQ(int(firsts.size()), lines);
      }
   }

   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(Answer), 0);
}

// go nodes N stops at N nodes exactly, or, when the first root move of the
// first iteration needs more, right after it; the same N gives the same
// count and move on every run and both executables. Zero, a negative
// number or text is no limit; a huge number leaves the other limits to decide.
TEST(Analysis, NodeLimit) {

   struct case_t { const char * position; long long nodes; };
   const case_t limited[] = {
      { Start, 1 }, { Start, 37 }, { Start, 1000 }, { Start, 25000 },
      { Kiwipete, 1 }, { Kiwipete, 5000 }, { Kiwipete, 20011 },
      { Endgame, 3 }, { Endgame, 40000 },
      { BackRank, 15000 },
   };

   struct result_t { std::string best; long long nodes; };
   std::vector<result_t> first_engine;

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);
      dialogue_t d;
      ASSERT_TRUE(dialogue_start_ready(&d, engine)) << engine;

      for (size_t i = 0; i < std::size(limited); i++) {

         const case_t & c = limited[i];
         SCOPED_TRACE(std::string(c.position) + ", go nodes " + std::to_string(c.nodes));

         std::vector<std::string> go = { "ucinewgame", c.position, "go nodes " + std::to_string(c.nodes) };
         dialogue_search_t s = dialogue_search(&d, go);
         ASSERT_FALSE(s.best.empty());
         EXPECT_TRUE(legal_moves(c.position).contains(s.best)) << s.best;

         // the nodes when the first root move of depth 1 was done: its PV line
         auto first = std::find_if(s.lines.begin(), s.lines.end(), is_pv_line);
         ASSERT_NE(first, s.lines.end());
         long long first_move = atoll(dialogue_word_after(*first, "nodes").c_str());

         EXPECT_EQ(final_nodes(s), std::max(c.nodes, first_move));

         // the same again
         dialogue_search_t again = dialogue_search(&d, go);
         EXPECT_EQ(again.best, s.best);
         EXPECT_EQ(final_nodes(again), final_nodes(s));

         if (first_engine.size() < std::size(limited)) {
            first_engine.push_back({ s.best, final_nodes(s) });
         } else {
            EXPECT_EQ(s.best, first_engine[i].best) << "the executables differ";
            EXPECT_EQ(final_nodes(s), first_engine[i].nodes) << "the executables differ";
         }
      }

      // no limit: the depth decides, as without the keyword
      dialogue_search_t depth = dialogue_search(&d, { "ucinewgame", Start, "go depth 5" });
      for (const char * go : { "go nodes 0 depth 5", "go depth 5 nodes -400", "go nodes lots depth 5", "go nodes 99999999999999999999999 depth 5" }) {
         SCOPED_TRACE(go);
         dialogue_search_t s = dialogue_search(&d, { "ucinewgame", Start, go });
         EXPECT_EQ(final_nodes(s), final_nodes(depth));
         EXPECT_EQ(s.best, depth.best);
      }

      // with a clock too: the node limit comes first here, the clock there
      dialogue_search_t s = dialogue_search(&d, { "ucinewgame", Start, "go nodes 20000 wtime 600000 btime 600000" });
      EXPECT_EQ(final_nodes(s), 20000);
      s = dialogue_search(&d, { "ucinewgame", Start, "go nodes 999999999999 movetime 100" });
      EXPECT_FALSE(s.best.empty());
      EXPECT_LT(final_nodes(s), 999999999999LL);

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// "Move Overhead" is the reserve in usable = max(time * 0.95 - overhead, 0):
// the limits go sets for each value, any value as given (text reads 0).
TEST(Analysis, MoveOverheadLimits) {

   engine_setup();
   const char * const white_mated = "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

   struct case_t { const char * overhead; const char * go; double soft; double hard; };
   const case_t cases[] = {
      { "100", "go wtime 60000", 56.9 / 30.0, 28.45 }, // the default
      { "1000", "go wtime 60000", 56.0 / 30.0, 28.0 }, // the default before it was 100 ms
      { "0", "go wtime 60000", 57.0 / 30.0, 28.5 },
      { "50", "go wtime 60000", 56.95 / 30.0, 28.475 },
      { "10000", "go wtime 60000 winc 1000", (47.0 + 29.0) / 30.0, 38.0 },
      { "57000", "go wtime 60000", 0.0, 0.0 },
      { "2147483647", "go wtime 60000", 0.0, 0.0 },
      { "-1000", "go wtime 60000", 58.0 / 30.0, 29.0 },
      { "none", "go wtime 60000", 57.0 / 30.0, 28.5 },
      { "50", "go movetime 700 wtime 60000", 3.5, 0.7 }, // a fixed move time keeps no reserve
   };

   for (const case_t & c : cases) {
      SCOPED_TRACE(std::string(c.overhead) + ": " + c.go);
      option_set("Move Overhead", c.overhead);
      parse_position(white_mated);
      parse_go(c.go);
      EXPECT_TRUE(SearchInput.limits.time_limited);
      EXPECT_NEAR(SearchInput.limits.soft_time_limit, c.soft, 1e-9);
      EXPECT_NEAR(SearchInput.limits.hard_time_limit, c.hard, 1e-9);
   }

   option_set("Move Overhead", "100");
}

// The same reserve seen in a dialogue: a reserve that takes the whole
// clock leaves only the first iteration, whatever the depth limit asks. A
// reserve above 10000 ms is held at 10000, which leaves half of a 20 s clock.
TEST(Analysis, MoveOverheadInTheDialogue) {

   struct case_t { const char * overhead; int depth; const char * clock; };
   const case_t cases[] = {
      { "1000", 3, "20000" }, { "0", 3, "20000" }, { "-5000", 3, "20000" }, { "junk", 3, "20000" }, // -5000 is held at 0; junk is refused: 0 stays
      { "9500", 1, "9000" }, { "10000", 1, "10000" }, { "19000", 1, "9000" }, { "19000", 3, "20000" }, { "10000000", 3, "20000" },
   };

   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN));

   for (const case_t & c : cases) {
      SCOPED_TRACE(std::string(c.overhead) + " of " + c.clock);
      dialogue_search_t s = dialogue_search(&d, { std::string("setoption name Move Overhead value ") + c.overhead, Start, std::string("go wtime ") + c.clock + " btime " + c.clock + " depth 3" });
      ASSERT_FALSE(s.best.empty());
      EXPECT_EQ(deepest(s), c.depth);
   }

   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(Answer), 0);
}

// Clear Hash empties the table while no search runs: the search that
// follows counts the nodes of a search from a fresh table. Another
// setoption, a name with a blank after it, or the button pressed while a
// move is held back, leave the table as it was.
TEST(Analysis, ClearHash) {

   const char * const Bare = "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1"; // done at once, then held

   struct case_t { std::vector<std::string> between; bool cleared; };
   const case_t cases[] = {
      { { "setoption name Clear Hash" }, true },
      { { "setoption name clear hash value now" }, true },
      { { "setoption name  Clear \t Hash " }, true }, // the words of the name, at any spacing
      { { "setoption name Clear Hashes" }, false },
      { { "setoption name MultiPV value 1" }, false },
      { { "isready" }, false },
      { { "ucinewgame" }, true },
      { { Bare, "go infinite", "setoption name Clear Hash", "stop" }, false }, // ignored while the move is held
   };

   const std::string go = "go depth 7";

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);

      // a button before the table exists does nothing, and is listed without a default
      dialogue_t d;
      ASSERT_TRUE(d.start(engine));
      d.send_line("setoption name Clear Hash");
      std::vector<std::string> listing = dialogue_search(&d, { "uci", "isready", "position startpos", go }).lines;
      EXPECT_NE(std::find(listing.begin(), listing.end(), "option name Clear Hash type button"), listing.end());

      long long fresh = -1;
      for (const std::string & line : listing) {
         if (line.starts_with("info time ")) fresh = atoll(dialogue_word_after(line, "nodes").c_str());
      }
      ASSERT_GT(fresh, 0);

      for (const case_t & c : cases) {
         SCOPED_TRACE(c.between.front() + (c.between.size() > 1 ? " ..." : ""));
         for (const std::string & line : c.between) d.send_line(line);
         if (c.between.size() > 1) dialogue_search(&d, {}); // the held move comes at stop
         dialogue_search_t s = dialogue_search(&d, { Start, go });
         if (c.cleared) {
            EXPECT_EQ(final_nodes(s), fresh);
         } else {
            EXPECT_NE(final_nodes(s), fresh);
         }
         dialogue_search(&d, { "ucinewgame", Start, go }); // the same table for the next case
      }

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

} // namespace
