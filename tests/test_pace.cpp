// test_pace.cpp: a level takes its time like a player ("Level Pace"): on a
// clock its bestmove comes after a wait, with the move and the search's lines
// unchanged; no wait under movetime, depth, nodes, mate or infinite, nor with
// the option off; stop, isready, ponderhit and quit are answered during it.
// Timings are lower bounds, or a wait many times longer than a bound.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/dialogue.h"

namespace {

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 30.0;

// A clock of ten hours a side: a level at 1000 would wait for at least a tenth
// of a quarter of full strength's budget on it (about 28 s), far longer than
// Prompt, so that an answer within Prompt shows that no wait took place.
const char * const LongClock = "wtime 36000000 btime 36000000";
constexpr double Prompt = 10.0;

// The setoption lines of a level, the pace at its default unless said.
std::vector<std::string> level(int elo, const char * pace = nullptr) {
   std::vector<std::string> lines = {
      "setoption name UCI_LimitStrength value true",
      "setoption name UCI_Elo value " + std::to_string(elo),
      "setoption name Strength Seed value 4242",
   };
   if (pace != nullptr) lines.push_back(std::string("setoption name Level Pace value ") + pace);
   return lines;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void quit(dialogue_t * d) {
   d->send_line("quit");
   EXPECT_EQ(d->wait_exit(Answer), 0);
   EXPECT_EQ(d->stderr_text(), "");
}

// The lines that say what a search found, without those that depend on the clock.
std::vector<std::string> search_lines(const dialogue_search_t & s) {
   std::vector<std::string> kept;
   for (const std::string & line : dialogue_without_timing(s.lines)) {
      if (line.starts_with("info depth ") || line.starts_with("bestmove ")) kept.push_back(line);
   }
   return kept;
}

// At 60+0.6 a level's move waits (a limited rating and a Skill Level alike),
// and plays the move, with the very lines, it plays with the pace off.
TEST(Pace, LevelOnAClockTakesItsTime) {

   const std::vector<std::string> setups[] = {
      level(1400),
      { "setoption name Skill Level value 6", "setoption name Strength Seed value 4242" },
   };
   const std::string go = "go wtime 60000 btime 60000 winc 600 binc 600";

   for (const std::vector<std::string> & setup : setups) {
      SCOPED_TRACE(setup.front());
      std::vector<std::string> found[2];
      for (int paced = 1; paced >= 0; paced--) {
         std::vector<std::string> lines = setup;
         lines.push_back(std::string("setoption name Level Pace value ") + (paced ? "true" : "false"));
         dialogue_t d;
         ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, lines));
         d.send_line("position startpos moves e2e4 e7e5 g1f3");
         auto start = std::chrono::steady_clock::now();
         dialogue_search_t s = dialogue_search(&d, { go });
         double waited = seconds_since(start);
         ASSERT_FALSE(s.best.empty());
         found[paced] = search_lines(s);
         // full strength's soft limit here is about 2.5 s, the level's a share
         // of it above a third, and this position no only or obvious move
         if (paced) {
            EXPECT_GE(waited, 0.25);
         }
         quit(&d);
      }
      EXPECT_EQ(found[1], found[0]);
   }
}

// A fixed movetime, depth, node or mate limit, analysis, and the pace off
// answer as soon as the move is chosen, even on a long clock.
TEST(Pace, NoWaitWithoutAPlainClock) {

   struct case_t { std::string go; const char * pace; const char * then; };
   const case_t cases[] = {
      { std::string("go ") + LongClock + " movetime 100", nullptr, nullptr },
      { std::string("go ") + LongClock + " depth 3", nullptr, nullptr },
      { std::string("go ") + LongClock + " nodes 3000", nullptr, nullptr },
      { std::string("go ") + LongClock + " mate 2", nullptr, nullptr },
      { std::string("go ") + LongClock, "false", nullptr },
      { "go infinite", nullptr, "stop" },
      { std::string("go ponder ") + LongClock, nullptr, "ponderhit" },
   };

   for (const case_t & c : cases) {
      SCOPED_TRACE(c.go + (c.pace != nullptr ? ", pace off" : ""));
      dialogue_t d;
      ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, level(1000, c.pace)));
      d.send_line("position startpos moves d2d4 d7d5");
      d.send_line(c.go);
      if (c.then != nullptr) {
         bool found = false;
         d.read_until("info depth 1", Answer, &found);
         ASSERT_TRUE(found);
         d.send_line(c.then);
      }
      bool found = false;
      d.read_until("bestmove ", Prompt, &found);
      EXPECT_TRUE(found);
      quit(&d);
   }
}

// During the wait isready and ponderhit are answered and the move still
// waits; stop sends it at once; quit ends the engine at once.
TEST(Pace, CommandsAnsweredDuringTheWait) {

   for (const char * end : { "stop", "quit" }) {
      SCOPED_TRACE(end);
      dialogue_t d;
      ASSERT_TRUE(dialogue_start_ready(&d, QUORVIL_BIN, level(1000)));
      d.send_line("position startpos moves d2d4 d7d5");
      d.send_line(std::string("go ") + LongClock);
      bool found = false;
      d.read_until("info depth 1", Answer, &found);
      ASSERT_TRUE(found);
      std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the level's search is over

      for (const char * command : { "isready", "ponderhit", "isready" }) {
         d.send_line(command);
      }
      for (int i = 0; i < 2; i++) {
         std::vector<std::string> lines = d.read_until("readyok", Prompt, &found);
         ASSERT_TRUE(found);
         for (const std::string & line : lines) EXPECT_FALSE(line.starts_with("bestmove ")) << line;
      }

      d.send_line(end);
      if (std::string(end) == "stop") {
         std::vector<std::string> lines = d.read_until("bestmove ", Prompt, &found);
         EXPECT_TRUE(found);
         quit(&d);
      } else {
         EXPECT_EQ(d.wait_exit(Prompt), 0);
         EXPECT_EQ(d.stderr_text(), "");
      }
   }
}

} // namespace
