// test_wdl.cpp: the win-draw-loss figures of "UCI_ShowWDL": the model's
// figures (summing to 1000, rising with the score), certain ones for mates
// and table verdicts, the engine's constants against what the fitting script
// gives for the counts committed beside it, and in dialogues the wdl field on
// every scored line with the option on and nowhere with it off.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "position/board.h"
#include "position/fen.h"
#include "search/value.h"
#include "search/wdl.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

constexpr double Answer = 30.0;

const std::string SourceDir = std::string(QUORVIL_DATA_DIR) + "/../..";

board_t * board_of(const char fen[]) {
   engine_setup();
   static board_t board[1];
   board_from_fen(board, fen);
   return board;
}

// Over every material and score the model sums to 1000 with no negative
// figure, gives the side ahead more wins and fewer losses, and mirrors a
// score and its negation.
TEST(Wdl, ModelIsAChanceThatRisesWithTheScore) {

   for (int material = 0; material <= 90; material++) {
      wdl_t previous = wdl_model(-ValueEvalInf, material);
      for (int value = -ValueEvalInf; value <= ValueEvalInf; value += (value > -2000 && value < 2000) ? 1 : 997) {
         SCOPED_TRACE(testing::Message() << "material " << material << ", score " << value);
         wdl_t wdl = wdl_model(value, material);
         ASSERT_GE(wdl.win, 0);
         ASSERT_GE(wdl.draw, 0);
         ASSERT_GE(wdl.loss, 0);
         ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000);
         ASSERT_GE(wdl.win, previous.win);
         ASSERT_LE(wdl.loss, previous.loss);
         wdl_t mirror = wdl_model(-value, material);
         ASSERT_EQ(mirror.win, wdl.loss);
         ASSERT_EQ(mirror.loss, wdl.win);
         previous = wdl;
      }
   }

   EXPECT_GT(wdl_model(0, 78).draw, 100);
   EXPECT_EQ(wdl_model(2000, 40).win, 1000);

   EXPECT_EQ(wdl_material(board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")), 78);
   EXPECT_EQ(wdl_material(board_of("4k3/8/8/8/8/8/4P3/4K2R w - - 0 1")), 6);
}

// A mate, a table win or loss and a settled draw are certain; an ordinary
// 0 is not a certain draw unless the root is settled.
TEST(Wdl, MatesAndTableVerdictsAreCertain) {

   const board_t * board = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

   struct case_t { int value; bool decided; int win, draw, loss; };
   const case_t cases[] = {
      { ValueMate - 1, false, 1000, 0, 0 },
      { ValueMate - 40, false, 1000, 0, 0 },
      { -ValueMate, false, 0, 0, 1000 },
      { -ValueMate + 8, true, 0, 0, 1000 },
      { ValueTbWin - 3, false, 1000, 0, 0 },
      { ValueTbWin - 3, true, 1000, 0, 0 },
      { -ValueTbWin + 5, true, 0, 0, 1000 },
      { ValueDraw, true, 0, 1000, 0 },
   };

   for (const case_t & c : cases) {
      SCOPED_TRACE(testing::Message() << c.value << (c.decided ? " decided" : ""));
      wdl_t wdl = wdl_of_score(c.value, board, c.decided);
      EXPECT_EQ(wdl.win, c.win);
      EXPECT_EQ(wdl.draw, c.draw);
      EXPECT_EQ(wdl.loss, c.loss);
   }

   wdl_t open = wdl_of_score(ValueDraw, board, false);
   EXPECT_GT(open.win, 0);
   EXPECT_GT(open.loss, 0);
   EXPECT_LT(open.draw, 1000);
}

// The constants the engine keeps are those the fitting script prints for
// the counts of the games it was fitted on (committed beside the script).
TEST(Wdl, ConstantsAreTheFittingScriptsOutput) {

   if (system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";

   std::string command = "python3 " + SourceDir + "/tools/wdl/fit.py fit " + SourceDir + "/tools/wdl/counts.txt";
   FILE * pipe = popen(command.c_str(), "r");
   ASSERT_NE(pipe, nullptr);
   std::string output;
   char buffer[256];
   while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
   ASSERT_EQ(pclose(pipe), 0) << output;

   auto expected = [](const char name[], const double c[4]) {
      std::string line = name;
      for (int i = 0; i < 4; i++) {
         char text[32];
         snprintf(text, sizeof(text), " %.3f", c[i]);
         line += text;
      }
      return line + "\n";
   };

   EXPECT_EQ(output, expected("WdlA", WdlA) + expected("WdlB", WdlB));
}

// The three numbers after "wdl" in the line, or none.
std::vector<int> wdl_field(const std::string & line) {
   std::vector<int> numbers;
   size_t at = line.find(" wdl ");
   if (at == std::string::npos) return numbers;
   std::istringstream in(line.substr(at + 5));
   int n;
   for (int i = 0; i < 3 && (in >> n); i++) numbers.push_back(n);
   return numbers;
}

// Every line with a score in the search's answer carries a wdl field of
// three figures summing to 1000 (and the sign of a mate), right after the
// score and its bound; the option off sends the very lines of the default.
TEST(WdlDialogue, EveryScoredLineWithTheOptionOnAndNoneOff) {

   struct case_t { std::string position; const char * go; };
   const case_t cases[] = {
      { "position startpos moves e2e4", "go depth 7" },
      { "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go nodes 30000" },
      { "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4" }, // mate in one
      { "position fen 6k1/5ppp/8/8/8/8/r4PPP/6K1 b - - 0 1", "go depth 4" }, // the side to move mates
      { "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3" }, // stalemated
      { "position fen k7/8/1K6/8/8/8/8/7Q b - - 0 1", "go depth 5" }, // mated in one
      { "position fen R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "go depth 3" }, // mated
   };

   for (const std::string & engine : dialogue_engines()) {
      for (const case_t & c : cases) {
         SCOPED_TRACE(engine + ", " + c.position + ", " + c.go);
         std::vector<std::string> runs[3];
         const char * const setups[3] = { nullptr, "setoption name UCI_ShowWDL value false", "setoption name UCI_ShowWDL value true" };
         for (int run = 0; run < 3; run++) {
            dialogue_t d;
            std::vector<std::string> lines = { "setoption name MultiPV value 3" };
            if (setups[run] != nullptr) lines.push_back(setups[run]);
            ASSERT_TRUE(dialogue_start_ready(&d, engine, lines));
            dialogue_search_t s = dialogue_search(&d, { c.position, c.go });
            ASSERT_FALSE(s.best.empty());
            runs[run] = s.lines;
            d.send_line("quit");
            EXPECT_EQ(d.wait_exit(Answer), 0);
         }

         EXPECT_EQ(dialogue_without_timing(runs[1]), dialogue_without_timing(runs[0]));

         int scored = 0;
         for (int run = 0; run < 3; run++) {
            for (const std::string & line : runs[run]) {
               bool has_score = line.find(" score ") != std::string::npos;
               std::vector<int> wdl = wdl_field(line);
               if (run < 2 || !has_score) {
                  EXPECT_TRUE(wdl.empty() && line.find("wdl") == std::string::npos) << line;
                  continue;
               }
               scored++;
               ASSERT_EQ(wdl.size(), 3u) << line;
               EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000) << line;
               for (int figure : wdl) EXPECT_GE(figure, 0) << line;

               // the score, its bound, then the figures
               std::string score = line.substr(line.find(" score ") + 7);
               std::istringstream in(score);
               std::string kind, word;
               int number = 0;
               in >> kind >> number >> word;
               if (word == "lowerbound" || word == "upperbound") in >> word;
               EXPECT_EQ(word, "wdl") << line;

               if (kind == "mate") {
                  EXPECT_EQ(wdl[number > 0 ? 0 : 2], 1000) << line;
               }
               if (line.starts_with("info depth 0 score cp 0")) {
                  EXPECT_EQ(wdl[1], 1000) << line;
               }
            }
         }
         EXPECT_GT(scored, 0);
      }
   }
}

#if defined(QUORVIL_SYZYGY)

// A root the tables decide reports their verdict as certain: a won, a drawn
// and a lost position of the test tables (the repository's own, so never skipped
// where the tables are built in).
TEST(WdlDialogue, TableRootGivesTheVerdict) {

   const std::string tables = std::string(QUORVIL_DATA_DIR) + "/syzygy";

   struct case_t { const char * fen; int win, draw, loss; };
   const case_t cases[] = {
      { "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1000, 0, 0 }, // the king ahead of its pawn on the sixth
      { "8/8/8/8/8/2k5/8/KB6 w - - 0 1", 0, 1000, 0 }, // a lone bishop
      { "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 0, 0, 1000 }, // the same, the losing side to move
   };

   dialogue_t d;
   ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, { "setoption name SyzygyPath value " + tables, "setoption name UCI_ShowWDL value true" }));
   for (const case_t & c : cases) {
      SCOPED_TRACE(c.fen);
      dialogue_search_t s = dialogue_search(&d, { "ucinewgame", std::string("position fen ") + c.fen, "go depth 6" });
      ASSERT_FALSE(s.best.empty());
      int scored = 0;
      for (const std::string & line : s.lines) {
         if (line.find(" score ") == std::string::npos) continue;
         scored++;
         std::vector<int> wdl = wdl_field(line);
         ASSERT_EQ(wdl.size(), 3u) << line;
         EXPECT_EQ(wdl[0], c.win) << line;
         EXPECT_EQ(wdl[1], c.draw) << line;
         EXPECT_EQ(wdl[2], c.loss) << line;
      }
      EXPECT_GT(scored, 0);
   }
   d.send_line("quit");
   EXPECT_EQ(d.wait_exit(Answer), 0);
}

#endif // defined(QUORVIL_SYZYGY)

} // namespace
