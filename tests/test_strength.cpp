// test_strength.cpp: play at a chosen rating ("UCI_LimitStrength",
// "UCI_Elo", "Skill Level", "Strength Seed"): the level table and the pick
// in process; in dialogues, full strength whenever the limit is off, a legal
// move and ponder reply from a limited search at every kind of go (clocks,
// stop, ponderhit, threads), the same move from the same seed, and no piece
// given away to a one-move reply at 2000.

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/option.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/value.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/trans.h"
#include "search/value.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 30.0;

const char * const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char * const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char * const Endgame = "8/2k5/3p4/p2P1p2/P2P1P2/8/2K5/8 w - - 0 1";

// The rating just below full strength: the strongest limited level.
constexpr int TopLevel = StrengthEloMax - 50;

void quit(dialogue_t * d) {
   d->send_line("quit");
   EXPECT_EQ(d->wait_exit(Answer), 0);
   EXPECT_EQ(d->stderr_text(), "");
}

// The setoption lines of a limited level; the move comes as soon as it is
// chosen (the pace of a person is tested in test_pace.cpp).
std::vector<std::string> level(int elo, int seed = 0, int threads = 1) {
   return {
      "setoption name UCI_LimitStrength value true",
      "setoption name UCI_Elo value " + std::to_string(elo),
      "setoption name Strength Seed value " + std::to_string(seed),
      "setoption name Threads value " + std::to_string(threads),
      "setoption name Level Pace value false",
   };
}

// The lines that say what a search found (its iterations, PVs and move),
// without the fields and the once-a-second lines that depend on the clock.
std::vector<std::string> search_lines(const dialogue_search_t & s) {
   std::vector<std::string> kept;
   for (const std::string & line : dialogue_without_timing(s.lines)) {
      if (line.starts_with("info depth ") || line.starts_with("bestmove ")) kept.push_back(line);
   }
   return kept;
}

// Whether the move text is legal in the FEN's position, and then whether the
// reply text (when not empty) is legal after it.
bool legal_with_reply(const char fen[], const std::string & move, const std::string & reply) {
   engine_setup();
   static board_t board[1];
   board_from_fen(board, fen);
   list_t legal[1];
   gen_legal_moves(legal, board);
   int m = move_from_string(move.c_str(), board);
   if (m == MoveNone || !list_contains(legal, m)) return false;
   if (reply.empty()) return true;
   undo_t undo[1];
   move_do(board, m, undo);
   gen_legal_moves(legal, board);
   int r = move_from_string(reply.c_str(), board);
   return r != MoveNone && list_contains(legal, r);
}

// Whether bestmove and its ponder move are the head of a PV the search
// reported (the info lines tell what it searched, the move it plays among them).
bool reported(const dialogue_search_t & s) {
   for (const std::string & line : s.lines) {
      if (!line.starts_with("info depth ")) continue;
      size_t at = line.find(" pv ");
      if (at == std::string::npos) continue;
      std::string pv = line.substr(at + 4) + " ";
      std::string head = s.best + " " + (s.ponder.empty() ? "" : s.ponder + " ");
      if (pv.starts_with(head)) return true;
   }
   return false;
}

// A limited level's options in process, undone at the end of the test.
struct StrengthLevels : testing::Test {
   void SetUp() override { engine_setup(); }
   void TearDown() override { option_init(); }
};

