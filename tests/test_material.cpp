// test_material.cpp: the material table: ending classes, flags, phase and
// balance for each men configuration, and the cache that holds them.

#include <gtest/gtest.h>

#include <cstring>

#include "eval/material.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/piece.h"
#include "tests/support/engine.h"
#include "search/search.h"

namespace {

// Checks material_comp_info against a table of expected records, against its own result with the
// colours exchanged, and against what the material cache hands back. All tests but the cache test
// fill only kind_count, from a text of men or from a counter, so the record must follow from the
// piece counts alone. The cache test needs a material key as well and therefore sets up whole
// positions from FEN. engine_setup runs once before the tests of this fixture, and the cache
// behind Thread is shared state that its test clears first.
struct Material : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

// A board whose only meaningful field is kind_count, from a text such as
// "KQRRBBNNPPPPPPPP/kqrrbbnnpppppppp" (White's men, then Black's).
void board_from_men(board_t * board, const char men[]) {

   // The tests reuse one static board, so the counts left by the previous text must go first.
   memset(board->kind_count, 0, sizeof(board->kind_count));

   // The case of a letter carries the colour, so the slash only helps the reader: "KR/kb" counts a
   // king and a rook for White, a king and a bishop for Black.
   for (const char * p = men; *p != '\0'; p++) {
      if (*p == '/') continue;
      int piece = piece_from_char(*p);
      ASSERT_NE(piece, Empty) << men;
      board->kind_count[PieceTo12[piece]]++;
   }
}

// A single value serves for both opening and endgame, since the two balances agree in all these
// cases.
struct material_case_t {
   const char * men;
   int ending;
   int flags;
   int white_flags;
   int black_flags;
   int phase;
   int value;
};

// The balances fit pawn 100, minor piece 325, rook 500, queen 1000 and 50 for a bishop pair, with
// some hard-to-win edges divided by 10: KNN/kp is (650 - 100) / 10 = 55. The phases fit weights of
// 1 for a minor piece, 2 for a rook and 4 for a queen out of 24, scaled to 256 and rounded: KR/kb
// leaves 21 of 24, so 21 * 256 / 24 = 224. Pawns do not move the phase, as KP/k keeps 256.
const material_case_t MaterialCases[] = {
   { "KQRRBBNNPPPPPPPP/kqrrbbnnpppppppp", EndingNone, 0, 16, 16, 0, 0 },
   { "K/k", EndingKK, 1, 1, 1, 256, 0 },
   { "KP/k", EndingKPK, 1, 2, 1, 256, 100 },
   { "KNN/k", EndingNone, 0, 1, 1, 235, 65 },
   { "KNN/kp", EndingNone, 0, 0, 6, 235, 55 },
   { "KBB/k", EndingNone, 0, 0, 1, 235, 700 },
   { "KBN/k", EndingNone, 0, 0, 1, 235, 650 },
   { "KR/kb", EndingNone, 0, 0, 1, 224, 17 },
   { "KR/kp", EndingKRKP, 0, 0, 6, 235, 400 },
   { "KQ/kbb", EndingNone, 0, 0, 0, 192, 300 },
   { "KQ/krr", EndingNone, 0, 0, 0, 171, 0 },
   { "KB/kb", EndingKBKB, 3, 1, 1, 235, 0 },
   { "KBP/kb", EndingKBPKB, 2, 6, 1, 235, 100 },
   { "KBPPP/kb", EndingNone, 0, 6, 1, 235, 300 },
   { "KQ/kq", EndingKQKQ, 0, 1, 1, 171, 0 },
   { "KR/kr", EndingKRKR, 0, 1, 1, 213, 0 },
   { "KNP/kb", EndingNone, 0, 8, 1, 235, 100 },
   { "KBP/k", EndingKBPK, 1, 2, 1, 245, 425 },
   { "KQR/kq", EndingNone, 0, 0, 16, 149, 500 },
   { "KQN/kq", EndingNone, 0, 0, 16, 160, 32 },
   { "KN/k", EndingKNK, 1, 1, 1, 245, 32 },
   { "KQQRRBBNNPPPPPPPP/kqrrbbnnpppppppp", EndingNone, 0, 16, 16, 0, 1000 },
};

TEST_F(Material, RecordOfEachMenConfiguration) {

   static board_t board[1];

   for (const material_case_t & c : MaterialCases) {

      board_from_men(board, c.men);

      material_info_t info[1];
      // Filling the record with a non-zero pattern exposes a field that material_comp_info leaves
      // unset; a zeroed record would let it pass wherever 0 is expected.
      memset(info, 0xA5, sizeof(info));
      material_comp_info(info, board);

      EXPECT_EQ(info->ending, c.ending) << c.men;
      EXPECT_EQ(info->flags, c.flags) << c.men;
      EXPECT_EQ(info->colour_flags[White], c.white_flags) << c.men;
      EXPECT_EQ(info->colour_flags[Black], c.black_flags) << c.men;
      EXPECT_EQ(info->phase, c.phase) << c.men;
      EXPECT_EQ(info->opening, c.value) << c.men;
      EXPECT_EQ(info->endgame, c.value) << c.men;
   }
}

// The colour-exchanged configuration gives the mirrored record: the same
// phase and position flags, swapped colour flags, negated balance, and the
// ending class of the other side.
TEST_F(Material, ExchangedColoursMirrorTheRecord) {

   static board_t board[1];

   // ending classes come in White/Black pairs, except the symmetric ones
   auto mirror_ending = [](int ending) {
      // The mapping is its own inverse. A class not listed yields -1 instead of passing for
      // symmetric, so a new ending class needs its pair entered here.
      switch (ending) {
      case EndingNone: case EndingKK: case EndingKQKQ: case EndingKRKR: case EndingKBKB: case EndingKNKN:
         return ending;
      case EndingKBK: return EndingKKB;
      case EndingKKB: return EndingKBK;
      case EndingKNK: return EndingKKN;
      case EndingKKN: return EndingKNK;
      case EndingKPK: return EndingKKP;
      case EndingKKP: return EndingKPK;
      case EndingKQKP: return EndingKPKQ;
      case EndingKPKQ: return EndingKQKP;
      case EndingKRKP: return EndingKPKR;
      case EndingKPKR: return EndingKRKP;
      case EndingKBKP: return EndingKPKB;
      case EndingKPKB: return EndingKBKP;
      case EndingKBPK: return EndingKKBP;
      case EndingKKBP: return EndingKBPK;
      case EndingKNKP: return EndingKPKN;
      case EndingKPKN: return EndingKNKP;
      case EndingKNPK: return EndingKKNP;
      case EndingKKNP: return EndingKNPK;
      case EndingKRPKR: return EndingKRKRP;
      case EndingKRKRP: return EndingKRPKR;
      case EndingKBPKB: return EndingKBKBP;
      case EndingKBKBP: return EndingKBPKB;
      }
      return -1;
   };

   // every configuration of at most one queen, rook, bishop, knight and two pawns a side
   const int limit[5] = { 2, 1, 1, 1, 1 }; // pawn, knight, bishop, rook, queen
   int count = 0;

   for (int w = 0; w < 3 * 2 * 2 * 2 * 2; w++) {
      for (int b = 0; b < 3 * 2 * 2 * 2 * 2; b++) {

         memset(board->kind_count, 0, sizeof(board->kind_count));

         // Each side's number is read as mixed-radix digits, pawns first with base 3, then base 2
         // for each piece kind. For w = 7 the digits are 1, 0, 1, 0, 0: one pawn and one bishop.
         int code_w = w, code_b = b;
         for (int kind = 0; kind < 5; kind++) {
            // This relies on kind_count interleaving the colours, with the kinds in the order of
            // limit.
            board->kind_count[2 * kind + White] = code_w % (limit[kind] + 1);
            board->kind_count[2 * kind + Black] = code_b % (limit[kind] + 1);
            code_w /= limit[kind] + 1;
            code_b /= limit[kind] + 1;
         }
         board->kind_count[WhiteKing12] = 1;
         board->kind_count[BlackKing12] = 1;

         material_info_t info[1], flip[1];
         material_comp_info(info, board);

         // The kings stay out of the swap because each side has exactly one.
         for (int kind = 0; kind < 5; kind++) {
            std::swap(board->kind_count[2 * kind + White], board->kind_count[2 * kind + Black]);
         }
         material_comp_info(flip, board);

         ASSERT_EQ(flip->ending, mirror_ending(info->ending)) << w << " " << b;
         ASSERT_EQ(flip->flags, info->flags) << w << " " << b;
         ASSERT_EQ(flip->colour_flags[White], info->colour_flags[Black]) << w << " " << b;
         ASSERT_EQ(flip->colour_flags[Black], info->colour_flags[White]) << w << " " << b;
         ASSERT_EQ(flip->phase, info->phase) << w << " " << b;
         // Where w equals b the position is its own mirror, so this also forces a balance of 0.
         ASSERT_EQ(flip->opening, -info->opening) << w << " " << b;
         ASSERT_EQ(flip->endgame, info->endgame * -1) << w << " " << b;
         count++;
      }
   }

   EXPECT_EQ(count, 48 * 48);
}

TEST_F(Material, NegativeBalanceIsDampedTowardZero) {

   static board_t board[1];
   material_info_t info[1];

   // a rook against a bishop is weak: 175 / 10 = 17 either way round
   board_from_men(board, "KB/kr");
   material_comp_info(info, board);
   // The division must truncate toward zero. Rounding down would turn -175 / 10 into -18 and break
   // the symmetry with the 17 of KR/kb.
   EXPECT_EQ(info->opening, -17);
   EXPECT_EQ(info->endgame, -17);
   EXPECT_EQ(info->colour_flags[White], CannotWinFlag);

   // two knights against a pawn: -550 / 10
   board_from_men(board, "KP/knn");
   material_comp_info(info, board);
   EXPECT_EQ(info->opening, -55);
}

TEST_F(Material, PromotedPiecesKeepThePhaseAtZero) {

   static board_t board[1];
   material_info_t info[1];

   // By the weights that fit the table above, White has 24 and Black 12, together 36 of 24.
   // Without a floor the phase would be -128. The balance is the three extra queens.
   board_from_men(board, "KQQQQRRBBNN/kqrrbbnn");
   material_comp_info(info, board);
   EXPECT_EQ(info->phase, 0);
   EXPECT_EQ(info->opening, 3000);
}

// The cache answers by material key: the same men on other squares meet the
// same record, and a lookup after a miss returns what was computed.
TEST_F(Material, CacheReturnsTheComputedRecord) {

   const char * const fens[] = {
      "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",
      "1N2k3/8/8/5N2/8/8/8/4K3 b - - 0 1",
      "2b1k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1",
      "4k3/8/2b5/8/3P4/8/8/4KB2 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1",
   };

   static board_t board[1];

   // Starting from an empty table makes the first lookup of each material key a miss.
   material_clear(Thread.cache->material);

   // The FENs come in pairs with equal men, so the second of a pair can already hit in the first
   // pass; the second pass asks for all of them again.
   for (int pass = 0; pass < 2; pass++) {
      for (const char * fen : fens) {

         board_from_fen(board, fen);

         material_info_t computed[1], cached[1];
         material_comp_info(computed, board);
         *cached = *material_get_info(Thread.cache->material, board);

         EXPECT_EQ(cached->ending, computed->ending) << fen;
         EXPECT_EQ(cached->flags, computed->flags) << fen;
         EXPECT_EQ(cached->colour_flags[White], computed->colour_flags[White]) << fen;
         EXPECT_EQ(cached->colour_flags[Black], computed->colour_flags[Black]) << fen;
         EXPECT_EQ(cached->phase, computed->phase) << fen;
         EXPECT_EQ(cached->opening, computed->opening) << fen;
         EXPECT_EQ(cached->endgame, computed->endgame) << fen;

         // The low bits of the material key pick the slot, and the key stored there must match,
         // which shows that the record was really kept and not just computed and returned.
         const material_info_t & entry = Thread.cache->material->table[uint32_t(board->material_key) & Thread.cache->material->index_mask];
         EXPECT_EQ(entry.key, board->material_key) << fen;
      }
   }
}

} // namespace
