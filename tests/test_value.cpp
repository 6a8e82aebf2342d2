// test_value.cpp: score constants, piece values, mate-score conversions and PVs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "position/move.h"
#include "position/piece.h"
#include "search/pv.h"
#include "search/search.h"
#include "search/value.h"
#include "tests/support/engine.h"

namespace {

struct ValueTest : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

// A plain move word from two 64-indexes.
uint16_t plain(int from_64, int to_64) { return uint16_t((from_64 << 6) | to_64); }

} // namespace

TEST_F(ValueTest, PieceValues) {

   struct { int piece; int value; } const cases[] = {
      { Empty, 0 }, { Edge, 0 },
      { WhitePawn, 100 }, { BlackPawn, 100 },
      { WhiteKnight, 325 }, { BlackKnight, 325 },
      { WhiteBishop, 325 }, { BlackBishop, 325 },
      { WhiteRook, 500 }, { BlackRook, 500 },
      { WhiteQueen, 1000 }, { BlackQueen, 1000 },
      { WhiteKing, 10000 }, { BlackKing, 10000 },
   };

   int named = 0;
   for (const auto & c : cases) {
      EXPECT_EQ(ValuePiece[c.piece], c.value) << "piece " << c.piece;
      named++;
   }

   // every other code is no piece at all
   int others = 0;
   for (int piece = 0; piece < 256; piece++) {
      bool listed = false;
      for (const auto & c : cases) listed = listed || c.piece == piece;
      if (!listed) {
         EXPECT_EQ(ValuePiece[piece], -1) << "piece " << piece;
         others++;
      }
   }
   EXPECT_EQ(named + others, 256);
}

TEST_F(ValueTest, Constants) {
   EXPECT_EQ(ValueNone, -32767);
   EXPECT_EQ(ValueInf, ValueMate);
   EXPECT_EQ(ValueEvalInf, 29744);
   EXPECT_FALSE(value_is_mate(ValueEvalInf));
   EXPECT_FALSE(value_is_mate(-ValueEvalInf));
   EXPECT_TRUE(value_is_mate(ValueEvalInf + 1));
   EXPECT_TRUE(value_is_mate(-ValueEvalInf - 1));
   EXPECT_TRUE(value_is_ok(-ValueInf));
   EXPECT_FALSE(value_is_ok(ValueInf + 1));
   EXPECT_TRUE(range_is_ok(-1, 0));
   EXPECT_FALSE(range_is_ok(0, 0));
   EXPECT_FALSE(range_is_ok(ValueNone, 0));
}

TEST_F(ValueTest, ValueToMate) {

   struct { int value; int mate; } const cases[] = {
      { ValueMate - 1, 1 },
      { ValueMate - 2, 1 },
      { ValueMate - 3, 2 },
      { -ValueMate + 2, -1 },
      { -ValueMate + 4, -2 },
      { -ValueMate + 3, -1 },
      { ValueEvalInf, 0 },
      { -ValueEvalInf, 0 },
      { ValueEvalInf + 1, 128 },
      { -ValueEvalInf - 1, -127 },
      { 0, 0 },
      { 500, 0 },
   };

   for (const auto & c : cases) EXPECT_EQ(value_to_mate(c.value), c.mate) << "value " << c.value;

   // a mate delivered at height 2n - 1 is mate n, being mated at height 2n is mate -n
   for (int n = 1; n <= 128; n++) EXPECT_EQ(value_to_mate(ValueMate - (2 * n - 1)), n);
   for (int n = 1; n <= 127; n++) EXPECT_EQ(value_to_mate(-ValueMate + 2 * n), -n);
}