// The level table: full strength from the maximum on, below it budgets and
// clock shares that grow and mistakes that shrink with every 50 points; the
// option's range is the table's; "Skill Level" maps below 20 onto the ratings.
TEST_F(StrengthLevels, LevelsFallSmoothlyWithTheRating) {

   EXPECT_FALSE(strength_level(StrengthEloMax).on);
   EXPECT_FALSE(strength_level(StrengthEloMax + 1000).on);

   strength_t previous = strength_level(StrengthEloMin);
   EXPECT_TRUE(previous.on);
   EXPECT_EQ(strength_level(StrengthEloMin - 500).nodes, previous.nodes);

   for (int elo = StrengthEloMin + 50; elo < StrengthEloMax; elo += 50) {
      SCOPED_TRACE(elo);
      strength_t s = strength_level(elo);
      ASSERT_TRUE(s.on);
      EXPECT_GT(s.nodes, previous.nodes);
      EXPECT_LE(s.tolerance, previous.tolerance);
      EXPECT_LE(s.cap, previous.cap);
      EXPECT_GE(s.time_share, previous.time_share);
      EXPECT_GT(s.time_share, 0.0);
      EXPECT_LE(s.time_share, 1.0);
      EXPECT_GE(s.lines, 2);
      EXPECT_LE(s.lines, StrengthLinesMax);
      EXPECT_GT(s.tolerance, 0);
      // from 2000 on no line that loses a minor piece for a pawn is ever played
      if (elo >= 2000) {
         EXPECT_LT(s.cap, ValueKnight - ValuePawn);
      }
      previous = s;
   }

   const option_t * row = nullptr;
   for (const option_t * opt = &Option[0]; opt->name != nullptr; opt++) {
      if (std::string(opt->name) == "UCI_Elo") row = opt;
   }
   ASSERT_NE(row, nullptr);
   EXPECT_EQ(std::string(row->extra), "min " + std::to_string(StrengthEloMin) + " max " + std::to_string(StrengthEloMax));

   struct case_t { const char * limit; const char * elo; const char * skill; int expected; };
   const case_t cases[] = {
      { "false", "1500", "20", StrengthEloMax }, // the defaults: full strength
      { "false", "1200", "20", StrengthEloMax }, // UCI_Elo alone does nothing
      { "true", "1500", "20", 1500 },
      { "true", "1500", "3", 1500 }, // the limit overrides Skill Level
      { "true", "400", "20", StrengthEloMin },
      { "true", "99999", "20", StrengthEloMax },
      { "true", "many", "20", StrengthEloMin },
      { "false", "1500", "0", StrengthEloMin },
      { "false", "1500", "10", (StrengthEloMin + StrengthEloMax) / 2 },
      { "false", "1500", "19", StrengthEloMin + 19 * (StrengthEloMax - StrengthEloMin) / 20 },
      { "false", "1500", "-5", StrengthEloMin },
      { "false", "1500", "25", StrengthEloMax },
   };
   for (const case_t & c : cases) {
      SCOPED_TRACE(std::string(c.limit) + " " + c.elo + " " + c.skill);
      option_set("UCI_LimitStrength", c.limit);
      option_set("UCI_Elo", c.elo);
      option_set("Skill Level", c.skill);
      EXPECT_EQ(strength_option_elo(), c.expected);
   }
}

// The pick: the best line when a mate is in sight or nothing is tolerated,
// never a line beyond the cap, and over many draws more and larger losses
// the lower the rating.
TEST_F(StrengthLevels, PickGrowsMistakesAsTheRatingFalls) {

   const int values[] = { 40, 25, -30, -120 };

   EXPECT_EQ(strength_pick(values, 4, 0, 500, 12345), 0);
   const int mate[] = { ValueMate - 5, ValueMate - 7, 0, 0 };
   for (uint64_t draw = 0; draw < 64; draw++) EXPECT_EQ(strength_pick(mate, 4, 100, 30000, draw), 0);
   EXPECT_EQ(strength_pick(values, 1, 100, 500, 777), 0);

   double last_share = 2.0;
   double last_loss = 1e9;
   double lowest_share = -1.0;
   double lowest_loss = -1.0;

   for (int elo = StrengthEloMin; elo < StrengthEloMax; elo += 100) {
      SCOPED_TRACE(elo);
      strength_t s = strength_level(elo);
      int others = 0;
      long loss = 0;
      int draws = 16384;
      uint64_t x = 88172645463325252ULL;
      for (int i = 0; i < draws; i++) {
         x ^= x << 13; x ^= x >> 7; x ^= x << 17; // xorshift: draws spread over 64 bits
         int pick = strength_pick(values, 4, s.tolerance, s.cap, x);
         ASSERT_GE(pick, 0);
         ASSERT_LT(pick, 4);
         EXPECT_LE(values[0] - values[pick], s.cap);
         if (pick != 0) others++;
         loss += values[0] - values[pick];
      }
      double share = double(others) / draws;
      double mean = double(loss) / draws;
      // within the sampling noise of 16384 draws (about half a per cent)
      EXPECT_LE(share, last_share + 0.015);
      EXPECT_LE(mean, last_loss + 1.0);
      EXPECT_LT(share, 0.9);
      last_share = share;
      last_loss = mean;
      if (lowest_share < 0.0) {
         lowest_share = share;
         lowest_loss = mean;
      }
   }
   // from the bottom to the top: fewer mistakes, and smaller ones
   EXPECT_LT(last_share, 0.5);
   EXPECT_LT(last_share, lowest_share - 0.2);
   EXPECT_LT(last_loss * 2.0, lowest_loss);
}

