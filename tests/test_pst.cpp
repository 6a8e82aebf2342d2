// test_pst.cpp: the piece-square table at default and changed weights.

#include <gtest/gtest.h>

#include "base/option.h"
#include "eval/pst.h"
#include "position/piece.h"
#include "position/square.h"
#include "tests/support/board_check.h"

namespace {

// Pins exact entries of the piece-square table, first at the default weights and then at reduced,
// zero, out-of-range and saturating ones. The options and the table are global state, so each
// block holds a scoped object that sets three options and rebuilds the table, and whose destructor
// sets them to 100 and rebuilds again. The environment runs the shared board setup once before the
// first test, since the lookups go through board tables.
class PstEnv : public ::testing::Environment {
public:
   void SetUp() override { board_check_setup(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment * const Env = ::testing::AddGlobalTestEnvironment(new PstEnv);

// Takes a board square constant and converts it to the table's 0..63 index; loops that already
// count 0..63 read Pst directly.
int at(int piece12, int square, int stage) {
   return Pst[piece12][SquareTo64[square]][stage];
}

// Rebuilds the table with the given option values, then restores the defaults afterwards.
struct weights_t {
   // pst_init comes last because the new percentages reach the table only when it is rebuilt.
   weights_t(const char * activity, const char * king, const char * pawn) {
      option_set("Piece Activity", activity);
      option_set("King Safety", king);
      option_set("Pawn Structure", pawn);
      pst_init();
   }
   // Restores the literal defaults, not the earlier values, so a nested object would not bring
   // back the outer one's weights.
   ~weights_t() {
      option_set("Piece Activity", "100");
      option_set("King Safety", "100");
      option_set("Pawn Structure", "100");
      pst_init();
   }
};

} // namespace

TEST(Pst, DefaultValues) {
   // The object needs a name: an unnamed temporary would be destroyed at the end of this
   // statement.
   weights_t weights("100", "100", "100");
   struct { int piece12, square, stage, value; } cases[] = {
      { WhiteKnight12, A8, Opening, -135 }, { WhiteKnight12, H8, Opening, -135 }, { WhiteKnight12, A1, Opening, -50 },
      { WhiteKnight12, D5, Opening, 20 }, { WhiteKnight12, E5, Opening, 20 },
      { WhiteKnight12, A1, Endgame, -40 }, { WhiteKnight12, D4, Endgame, 10 },
      { WhiteBishop12, A1, Opening, -18 }, { WhiteBishop12, D4, Opening, 8 }, { WhiteBishop12, B2, Opening, 0 },
      { WhiteBishop12, A1, Endgame, -18 }, { WhiteBishop12, D4, Endgame, 6 },
      { WhiteQueen12, A1, Endgame, -24 }, { WhiteQueen12, D4, Endgame, 8 },
      { WhiteKing12, A1, Opening, 25 }, { WhiteKing12, B1, Opening, 30 }, { WhiteKing12, D1, Opening, 10 },
      { WhiteKing12, E2, Opening, 0 }, { WhiteKing12, E8, Opening, -70 },
      { WhiteKing12, A1, Endgame, -72 }, { WhiteKing12, D4, Endgame, 24 },
      { WhitePawn12, A2, Opening, -15 }, { WhitePawn12, D2, Opening, 5 }, { WhitePawn12, D3, Opening, 15 },
      { WhitePawn12, D4, Opening, 25 }, { WhitePawn12, D5, Opening, 15 },
      // black entries mirror and negate the white ones
      { BlackKnight12, A1, Opening, 135 }, { BlackKing12, E8, Opening, -10 }, { BlackPawn12, D5, Opening, -25 },
   };
   for (const auto & c : cases) {
      EXPECT_EQ(at(c.piece12, c.square, c.stage), c.value) << c.piece12 << " " << c.square << " " << c.stage;
   }
   // The rook's opening value depends on the file alone, so one value per file must hold on all
   // eight ranks.
   for (int rank = Rank1; rank <= Rank8; rank++) {
      EXPECT_EQ(at(WhiteRook12, square_make(FileA, rank), Opening), -6);
      EXPECT_EQ(at(WhiteRook12, square_make(FileD, rank), Opening), 3);
   }
   for (int s = 0; s < 64; s++) {
      int r = s / 8;
      EXPECT_EQ(Pst[WhiteQueen12][s][Opening], r == 0 ? -5 : 0) << s;
      for (int p : { WhitePawn12, BlackPawn12, WhiteRook12, BlackRook12 }) EXPECT_EQ(Pst[p][s][Endgame], 0) << p << " " << s;
      // Even codes are white and the next code is the same black piece. s ^ 56 flips the rank and
      // keeps the file: index 3 pairs with 59.
      for (int p = 0; p < 12; p += 2) {
         for (int stage : { Opening, Endgame }) EXPECT_EQ(Pst[p + 1][s][stage], -Pst[p][s ^ 56][stage]);
      }
   }
}

TEST(Pst, WeightsTruncateTowardZero) {
   {
      weights_t weights("50", "100", "100");
      // Truncation gives -67 where rounding down would give -68, which would break the symmetry
      // with black's 67.
      EXPECT_EQ(at(WhiteKnight12, A8, Opening), -67); // -135 * 128 / 256 = -67.5
      EXPECT_EQ(at(BlackKnight12, A1, Opening), 67);
      EXPECT_EQ(at(WhiteKing12, E8, Opening), -70); // the king's opening follows King Safety
   }
   {
      // The expected weights fit (percent * 256 + 50) / 100: 1 gives 306 / 100 = 3, and 150 gives
      // 38450 / 100 = 384.
      weights_t weights("1", "100", "100"); // weight 3
      EXPECT_EQ(at(WhiteKnight12, A8, Opening), -1); // -405 / 256
      EXPECT_EQ(at(WhiteKnight12, D5, Opening), 0); // 60 / 256
   }
   {
      weights_t weights("0", "100", "100");
      for (int s = 0; s < 64; s++) {
         // Pawns and the king's opening stay out of this range because they follow other options;
         // the king's endgame follows Piece Activity and is checked below.
         for (int p = WhiteKnight12; p <= BlackQueen12; p++) {
            EXPECT_EQ(Pst[p][s][Opening], 0);
            EXPECT_EQ(Pst[p][s][Endgame], 0);
         }
         EXPECT_EQ(Pst[WhiteKing12][s][Endgame], 0);
         EXPECT_EQ(Pst[BlackKing12][s][Endgame], 0);
      }
      EXPECT_EQ(at(WhiteKing12, E8, Opening), -70);
      EXPECT_EQ(at(WhitePawn12, D4, Opening), 25);
   }
   {
      weights_t weights("100", "400", "150");
      // 400 % is weight 1024, and -70 * 1024 / 256 = -280.
      EXPECT_EQ(at(WhiteKing12, E8, Opening), -280);
      EXPECT_EQ(at(WhitePawn12, A2, Opening), -22); // -15 * 384 / 256 = -22.5
   }
   {
      // values outside the options' range follow the formula: 1000 % gives
      // 2560, ten times the default, and -5 % gives -12 (-1230 / 100)
      weights_t weights("1000", "-5", "-100");
      EXPECT_EQ(at(WhiteKnight12, A8, Opening), -1350);
      EXPECT_EQ(at(BlackKnight12, A1, Opening), 1350);
      EXPECT_EQ(at(WhiteKing12, E8, Opening), 3); // -70 * -12 / 256 = 3.28
      EXPECT_EQ(at(WhitePawn12, A2, Opening), 14); // -15 * -255 / 256 = 14.9
   }
   {
      // past the 16-bit entries an entry is held at -32767 .. 32767, so that
      // the black entry, its negation, holds the same size; a percentage
      // beyond the formula's int range acts as the nearer bound
      weights_t weights("99999999999", "-99999999999", "200000");
      // -135 * 21474834 is about -2.9 billion, beyond a 32-bit int, so the product must not be
      // formed in one before the entry is limited.
      EXPECT_EQ(at(WhiteKnight12, A8, Opening), -INT16_MAX);
      EXPECT_EQ(at(BlackKnight12, A1, Opening), INT16_MAX);
      EXPECT_EQ(at(WhiteKnight12, D4, Opening), INT16_MAX); // 15 * 21474834 / 256
      EXPECT_EQ(at(WhiteKing12, E8, Opening), INT16_MAX); // -70 * -21474835 / 256
      EXPECT_EQ(at(WhitePawn12, A2, Opening), -30000); // -15 * 512000 / 256, still in range
      EXPECT_EQ(at(WhitePawn12, D4, Opening), INT16_MAX); // 25 * 512000 / 256
      EXPECT_EQ(at(BlackPawn12, D5, Opening), -INT16_MAX);
      EXPECT_EQ(at(WhitePawn12, C2, Opening), 0); // 0 at any weight
   }
   // Runs after the last block has closed, so it reads the table as the destructor rebuilt it.
   EXPECT_EQ(at(WhiteKnight12, A8, Opening), -135); // defaults restored
}