TEST_F(ValueTest, TransConversions) {

   EXPECT_EQ(value_to_trans(ValueMate - 10, 5), ValueMate - 5);
   EXPECT_EQ(value_from_trans(ValueMate - 5, 5), ValueMate - 10);
   EXPECT_EQ(value_to_trans(-ValueMate + 10, 5), -ValueMate + 5);
   EXPECT_EQ(value_from_trans(-ValueMate + 5, 5), -ValueMate + 10);
   EXPECT_EQ(value_to_trans(500, 5), 500);
   EXPECT_EQ(value_from_trans(500, 5), 500);
   EXPECT_EQ(value_to_trans(ValueEvalInf, 100), ValueEvalInf);
   EXPECT_EQ(value_to_trans(-ValueEvalInf, 100), -ValueEvalInf);

   // the round trip holds for every mate score that a node at that height can see
   for (int height = 0; height < MaxHeight; height++) {
      for (int dist = height; dist < 256; dist++) {
         int win = ValueMate - dist;
         int loss = -ValueMate + dist;
         ASSERT_EQ(value_from_trans(value_to_trans(win, height), height), win);
         ASSERT_EQ(value_from_trans(value_to_trans(loss, height), height), loss);
         // stored relative to the node, the score is the distance from that node
         ASSERT_EQ(value_to_trans(win, height), ValueMate - (dist - height));
      }
   }
}

// Table wins and losses lie between every evaluation of ordinary weights
// and every mate, go through the transposition table relative to the node
// like mates, and read back deeper than their distance allows stay table
// scores of the same side.
TEST_F(ValueTest, TableScoresKeepTheirBandThroughTheTable) {

   EXPECT_LT(ValueTbWin, ValueEvalInf);
   EXPECT_EQ(ValueTbWinMin, ValueTbWin - (MaxHeight - 1));
   EXPECT_GT(ValueTbWinMin, 8 * ValueQueen + 2 * (ValueRook + ValueBishop + ValueKnight));
   EXPECT_FALSE(value_is_mate(ValueTbWin));
   EXPECT_FALSE(value_is_tb(ValueEvalInf));
   EXPECT_FALSE(value_is_tb(ValueTbWinMin - 1));
   EXPECT_FALSE(value_is_tb(0));

   for (int height = 0; height < MaxHeight; height++) {
      for (int dist = height; dist < MaxHeight; dist++) {
         for (int sign : { +1, -1 }) {
            int value = sign * (ValueTbWin - dist);
            ASSERT_TRUE(value_is_tb(value));
            int stored = value_to_trans(value, height);
            ASSERT_EQ(stored, sign * (ValueTbWin - (dist - height)));
            ASSERT_EQ(value_from_trans(stored, height), value);
            // read at another height: the distance from there, held in the band
            for (int other : { 0, height / 2, MaxHeight - 1 }) {
               int read = value_from_trans(stored, other);
               ASSERT_TRUE(value_is_tb(read)) << height << " " << dist << " " << other;
               ASSERT_EQ(read > 0, sign > 0);
               int expected = ValueTbWin - (dist - height) - other;
               if (expected < ValueTbWinMin) expected = ValueTbWinMin;
               ASSERT_EQ(read, sign * expected);
            }
         }
      }
   }
}

TEST_F(ValueTest, PvCopyAndCat) {

   uint16_t empty[MaxHeight] = { MoveNone };
   uint16_t pv[MaxHeight];
   uint16_t pv2[MaxHeight];

   // a move and the empty PV make a PV of exactly one move
   memset(pv, 0xFF, sizeof(pv));
   pv_cat(pv, empty, plain(12, 28));
   EXPECT_EQ(pv[0], plain(12, 28));
   EXPECT_EQ(pv[1], MoveNone);
   EXPECT_EQ(pv[2], 0xFFFF); // nothing written past the terminator
   EXPECT_TRUE(pv_is_ok(pv));

   memset(pv2, 0xFF, sizeof(pv2));
   pv_cat(pv2, pv, plain(52, 36));
   EXPECT_EQ(pv2[0], plain(52, 36));
   EXPECT_EQ(pv2[1], plain(12, 28));
   EXPECT_EQ(pv2[2], MoveNone);
   EXPECT_EQ(pv2[3], 0xFFFF);

   memset(pv, 0xFF, sizeof(pv));
   pv_copy(pv, pv2);
   EXPECT_EQ(pv[0], plain(52, 36));
   EXPECT_EQ(pv[1], plain(12, 28));
   EXPECT_EQ(pv[2], MoveNone);
   EXPECT_EQ(pv[3], 0xFFFF);

   pv_copy(pv, empty);
   EXPECT_EQ(pv[0], MoveNone);

   // validity: a null move or a missing terminator is not a PV
   EXPECT_FALSE(pv_is_ok(nullptr));
   uint16_t bad[MaxHeight];
   for (auto & m : bad) m = plain(12, 28);
   EXPECT_FALSE(pv_is_ok(bad));
   bad[MaxHeight - 1] = MoveNone;
   EXPECT_TRUE(pv_is_ok(bad));
   bad[3] = MoveNull;
   EXPECT_FALSE(pv_is_ok(bad));
}