// A limited search never gets more time than full strength: both limits
// shrink by the level's share and the budget ends pondering and analysis;
// with the limit off the limits stay as the go command set them.
TEST_F(StrengthLevels, TimeNeverExceedsTheFullBudget) {

   for (int elo : { StrengthEloMin, 1500, 2000, TopLevel, StrengthEloMax }) {
      SCOPED_TRACE(elo);
      option_set("UCI_LimitStrength", "true");
      option_set("UCI_Elo", std::to_string(elo).c_str());
      search_clear();
      SearchInput.limits.time_limited = true;
      SearchInput.limits.soft_time_limit = 2.0;
      SearchInput.limits.hard_time_limit = 7.0;
      SearchInput.limits.infinite = true;
      strength_init();
      strength_limits(&SearchInput.limits);
      EXPECT_EQ(Strength.on, elo < StrengthEloMax);
      EXPECT_LE(SearchInput.limits.soft_time_limit, 2.0);
      EXPECT_LE(SearchInput.limits.hard_time_limit, 7.0);
      EXPECT_GT(SearchInput.limits.soft_time_limit, 0.0);
      EXPECT_DOUBLE_EQ(SearchInput.limits.hard_time_limit / SearchInput.limits.soft_time_limit, 3.5);
      EXPECT_EQ(SearchInput.limits.infinite, !Strength.on);
   }
   search_clear();
}

