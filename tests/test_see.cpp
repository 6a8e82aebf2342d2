// test_see.cpp: static exchange evaluation.

#include <gtest/gtest.h>

#include <cstring>

#include "movegen/move_legal.h"
#include "movegen/see.h"
#include "position/attack.h"
#include "position/list.h"
#include "position/move_do.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/value.h"
#include "tests/support/board_check.h"
#include "tests/support/engine.h"
#include "tests/support/random_play.h"

namespace {

struct See : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

struct see_case_t {
   const char * name;
   const char * fen;
   const char * move;
   int value;
};

const see_case_t SeeCases[] = {
   { "pawn takes a knight defended by a pawn",
     "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 225 },
   { "queen takes a pawn defended by a pawn",
     "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -900 },
   { "undefended capture",
     "4k3/8/8/n7/8/8/8/R3K3 w - - 0 1", "a1a5", 325 },
   { "quiet knight move onto a square a pawn attacks",
     "4k3/8/8/8/4p3/8/8/4K1N1 w - - 0 1", "g1f3", -325 },
   { "quiet knight move onto a square nobody attacks",
     "4k3/8/8/8/4p3/8/8/4K1N1 w - - 0 1", "g1h3", 0 },
   { "promotion push with no enemy attacker",
     "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 900 },
   { "promotion push to a knight",
     "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 225 },
   { "promotion push onto a defended square",
     "1r2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", -100 },
   { "rear rook of a doubled pair joins after the front one",
     "4r1k1/8/8/4p3/8/8/4R3/4RK2 w - - 0 1", "e2e5", 100 },
   { "a single rook takes a pawn defended by a rook",
     "4r1k1/8/8/4p3/8/8/4R3/5K2 w - - 0 1", "e2e5", -400 },
   { "bishop behind a capturing pawn",
     "4k3/8/3p4/4n3/3P4/2B5/8/4K3 w - - 0 1", "d4e5", 325 },
   { "black x-ray: queen behind a rook",
     "3qk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400 },
   { "king does not recapture on a defended square",
     "8/8/4k3/3p4/8/2N5/8/3RK3 w - - 0 1", "d1d5", 100 },
   { "king recaptures on an undefended square",
     "8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400 },
   { "recapture that promotes counts as a queen",
     "1Nr1k3/P7/8/8/8/8/8/4K3 b - - 0 1", "c8b8", -1075 },
   { "a defender that a promoting pawn would punish stays put",
     "1nr1k3/P7/8/8/8/8/8/1R2K3 w - - 0 1", "b1b8", 325 },
   { "en passant with an own rook behind the captured pawn",
     "4k3/2p5/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100 },
   { "en passant without the rook",
     "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0 },
   { "black pawn takes a defended bishop",
     "4k3/8/8/4p3/3B4/4P3/8/4K3 b - - 0 1", "e5d4", 225 },
   { "rook takes a queen defended by a knight",
     "4k3/8/2n5/8/3q4/8/8/3RK3 w - - 0 1", "d1d4", 500 },
   { "king takes an undefended pawn",
     "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100 },
   { "king takes a defended pawn",
     "4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000 },
   { "a taken king ends the exchange, though a rook could retake",
     "4k3/8/8/8/8/2p5/R2p4/4K3 w - - 0 1", "e1d2", 100 - 10000 },
};

board_t Board[1];

int see_text(const char * fen, const char * text) {
   board_from_fen(Board, fen);
   int move = move_from_string(text, Board);
   EXPECT_NE(move, MoveNone) << text;
   return see_move(move, Board);
}

// The attacker list as a walk of every man's line finds it: the reference
// alist_build is checked against (pieces in list order, then pawns, each
// inserted as alist_build inserts, cheapest code last).
void alist_walk(alist_t * alist, const board_t * board, int to, int colour) {

   auto add = [&](int square) {
      int piece = board->square[square];
      int pos = alist->size++;
      for (; pos > 0 && board->square[alist->square[pos - 1]] < piece; pos--) alist->square[pos] = alist->square[pos - 1];
      alist->square[pos] = square;
   };

   for (const int * ptr = &board->piece_list[colour][0]; *ptr != SquareNone; ptr++) {
      if (piece_attack(board, board->square[*ptr], *ptr, to)) add(*ptr);
   }

   int pawn = PawnMake[colour];
   int behind = to - PawnMoveInc[colour];
   if (board->square[behind + 1] == pawn) add(behind + 1);
   if (board->square[behind - 1] == pawn) add(behind - 1);
}

} // namespace

// The attacker lists from the attack tables are those of the walk, in the
// same order, for every square and colour of positions from random play
// (many men, promoted pieces, open lines), and the exchange of every legal
// move stays within what a move can win or lose.
TEST_F(See, AttackerListsAsTheWalkFindsThem) {

   const char * const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "1q4q1/1PP3P1/7k/3QQ3/3qq3/K7/1pp3p1/1Q4Q1 w - - 0 1",
      "r1bq1rk1/pp2nppp/2n1p3/3pP3/2PP4/P1PB1N2/5PPP/R1BQK2R w KQ - 0 1",
   };

   prng_t rng { 20261225 };
   constexpr int Games = QUORVIL_SLOW_BUILD ? 3 : 12;
   constexpr int Plies = 80;
   int lists = 0, long_lists = 0;

   for (const char * fen : fens) {
      for (int game = 0; game < Games; game++) {

         board_from_fen(Board, fen);

         for (int ply = 0; ply < Plies; ply++) {

            for (int rank = Rank1; rank <= Rank8; rank++) {
               for (int file = FileA; file <= FileH; file++) {
                  const int to = square_make(file, rank);
                  for (int colour = 0; colour < 2; colour++) {
                     alist_t fast[1], slow[1];
                     fast->size = 0;
                     slow->size = 0;
                     alist_build(fast, Board, to, colour);
                     alist_walk(slow, Board, to, colour);
                     ASSERT_EQ(fast->size, slow->size) << board_fen(Board) << " " << to << " " << colour;
                     for (int i = 0; i < fast->size; i++) ASSERT_EQ(fast->square[i], slow->square[i]) << board_fen(Board) << " " << to;
                     lists += fast->size != 0;
                     long_lists += fast->size >= 3;
                  }
               }
            }

            list_t list[1];
            gen_legal_moves(list, Board);
            if (list->size == 0) break;

            for (int i = 0; i < list->size; i++) {
               const int value = see_move(list->move[i], Board);
               ASSERT_LE(value, ValueQueen + ValueQueen - ValuePawn) << board_fen(Board);
               ASSERT_EQ(see_is_good(list->move[i], Board), value >= 0) << board_fen(Board);
            }

            undo_t undo[1];
            move_do(Board, list->move[rng.below(list->size)], undo);
         }
      }
   }

   EXPECT_GT(lists, 1000);
   EXPECT_GT(long_lists, 100);
}

TEST_F(See, MoveTable) {
   for (const auto & c : SeeCases) {
      EXPECT_EQ(see_text(c.fen, c.move), c.value) << c.name << ": " << c.fen << " " << c.move;
   }
}

TEST_F(See, BoardIsNotChanged) {
   for (const auto & c : SeeCases) {
      board_from_fen(Board, c.fen);
      board_t before[1];
      board_copy(before, Board);
      int move = move_from_string(c.move, Board);
      see_move(move, Board);
      EXPECT_TRUE(board_same(before, Board)) << c.name;
   }
}

TEST_F(See, SquareExchange) {

   // White pawn e4 against a knight on d5 defended by a pawn: 225 for White to start
   board_from_fen(Board, "4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1");
   EXPECT_EQ(see_square(Board, D5, White), 225);
   // no attacker at all
   EXPECT_EQ(see_square(Board, A4, White), 0);

   // Black to start: the knight takes an undefended pawn
   board_from_fen(Board, "4k3/8/8/3n4/8/4P3/8/4K3 b - - 0 1");
   EXPECT_EQ(see_square(Board, E3, Black), 100);

   // a defended man that only a queen attacks is not worth starting on
   board_from_fen(Board, "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
   EXPECT_EQ(see_square(Board, D5, White), 0);
}

TEST_F(See, AttackerListOrder) {

   // white pawn d4, knight c3, bishop b3, rook d1, queen a5, king e4 (next to d5)
   board_from_fen(Board, "7k/8/8/Q2p4/3PK3/1BN5/8/3R4 w - - 0 1");

   alist_t alist[1];
   alist->size = 0;
   alist_build(alist, Board, D5, White);

   // the rook is blocked by the pawn on d4, which itself only pushes to d5
   ASSERT_EQ(alist->size, 4);
   EXPECT_EQ(alist->square[0], E4); // king, largest code
   EXPECT_EQ(alist->square[1], A5); // queen
   EXPECT_EQ(alist->square[2], B3); // bishop
   EXPECT_EQ(alist->square[3], C3); // knight, the cheapest, used first
}

TEST_F(See, SixteenAttackersFitTheList) {

   // sixteen white men bear on d5: a king, seven men next to it and eight knights
   const char * fen = "7k/2N1N3/1NBQBN2/2R1Q3/1NPRKN2/2N1N3/8/7q w - - 0 1";
   board_from_fen(Board, fen);

   alist_t alist[1];
   alist->size = 0;
   alist_build(alist, Board, D5, White);
   ASSERT_EQ(alist->size, 16);
   for (int i = 1; i < alist->size; i++) {
      EXPECT_GE(Board->square[alist->square[i - 1]], Board->square[alist->square[i]]);
   }
   EXPECT_EQ(alist->square[15], C4); // the pawn comes last

   // a black queen dropped on d5 is taken by the pawn
   EXPECT_EQ(see_text(fen, "h1d5"), -1000);

   // and with a black man on d5, White's exchange with every attacker listed
   board_from_fen(Board, "7k/2N1N3/1NBQBN2/2RrQ3/1NPRKN2/2N1N3/8/8 w - - 0 1");
   EXPECT_EQ(see_square(Board, D5, White), 500);
   EXPECT_EQ(see_square(Board, D5, Black), 0);
}