TEST_F(ValueTest, PvCatKeepsCapacity) {

   // a full child PV behind one more move still ends within MaxHeight entries
   uint16_t child[MaxHeight];
   for (int i = 0; i < MaxHeight - 1; i++) child[i] = plain(12, 28);
   child[MaxHeight - 1] = MoveNone;

   uint16_t guard_pv[MaxHeight + 8];
   for (auto & m : guard_pv) m = 0xFFFF;
   pv_cat(guard_pv, child, plain(52, 36));

   EXPECT_EQ(guard_pv[0], plain(52, 36));
   EXPECT_TRUE(pv_is_ok(guard_pv));
   for (int i = MaxHeight; i < MaxHeight + 8; i++) EXPECT_EQ(guard_pv[i], 0xFFFF) << i;

   for (auto & m : guard_pv) m = 0xFFFF;
   pv_copy(guard_pv, child);
   EXPECT_TRUE(pv_is_ok(guard_pv));
   for (int i = MaxHeight; i < MaxHeight + 8; i++) EXPECT_EQ(guard_pv[i], 0xFFFF) << i;
}

TEST_F(ValueTest, PvToStringSizes) {

   uint16_t empty[MaxHeight] = { MoveNone };
   char text[2048];

   // too small a buffer is refused and left alone
   memset(text, 'x', sizeof(text));
   EXPECT_FALSE(pv_to_string(empty, text, 511));
   EXPECT_EQ(text[0], 'x');

   EXPECT_TRUE(pv_to_string(empty, text, 512));
   EXPECT_STREQ(text, "");

   uint16_t pv[MaxHeight] = { plain(12, 28), plain(52, 36), uint16_t(0xB000 | plain(52, 60)), MoveNone };
   EXPECT_TRUE(pv_to_string(pv, text, 512));
   EXPECT_STREQ(text, "e2e4 e7e5 e7e8q");
}

TEST_F(ValueTest, PvToStringTruncatesAtMoveBoundary) {

   // the longest PV, of four- and five-letter moves, into buffers of several sizes
   uint16_t pv[MaxHeight];
   for (int i = 0; i < MaxHeight - 1; i++) {
      pv[i] = (i % 3 == 2) ? uint16_t(0xB000 | plain(52, 60)) : plain(12, 28);
   }
   pv[MaxHeight - 1] = MoveNone;

   std::string full;
   for (int i = 0; i < MaxHeight - 1; i++) {
      char move[8];
      move_to_string(pv[i], move, sizeof(move));
      if (i != 0) full += ' ';
      full += move;
   }

   for (int size : { 512, 513, 517, 600, 1023, 1600, 2048 }) {

      char text[2048 + 8];
      memset(text, 'x', sizeof(text));
      ASSERT_TRUE(pv_to_string(pv, text, size));

      std::string got = text;
      ASSERT_LT(int(got.size()), size);
      EXPECT_EQ(text[size], 'x') << "wrote past the buffer, size " << size;

      // a whole number of moves, the start of the full text
      ASSERT_EQ(full.compare(0, got.size(), got), 0) << size;
      if (got.size() == full.size()) {
         EXPECT_GE(size, int(full.size()) + 1);
         continue;
      }
      EXPECT_EQ(full[got.size()], ' ') << size;

      // the next move was dropped only because fewer than 6 bytes remained after its blank
      int remaining = size - int(got.size()) - 1;
      EXPECT_LT(remaining, 6) << size;
   }
}