// With the limit off the search is the full-strength one, line for line,
// whatever the other strength options say (and so is the limit at the maximum).
TEST(StrengthDialogue, LimitOffIsFullStrength) {

   const std::vector<std::vector<std::string>> settings = {
      { "setoption name UCI_LimitStrength value false", "setoption name UCI_Elo value 1000" },
      { "setoption name Skill Level value 20", "setoption name Strength Seed value 9" },
      { "setoption name UCI_Elo value 1200", "setoption name UCI_LimitStrength value true", "setoption name UCI_LimitStrength value false" },
      { "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(StrengthEloMax) },
   };
   const std::string go = QUORVIL_SLOW_BUILD ? "go depth 5" : "go depth 7";
   const std::vector<std::string> positions = {
      std::string("position fen ") + Kiwipete,
      "position startpos moves e2e4 e7e5 g1f3",
      std::string("position fen ") + Endgame,
   };

   for (const std::string & engine : dialogue_engines()) {
      SCOPED_TRACE(engine);
      dialogue_t plain;
      ASSERT_TRUE(dialogue_start_ready(&plain, engine)) << engine;
      std::vector<dialogue_search_t> expected;
      for (const std::string & position : positions) expected.push_back(dialogue_search(&plain, { "ucinewgame", position, go }));
      quit(&plain);

      for (const std::vector<std::string> & options : settings) {
         SCOPED_TRACE(options.back());
         dialogue_t d;
         ASSERT_TRUE(dialogue_start_ready(&d, engine, options)) << engine;
         for (size_t i = 0; i < positions.size(); i++) {
            dialogue_search_t s = dialogue_search(&d, { "ucinewgame", positions[i], go });
            EXPECT_EQ(search_lines(s), search_lines(expected[i])) << positions[i];
         }
         quit(&d);
      }
   }
}

// A limited search at each of a few ratings answers every kind of go with a
// legal move it reported and a legal ponder reply: short and long clocks, a
// fixed move time, depth and node limits, infinite analysis ended by stop,
// pondering ended by ponderhit or stop; with one thread and with several.
TEST(StrengthDialogue, LegalMoveAtEveryGo) {

   struct go_t { const char * go; const char * then; }; // then: sent once the search has begun
   const go_t gos[] = {
      { "go wtime 8000 btime 8000 winc 100 binc 100", nullptr },
      { "go wtime 1000 btime 1000", nullptr },
      { "go wtime 20 btime 20", nullptr },
      { "go wtime 0 btime 0", nullptr },
      { "go movetime 200", nullptr },
      { "go wtime 5000 btime 5000 movestogo 1", nullptr },
      { "go depth 2", nullptr },
      { "go nodes 300", nullptr },
      { "go infinite", "stop" },
      { "go ponder wtime 3000 btime 3000", "ponderhit" },
      { "go ponder wtime 3000 btime 3000", "stop" },
   };
   const char * const fens[] = { Kiwipete, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", Endgame };

   std::vector<int> ratings = { StrengthEloMin, 1700, TopLevel };
   if (QUORVIL_SLOW_BUILD) ratings = { StrengthEloMin, TopLevel };

   for (int threads : { 1, 3 }) {
      for (int elo : ratings) {
         SCOPED_TRACE(testing::Message() << elo << ", " << threads << " threads");
         dialogue_t d;
         ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, level(elo, 0, threads)));
         for (size_t i = 0; i < std::size(gos); i++) {
            const go_t & g = gos[i];
            const char * fen = fens[i % std::size(fens)];
            SCOPED_TRACE(std::string(g.go) + ", " + fen);
            d.send_line("ucinewgame");
            d.send_line(std::string("position fen ") + fen);
            d.send_line(g.go);
            if (g.then != nullptr) {
               bool found = false;
               d.read_until("info depth 1", Answer, &found);
               ASSERT_TRUE(found);
            }
            dialogue_search_t s = dialogue_search(&d, g.then != nullptr ? std::vector<std::string> { g.then } : std::vector<std::string> {});
            ASSERT_FALSE(s.best.empty());
            EXPECT_TRUE(legal_with_reply(fen, s.best, s.ponder)) << s.best << " ponder " << s.ponder;
            EXPECT_TRUE(reported(s)) << s.best << " ponder " << s.ponder;
         }
         quit(&d);
      }
   }
}

