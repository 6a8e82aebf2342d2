// test_recog.cpp: draw knowledge: the king-and-pawn rules, the ending rules
// of the evaluation, the general cannot-win rules and recog_draw.

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/square.h"
#include "position/vector.h"
#include "tests/support/engine.h"
#include "search/search.h"

namespace {

// Runs tables of positions through the draw rules at two levels: kpk_draw and the draw_ functions
// get bare squares, while recog_draw and eval_draw get boards set up from FEN. engine_setup runs
// once before the first test of the suite, ahead of the tests that use the tables in Thread.cache.
// The last test covers draw_init_list, which turns a board into the kind of normalised list that
// the rule table writes by hand. Several positions appear both as a list and as a FEN, so a
// failure in the FEN form alone points at the steps around the rule.
struct Recog : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

// The pawn moves up the board, and king is the king on its side. A false draw means that the pawn
// wins.
struct kpk_case_t {
   int pawn, king, defender;
   int t; // 1: the defender to move
   bool draw;
};

// Many positions come in pairs that differ in the side to move, because the opposition decides
// them: with e4, d4 and d6 it is a draw when the pawn side must move and a win when the defender
// must.
const kpk_case_t KpkCases[] = {
   { E5, E4, E6, 0, true }, // defender in front of a pawn below its seventh
   { E5, E4, E6, 1, true },
   { E7, D6, E8, 0, true }, // the only move stalemates
   { E7, D6, E8, 1, false },
   { E4, D4, D6, 0, true }, // the defender holds the opposition
   { E4, D4, D6, 1, false },
   { E6, D6, E8, 0, false },
   { E6, D6, E8, 1, true },
   { A3, A4, C5, 0, true }, // rook pawn, the defender cuts the king off
   { A3, A4, C5, 1, true },
   { E2, E1, H8, 0, false },
   { E2, E1, H8, 1, false },
   { C2, C3, C5, 0, true }, // king in front of a pawn on its second rank, opposition
   { C2, C3, C5, 1, false },
   { C5, C6, C8, 0, false }, // king on the sixth in front of its pawn wins
};

TEST_F(Recog, KpkDraw) {

   for (const kpk_case_t & c : KpkCases) {
      EXPECT_EQ(kpk_draw(c.pawn, c.king, c.defender, c.t), c.draw)
         << "P " << c.pawn << " K " << c.king << " k " << c.defender << " t " << c.t;
   }

   // a rook pawn with the defender on b8 is drawn wherever the king stands
   for (int t = 0; t < 2; t++) {
      // Counts through the raw square numbers from A1 to H8, which include values that are not on
      // the board; square_is_ok drops those.
      for (int king = A1; king <= H8; king++) {
         // Also leaves out placements that cannot occur: the king on its own pawn at a5, on b8
         // (distance 0), or next to the defending king (distance 1).
         if (!square_is_ok(king) || king == A5 || square_distance(king, B8) <= 1) continue;
         EXPECT_TRUE(kpk_draw(A5, king, B8, t)) << "K " << king << " t " << t;
      }
   }
}

struct rule_case_t {
   const char * name;
   // The rules share one signature, so a single table and loop can drive them all.
   bool (*rule)(const int list[], int t);
   // The side with the pawn comes first: its king, its piece if it has one, its pawn, then the
   // other king and that side's piece. Five men and the end mark fill the six slots, so a sixth
   // man would need a longer array.
   int list[6]; // normalised squares, ended by SquareNone
   int t; // 1: the side without the pawn to move
   bool draw;
};

// Near misses stand beside the draws to pin each limit. With the rook pawn on a7, a defender on e4
// draws only if the pawn side moves, while on f3 it draws with either side to move. For kpkb, the
// bishop on h2 reaches c7 through g3, f4, e5 and d6, but from h3 the way to c8 is shut by its own
// king on e6.
const rule_case_t RuleCases[] = {
   { "kpkq rook pawn, defender four away, pawn side to move", draw_kpkq, { B8, A7, E4, H1, SquareNone }, 0, true },
   { "kpkq rook pawn, defender four away, queen side to move", draw_kpkq, { B8, A7, E4, H1, SquareNone }, 1, false },
   { "kpkq rook pawn, defender five away", draw_kpkq, { B8, A7, F3, H1, SquareNone }, 0, true },
   { "kpkq rook pawn, defender five away, queen to move", draw_kpkq, { B8, A7, F3, H1, SquareNone }, 1, true },
   { "kpkq rook pawn, king far from the pawn", draw_kpkq, { E5, A7, H1, H2, SquareNone }, 0, false },
   { "kpkq bishop pawn, king in the corner, queen on c8", draw_kpkq, { A8, C7, H1, C8, SquareNone }, 0, false },
   { "kpkq bishop pawn, king on c8, defender far", draw_kpkq, { C8, C7, H1, H3, SquareNone }, 1, true },
   { "kpkq knight pawn never draws", draw_kpkq, { A8, B7, H1, H3, SquareNone }, 0, false },
   { "kpkr king next to its pawn, pawn side to move", draw_kpkr, { B5, C4, H2, H1, SquareNone }, 0, true },
   { "kpkr king next to its pawn, rook side to move", draw_kpkr, { B5, C4, H2, H1, SquareNone }, 1, false },
   { "kpkr king too far from its pawn", draw_kpkr, { G5, C4, H2, H1, SquareNone }, 0, false },
   { "kpkr king two files off its pawn", draw_kpkr, { E5, C4, H2, H1, SquareNone }, 0, true },
   { "kpkr king two files off, rook side to move, rook not between", draw_kpkr, { E5, C4, H2, H1, SquareNone }, 1, false },
   { "kpkn knight covers the seventh", draw_kpkn, { E1, A6, H8, B5, SquareNone }, 0, true },
   { "kpkn knight covers only the corner of a rook pawn", draw_kpkn, { E1, A6, H8, C7, SquareNone }, 0, false },
   { "kpkn knight covers the promotion square of a centre pawn", draw_kpkn, { E1, C6, H1, B6, SquareNone }, 0, true },
   { "kpkb bishop reaches c7", draw_kpkb, { A1, C5, H8, H2, SquareNone }, 0, true },
   { "kpkb bishop reaches c6", draw_kpkb, { A1, C5, H8, H1, SquareNone }, 0, true },
   { "kpkb the only diagonal passes through the defending king", draw_kpkb, { A1, C5, E6, H3, SquareNone }, 0, false },
   { "krpkr defender on the long side, king far", draw_krpkr, { E5, A8, A7, G7, A2, SquareNone }, 0, true },
   { "krpkr defender on the long side, king two away", draw_krpkr, { B5, A8, A7, G7, A2, SquareNone }, 0, true },
   { "krpkr rook checking from close by", draw_krpkr, { C6, A8, A7, G7, A5, SquareNone }, 0, false },
   { "krpkr defender on the promotion square, rook on the long side", draw_krpkr, { E1, C1, B6, B8, H1, SquareNone }, 0, true },
   { "krpkr defender on the promotion square, rook on the short side", draw_krpkr, { E1, C1, B6, B8, A1, SquareNone }, 0, false },
   { "krpkr defender in front of the pawn", draw_krpkr, { E1, H1, C4, C6, H8, SquareNone }, 0, true },
   { "kbpkb opposite bishops stop the pawn", draw_kbpkb, { A1, B1, C5, H8, H2, SquareNone }, 0, true },
   { "kbpkb bishops of one colour", draw_kbpkb, { A1, B2, C5, H8, H2, SquareNone }, 0, false },
};

TEST_F(Recog, EndingRules) {

   for (const rule_case_t & c : RuleCases) {
      EXPECT_EQ(c.rule(c.list, c.t), c.draw) << c.name;
   }
}

struct recog_case_t {
   const char * name;
   const char * fen;
   // False means that no rule recognises the position, not that it is won: two knights against a
   // bare king expect false.
   bool draw;
};

// The wrong bishop is one that cannot control the promotion square: a8 is light, so the dark
// bishop on c1 draws and the light one on b1 does not. The five-man rows add one man to a drawn
// pattern and must no longer be recognised.
const recog_case_t RecogCases[] = {
   { "bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true },
   { "lone white bishop", "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true },
   { "lone black knight", "4k3/8/8/2n5/8/8/8/4K3 w - - 0 1", true },
   { "bishops of one colour", "2b1k3/8/8/8/8/8/8/3BK3 w - - 0 1", true },
   { "bishops of opposite colours", "2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false },
   { "two knights are not recognised", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false },
   { "kpk defender in front", "8/8/4k3/4P3/4K3/8/8/8 w - - 0 1", true },
   { "kpk defender in front, black pawn", "8/8/8/4k3/4p3/4K3/8/8 b - - 0 1", true },
   { "kpk pawn on the second rank, king behind", "7k/8/8/8/8/8/4P3/4K3 b - - 0 1", false },
   { "kpk rook pawn, defender in the corner", "6k1/8/8/7P/8/8/8/K7 w - - 0 1", true },
   { "kpk black rook pawn, defender in the corner", "k7/8/8/8/7p/8/8/6K1 b - - 0 1", true },
   { "kpk opposition with white to move", "8/8/8/3k4/8/3K4/3P4/8 w - - 0 1", true },
   { "kpk opposition with black to move", "8/8/8/3k4/8/3K4/3P4/8 b - - 0 1", false },
   { "wrong bishop for the a-pawn", "k7/8/8/8/8/8/P7/K1B5 w - - 0 1", true },
   { "right bishop for the a-pawn", "k7/8/8/8/8/8/P7/KB6 w - - 0 1", false },
   { "wrong bishop for the h-pawn", "7k/8/8/8/8/8/7P/5B1K w - - 0 1", true },
   { "wrong black bishop for the a-pawn", "4b2k/8/8/8/8/8/p7/K7 b - - 0 1", true },
   { "right black bishop for the a-pawn", "5b1k/8/8/8/8/8/p7/K7 b - - 0 1", false },
   { "five men: bishops of one colour and a knight", "2b1k3/8/8/8/8/8/8/1N1BK3 w - - 0 1", false },
   { "five men: wrong bishop with two rook pawns", "k7/8/8/8/8/P7/P7/K1B5 w - - 0 1", false },
};

TEST_F(Recog, RecogDraw) {

   static board_t board[1];

   for (const recog_case_t & c : RecogCases) {
      // Sets the one static board up afresh for each case.
      board_from_fen(board, c.fen);
      EXPECT_EQ(recog_draw(board, Thread.cache->material), c.draw) << c.name;
   }
}

// eval_draw on whole positions: which colours cannot win.
struct eval_draw_case_t {
   const char * name;
   const char * fen;
   // Indexed by colour, White first; true means that this colour cannot win. Two true entries make
   // the position a draw, and a single one leaves winning chances to the other side.
   bool draw[2];
};

// Rows with Black's pawn repeat White's rows turned round, to test the list built for Black. The
// krkp row is kpkr with files and ranks both reversed: pawn f5 stands for c4, king g4 for b5, rook
// a8 for h1 and king a7 for h2. In the blockade rows the bishop's colour matters: from c7 it can
// never attack a king on e4, but from d7 it can.
const eval_draw_case_t EvalDrawCases[] = {
   { "blockade of black pawns by the white king",
     "7k/2b1p3/4p3/4p3/4K3/8/8/1N6 w - - 0 1", { true, true } },
   { "blockade of white pawns by the black king",
     "1n6/8/8/4k3/4P3/4P3/2B1P3/7K w - - 0 1", { true, true } },
   { "no blockade when the bishop runs on the king's colour",
     "7k/3bp3/4p3/4p3/4K3/8/8/1N6 w - - 0 1", { true, false } },
   { "no blockade with the king behind the pawns",
     "4K2k/2b1p3/4p3/4p3/8/8/8/1N6 w - - 0 1", { true, false } },
   { "wrong black bishop with an a-pawn against a knight",
     "8/8/8/8/2k5/p4N1b/8/1K6 w - - 0 1", { true, true } },
   { "right black bishop with an a-pawn against a knight",
     "8/8/8/8/2k5/p4N2/8/1K4b1 w - - 0 1", { true, false } },
   { "wrong white bishop with an h-pawn against a knight",
     "7k/8/7P/8/8/8/2B5/1n5K w - - 0 1", { true, true } },
   { "knight pawn blocked by the king",
     "8/8/3k4/8/3P4/8/8/1N2K2b w - - 0 1", { true, true } },
   { "knight pawn with the king beside it",
     "8/8/2k5/8/3P4/8/8/1N2K2b w - - 0 1", { false, true } },
   { "knight pawn on the seventh with the king in the corner",
     "k7/P7/8/8/8/8/8/1N2K3 w - - 0 1", { true, true } },
   { "knight and pawn against bare king: no rule",
     "4k3/8/8/8/3P4/8/8/1N2K3 w - - 0 1", { false, true } },
   { "kpkq rook pawn on the seventh, pawn side to move",
     "1K6/P7/8/8/4k3/8/8/7q w - - 0 1", { true, true } },
   { "kpkq rook pawn on the seventh, queen side to move",
     "1K6/P7/8/8/4k3/8/8/7q b - - 0 1", { false, false } },
   { "kqkp black pawn on its seventh, pawn side to move",
     "7Q/8/8/4K3/8/8/p7/1k6 b - - 0 1", { true, true } },
   { "kqkp black pawn on its seventh, queen side to move",
     "7Q/8/8/4K3/8/8/p7/1k6 w - - 0 1", { false, false } },
   { "kpkr pawn side to move",
     "8/8/8/1K6/2P5/8/7k/7r w - - 0 1", { true, true } },
   { "kpkr rook side to move",
     "8/8/8/1K6/2P5/8/7k/7r b - - 0 1", { false, false } },
   { "krkp black f-pawn, pawn side to move",
     "R7/K7/8/5p2/6k1/8/8/8 b - - 0 1", { true, true } },
   { "krkp black f-pawn, rook side to move",
     "R7/K7/8/5p2/6k1/8/8/8 w - - 0 1", { false, false } },
   { "kpkb bishop controls the path",
     "7k/8/8/2P5/8/8/7b/K7 w - - 0 1", { true, true } },
   { "kpkn knight controls the path",
     "7k/8/P7/1n6/8/8/8/4K3 w - - 0 1", { true, true } },
   { "krpkr defender in front of the pawn",
     "7r/8/2k5/8/2P5/8/8/4K2R w - - 0 1", { true, true } },
   { "kbpkb opposite bishops",
     "7k/8/8/2P5/8/8/7b/KB6 w - - 0 1", { true, true } },
   // the same rules with Black's pawn: the list is built for Black
   { "kbkp bishop controls the path",
     "k7/7B/8/8/2p5/8/8/7K b - - 0 1", { true, true } },
   { "knkp knight controls the path",
     "4k3/8/8/8/1N6/p7/8/7K b - - 0 1", { true, true } },
   { "krkrp defender in front of the pawn",
     "4k2r/8/8/2p5/8/2K5/8/7R b - - 0 1", { true, true } },
   { "kbkbp opposite bishops",
     "kb6/7B/8/8/2p5/8/8/7K b - - 0 1", { true, true } },
   { "black knight pawn on its seventh with the king in the corner",
     "1n2k3/8/8/8/8/8/p7/K7 b - - 0 1", { true, true } },
};

TEST_F(Recog, EvalDraw) {

   static board_t board[1];

   for (const eval_draw_case_t & c : EvalDrawCases) {

      board_from_fen(board, c.fen);

      // Copies of the two table entries, so that whatever eval_draw does through these pointers
      // leaves the cached entries as they were for the later eval call.
      material_info_t mat_info[1];
      pawn_info_t pawn_info[1];
      *mat_info = *material_get_info(Thread.cache->material, board);
      *pawn_info = *pawn_get_info(Thread.cache->pawn, board);

      // Both flags start false, so a colour for which no rule sets its flag compares as still able
      // to win.
      bool draw[2] = { false, false };
      eval_draw(board, mat_info, pawn_info, draw);

      EXPECT_EQ(draw[White], c.draw[White]) << c.name;
      EXPECT_EQ(draw[Black], c.draw[Black]) << c.name;

      // When neither side can win, the full evaluation must return exactly 0, whatever the
      // material; the queen or rook endings would otherwise score far from it. With one flag set
      // the score is not tested.
      if (c.draw[White] && c.draw[Black]) {
         EXPECT_EQ(eval(board, Thread.cache), 0) << c.name;
      }
   }
}

TEST_F(Recog, InitListNormalises) {

   static board_t board[1];
   // Needs room for 32 men and the end mark, 33 entries at least, as the full board below shows.
   int list[DrawListSize];

   // black pawn on the g-file: mirrored to the b-file and to White's side
   board_from_fen(board, "8/8/8/8/8/5kp1/8/1R2K3 w - - 0 1");
   // Black is passed as the side to list first, so its king and pawn precede White's king and
   // rook, the order the rules read.
   draw_init_list(list, board, Black);

   EXPECT_EQ(list[0], F3 ^ 0xFF);
   EXPECT_EQ(list[1], G3 ^ 0xFF);
   EXPECT_EQ(list[2], E1 ^ 0xFF);
   EXPECT_EQ(list[3], B1 ^ 0xFF);
   // Four men are on the board, so the end mark belongs in the fifth slot.
   EXPECT_EQ(list[4], SquareNone);
   // Ties the mask to a real square: XOR with 0xFF reverses file and rank together, so g3 becomes
   // b6, a pawn on the left half that moves up the board.
   EXPECT_EQ(list[1], B6);

   // a full board fills the list without overrunning it
   board_from_fen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
   draw_init_list(list, board, White);
   // The 32 men take entries 0 to 31, which puts the end mark at 32.
   EXPECT_EQ(list[32], SquareNone);
}

} // namespace
