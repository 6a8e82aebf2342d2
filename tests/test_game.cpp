// test_game.cpp: a real game against Debian's stockfish at its lowest
// strength and a fast clock, driven the way a GUI drives both engines,
// pondering included. Every move and ponder move of Quorvil is checked
// against stockfish's own list of legal moves ("go perft 1").

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/dialogue.h"

namespace {

constexpr double Answer = 30.0;
// Plies played at most (a game that ends earlier ends the test earlier).
constexpr int PlyMax = 40;
// The clock of each side and the increment, in milliseconds.
constexpr int ClockStart = 2000;
constexpr int Increment = 100;

// The stockfish executable, or "" when it is not installed.
std::string stockfish_path() {
   for (const char * path : { "/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish" }) {
      if (access(path, X_OK) == 0) return path;
   }
   return "";
}

std::string position_command(const std::vector<std::string> & moves) {
   std::string line = "position startpos";
   if (!moves.empty()) {
      line += " moves";
      for (const std::string & move : moves) line += " " + move;
   }
   return line;
}

// The legal moves of the position, from stockfish's perft of depth 1.
std::set<std::string> legal_moves(dialogue_t * stockfish, const std::vector<std::string> & moves) {
   stockfish->send_line(position_command(moves));
   stockfish->send_line("go perft 1");
   bool found = false;
   std::vector<std::string> lines = stockfish->read_until("Nodes searched", Answer, &found);
   EXPECT_TRUE(found) << "no perft answer from stockfish";
   std::set<std::string> legal;
   for (const std::string & line : lines) {
      size_t colon = line.find(':');
      if (colon != std::string::npos && !line.starts_with("Nodes") && colon >= 4 && colon <= 5) legal.insert(line.substr(0, colon));
   }
   return legal;
}

// The move and ponder move of a "bestmove" line.
void parse_bestmove(const std::string & line, std::string * move, std::string * ponder) {
   *move = "";
   *ponder = "";
   if (!line.starts_with("bestmove ")) return;
   std::string rest = line.substr(9);
   size_t blank = rest.find(' ');
   *move = rest.substr(0, blank);
   if (blank != std::string::npos && rest.substr(blank + 1).starts_with("ponder ")) *ponder = rest.substr(blank + 8);
}

// Waits for the bestmove line; "" on timeout.
std::string wait_bestmove(dialogue_t * engine) {
   bool found = false;
   std::vector<std::string> lines = engine->read_until("bestmove", Answer, &found);
   return found ? lines.back() : "";
}

void handshake(dialogue_t * engine, const std::vector<std::string> & setup) {
   engine->send_line("uci");
   bool found = false;
   engine->read_until("uciok", Answer, &found);
   ASSERT_TRUE(found);
   for (const std::string & line : setup) engine->send_line(line);
   engine->send_line("isready");
   engine->read_until("readyok", Answer, &found);
   ASSERT_TRUE(found);
}

double now_ms() {
   using namespace std::chrono;
   return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

TEST(Game, AgainstStockfish) {

   std::string sf_path = stockfish_path();
   if (sf_path.empty()) GTEST_SKIP() << "stockfish is not installed (apt-get install -y --no-install-recommends stockfish)";

   dialogue_t quorvil, stockfish, oracle;
   ASSERT_TRUE(quorvil.start(QUORVIL_BIN));
   ASSERT_TRUE(stockfish.start(sf_path));
   ASSERT_TRUE(oracle.start(sf_path));

   handshake(&quorvil, { "setoption name Ponder value true", "ucinewgame" });
   handshake(&stockfish, { "setoption name Threads value 1", "setoption name Hash value 16", "setoption name Skill Level value 0", "ucinewgame" });
   handshake(&oracle, { "setoption name Threads value 1" });

   std::vector<std::string> moves;
   double clock[2] = { ClockStart, ClockStart }; // Quorvil plays White
   std::string pondering; // the move Quorvil ponders on, "" if none
   int ponderhits = 0;

   // a GUI would flag a fall; here the clock stops at 0 and the game goes on
   auto go_line = [&](const char * prefix) {
      return std::string(prefix) + " wtime " + std::to_string(std::max(int(clock[0]), 0)) + " btime " + std::to_string(int(clock[1]))
           + " winc " + std::to_string(Increment) + " binc " + std::to_string(Increment);
   };

   for (int ply = 0; ply < PlyMax; ply++) {

      std::set<std::string> legal = legal_moves(&oracle, moves);
      if (legal.empty()) break; // mate or stalemate

      SCOPED_TRACE(position_command(moves));

      if (ply % 2 == 0) { // Quorvil

         double start = now_ms();
         std::string line;

         if (!pondering.empty() && pondering == moves.back()) {
            quorvil.send_line("ponderhit");
            line = wait_bestmove(&quorvil);
            ponderhits++;
         } else {
            if (!pondering.empty()) { // a miss: the ponder search's move is not wanted
               quorvil.send_line("stop");
               ASSERT_FALSE(wait_bestmove(&quorvil).empty()) << "no bestmove after stop while pondering";
            }
            quorvil.send_line(position_command(moves));
            quorvil.send_line(go_line("go"));
            line = wait_bestmove(&quorvil);
         }

         clock[0] += Increment - (now_ms() - start);

         std::string move, ponder;
         parse_bestmove(line, &move, &ponder);
         ASSERT_FALSE(move.empty()) << "no bestmove from Quorvil";
         ASSERT_TRUE(legal.count(move) == 1) << "illegal move " << line;
         moves.push_back(move);

         pondering = "";
         if (!ponder.empty()) {
            std::set<std::string> replies = legal_moves(&oracle, moves);
            ASSERT_TRUE(replies.count(ponder) == 1) << "illegal ponder move " << line;

            std::vector<std::string> ponder_moves = moves;
            ponder_moves.push_back(ponder);
            quorvil.send_line(position_command(ponder_moves));
            quorvil.send_line(go_line("go ponder"));
            pondering = ponder;
         }

      } else { // stockfish

         double start = now_ms();
         stockfish.send_line(position_command(moves));
         stockfish.send_line(go_line("go"));
         std::string line = wait_bestmove(&stockfish);
         clock[1] += Increment - (now_ms() - start);
         if (clock[1] < 100) clock[1] = 100; // the opponent's clock is not what is tested

         std::string move, ponder;
         parse_bestmove(line, &move, &ponder);
         ASSERT_TRUE(legal.count(move) == 1) << "stockfish answered " << line;
         moves.push_back(move);
      }
   }

   // a ponder search still running when the game stops is ended by stop
   if (!pondering.empty()) {
      quorvil.send_line("stop");
      EXPECT_FALSE(wait_bestmove(&quorvil).empty());
   }

   quorvil.send_line("quit");
   EXPECT_EQ(quorvil.wait_exit(Answer), 0);
   EXPECT_EQ(quorvil.stderr_text(), "");

   stockfish.send_line("quit");
   oracle.send_line("quit");
   stockfish.wait_exit(Answer);
   oracle.wait_exit(Answer);

   RecordProperty("plies", int(moves.size()));
   RecordProperty("ponderhits", ponderhits);
   std::cout << "game: " << position_command(moves) << "\n";
   std::cout << "Quorvil's clock at the end: " << int(clock[0]) << " ms, ponder hits: " << ponderhits << "\n";
}

} // namespace