// At a level the last PV line before bestmove is the line played: it begins
// with the move played (numbered multipv 1 under every "MultiPV"), and the
// lines a level weighs beyond those the interface asked for are never sent.
// Many seeds, so that picks of lines other than the best are among them.
TEST(StrengthDialogue, LastLineShownIsTheMovePlayed) {

   const char * const fens[] = { StartFen, Kiwipete, Endgame, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3" };
   const char * const gos[] = { "go nodes 20000", "go wtime 2000 btime 2000", "go depth 5", "go infinite" };
   const int seeds = QUORVIL_SLOW_BUILD ? 2 : 6;

   int picked_other = 0; // searches whose move was not the first PV line of the last iteration sent

   for (int elo : { StrengthEloMin, 1500, TopLevel }) {
      for (int multipv : { 1, 3 }) {
         SCOPED_TRACE(testing::Message() << elo << ", MultiPV " << multipv);
         dialogue_t d;
         std::vector<std::string> setup = level(elo);
         setup.push_back("setoption name MultiPV value " + std::to_string(multipv));
         ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, setup));
         for (int seed = 1; seed <= seeds; seed++) {
            d.send_line("setoption name Strength Seed value " + std::to_string(seed));
            for (size_t i = 0; i < std::size(fens); i++) {
               const char * go = gos[(i + size_t(seed)) % std::size(gos)];
               SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << go << ", " << fens[i]);
               d.send_line(std::string("position fen ") + fens[i]);
               d.send_line(go);
               // a level's analysis ends at its budget; its move waits for stop
               std::vector<std::string> then;
               if (std::string(go) == "go infinite") then.push_back("stop");
               dialogue_search_t s = dialogue_search(&d, then);
               ASSERT_FALSE(s.best.empty());

               std::string last; // the last PV line
               std::string before; // the line 1 shown before the last line 1
               std::string line1;
               for (const std::string & line : s.lines) {
                  if (!line.starts_with("info ") || line.find(" pv ") == std::string::npos) continue;
                  std::string number = dialogue_word_after(line, "multipv");
                  if (!number.empty()) {
                     EXPECT_LE(std::stoi(number), multipv) << line;
                  }
                  if (number == "1" || number.empty()) {
                     before = line1;
                     line1 = line;
                  }
                  last = line;
               }
               ASSERT_FALSE(last.empty());
               EXPECT_EQ(dialogue_word_after(last, "pv"), s.best) << last;
               EXPECT_EQ(dialogue_word_after(last, "multipv"), "1") << last;
               if (!before.empty() && dialogue_word_after(before, "pv") != s.best) picked_other++;
            }
         }
         quit(&d);
      }
   }

   // the seeds above make levels play lines other than the best
   EXPECT_GT(picked_other, 0);
}

// The same seed plays the same move, with the same ponder move and node
// count, run after run and on both executables; other seeds, and the seed
// from the clock, vary the choice.
TEST(StrengthDialogue, SeedFixesTheChoice) {

   const std::vector<std::string> positions = {
      "position startpos",
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4",
      std::string("position fen ") + Kiwipete,
   };
   const char * const go = "go wtime 30000 btime 30000";

   auto final_nodes = [](const dialogue_search_t & s) {
      std::string nodes;
      for (const std::string & line : s.lines) {
         if (line.starts_with("info time ")) nodes = dialogue_word_after(line, "nodes");
      }
      return nodes;
   };

   std::vector<std::string> first;
   for (const std::string & engine : dialogue_engines()) {
      SCOPED_TRACE(engine);
      for (int run_number = 0; run_number < 2; run_number++) {
         dialogue_t d;
         ASSERT_TRUE(dialogue_start_ready(&d, engine, level(1200, 4242))) << engine;
         for (size_t i = 0; i < positions.size(); i++) {
            for (int again = 0; again < 2; again++) {
               dialogue_search_t s = dialogue_search(&d, { "ucinewgame", positions[i], go });
               std::string answer = s.lines.back() + " nodes " + final_nodes(s);
               if (first.size() <= i) {
                  first.push_back(answer);
               } else {
                  EXPECT_EQ(answer, first[i]) << positions[i];
               }
            }
         }
         quit(&d);
      }
   }

   // at the lowest level the start position has several moves close
   // enough to be picked: sixteen seeds, and sixteen clock-seeded searches,
   // play more than one of them
   for (int seeded : { 1, 0 }) {
      SCOPED_TRACE(seeded ? "fixed seeds" : "seed from the clock");
      dialogue_t d;
      ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, level(StrengthEloMin)));
      std::set<std::string> moves;
      for (int seed = 1; seed <= 16; seed++) {
         d.send_line("setoption name Strength Seed value " + std::to_string(seeded ? seed : 0));
         dialogue_search_t s = dialogue_search(&d, { "ucinewgame", "position startpos", go });
         ASSERT_FALSE(s.best.empty());
         moves.insert(s.best);
      }
      EXPECT_GE(moves.size(), 2u);
      quit(&d);
   }
}

// Positions where a move gives a piece away to a one-move reply, with
// those moves (each scores two pawns or more below the best at depth 8 or
// 9), or, where a knight attacked by a pawn has one safe square, the one
// move that keeps it (every other move loses it).
struct blunders_t { const char * fen; std::vector<std::string> moves; bool all_others; };

const blunders_t Blunders[] = {
   { "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", { "f3d4", "f3g5", "f1a6", "f3h4" }, false },
   { "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5", { "c1h6", "c4a6", "c4e6" }, false },
   { "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", { "d8g5", "d8h4", "f8a3" }, false },
   { "r5k1/ppp2p1p/4p3/3p2p1/3P3N/4P3/PPP3PP/R5K1 w - - 0 1", { "h4f3" }, true },
   { "r5k1/ppp3pp/4p3/3p3n/3P2P1/4P3/PPP2P1P/R5K1 b - - 0 1", { "h5f6" }, true },
};

// Whether the move text gives the piece away in that position.
bool is_blunder(const blunders_t & b, const std::string & move) {
   bool listed = std::find(b.moves.begin(), b.moves.end(), move) != b.moves.end();
   return listed != b.all_others;
}

// At 2000 none of them is ever played, even from a shallow search (a node
// limit of the go command holds the level below its budget), where a search
// scores the piece's loss at the first ply of its quiescence search: in
// process, the lines a limited search keeps give each such move no chance
// under any draw; in the dialogue, over many seeds, the engine plays none.
TEST_F(StrengthLevels, NoPieceGivenAwayAt2000) {

   option_set("UCI_LimitStrength", "true");
   option_set("UCI_Elo", "2000");
   option_set("Strength Seed", "1");
   option_set("MultiPV", "4"); // more lines than the level keeps: the level's own count applies

   int seen = 0; // blunders among the kept lines

   for (const blunders_t & b : Blunders) {
      for (int64_t nodes : { 2000, 5000, 20000 }) {
         SCOPED_TRACE(testing::Message() << b.fen << ", " << nodes << " nodes");
         trans_clear(Trans);
         search_clear();
         board_from_fen(SearchInput.board, b.fen);
         SearchInput.limits.node_limited = true;
         SearchInput.limits.node_limit = nodes;
         Thread.info.poll_input = false;
         {
            quiet_t quiet;
            search();
         }
         ASSERT_TRUE(Strength.on);
         ASSERT_GE(Strength.line_count, 1);
         EXPECT_LE(Strength.line_count, strength_level(2000).lines);

         int values[StrengthLinesMax];
         for (int i = 0; i < Strength.line_count; i++) values[i] = Strength.line[i].value;

         for (int i = 0; i < Strength.line_count; i++) {
            char text[MoveStringSize];
            move_to_string(Strength.line[i].move, text, sizeof(text));
            if (!is_blunder(b, text)) continue;
            seen++;
            EXPECT_GT(values[0] - values[i], Strength.cap) << text;
            for (uint64_t draw = 0; draw < 1024; draw++) {
               ASSERT_NE(strength_pick(values, Strength.line_count, Strength.tolerance, Strength.cap, draw * 0x9E3779B97F4A7C15ULL), i) << text;
            }
         }
      }
   }

   // the one-escape positions put a blunder among the lines of every search
   EXPECT_GT(seen, 0);

   const int seeds = QUORVIL_SLOW_BUILD ? 8 : 48;
   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, level(2000)));
   for (int seed = 1; seed <= seeds; seed++) {
      d.send_line("setoption name Strength Seed value " + std::to_string(seed));
      for (const blunders_t & b : Blunders) {
         // shallow searches, and for the first seed one on a clock
         std::string go = (seed == 1) ? "go wtime 4000 btime 4000" : "go nodes " + std::to_string(2000 + 211 * seed);
         dialogue_search_t s = dialogue_search(&d, { "ucinewgame", std::string("position fen ") + b.fen, go });
         ASSERT_FALSE(s.best.empty());
         EXPECT_FALSE(is_blunder(b, s.best)) << "seed " << seed << ", " << go << ": " << s.best << " in " << b.fen;
      }
   }
   quit(&d);
}

} // namespace
