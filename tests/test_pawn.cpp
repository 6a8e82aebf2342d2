// test_pawn.cpp: the pawn-structure table, its bit tables and quad.

#include <gtest/gtest.h>

#include <cstring>

#include "eval/pawn.h"
#include "eval/weight.h"
#include "movegen/move_legal.h"
#include "position/list.h"
#include "position/move_do.h"
#include "position/bitboard.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/square.h"
#include "tests/support/board_check.h"
#include "tests/support/engine.h"
#include "tests/support/random_play.h"
#include "search/search.h"

namespace {

// Checks pawn_comp_info in two ways: against hand-made positions with known results, and against
// pawn_walk, a plain pawn-by-pawn count, over positions from random games. The bit tables and quad
// get tests of their own, since pawn_walk is built on them and can only serve as a reference if
// they hold. The tests of single positions also read records through pawn_get_info and compare
// them with freshly computed ones. engine_setup runs once before the first test of the fixture, so
// the pawn table in Thread.cache is shared by the tests, and one that needs it empty must clear it
// itself.
struct Pawn : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

TEST_F(Pawn, BitTables) {

   // outside positions 4 .. 11 every sixteen-entry table is empty
   for (int p : { 0, 3, 12, 15 }) {
      // Files and ranks run from 4 to 11, and position p has bit p - 4. The empty entries outside
      // that range let callers index one step past an edge, such as rank + 1 or file - 1, without
      // a test.
      EXPECT_EQ(BitEQ[p], 0);
      EXPECT_EQ(BitLT[p], 0);
      EXPECT_EQ(BitLE[p], 0);
      EXPECT_EQ(BitGT[p], 0);
      EXPECT_EQ(BitGE[p], 0);
      EXPECT_EQ(BitRank1[p], 0);
      EXPECT_EQ(BitRank2[p], 0);
      EXPECT_EQ(BitRank3[p], 0);
   }

   EXPECT_EQ(BitEQ[4], 1);
   EXPECT_EQ(BitEQ[11], 128);
   // Position 7 is bit 3: below it lie bits 0 to 2 (7), above it bits 4 to 7 (240).
   EXPECT_EQ(BitLT[7], 7);
   EXPECT_EQ(BitLE[7], 15);
   EXPECT_EQ(BitGT[7], 240);
   EXPECT_EQ(BitGE[7], 248);
   EXPECT_EQ(BitGT[11], 0);
   // BitRank1, 2 and 3 hold the next one, two or three positions ahead, without the position
   // itself: from 5 these are 6 (4), 6 and 7 (12), and 6 to 8 (28).
   EXPECT_EQ(BitRank1[5], 4);
   EXPECT_EQ(BitRank2[5], 12);
   EXPECT_EQ(BitRank3[5], 28);
   // near the last rank the masks lack the positions past 11
   EXPECT_EQ(BitRank1[11], 0);
   EXPECT_EQ(BitRank2[10], 128);
   EXPECT_EQ(BitRank3[9], 192);

   // An empty mask gives the far end for first and the near end for last, so first > last marks
   // it.
   EXPECT_EQ(BitFirst[0], 11);
   EXPECT_EQ(BitLast[0], 4);
   EXPECT_EQ(bitboard_count(0), 0);
   // 0x28 has bits 3 and 5, that is positions 7 and 9.
   EXPECT_EQ(BitFirst[0x28], 7);
   EXPECT_EQ(BitLast[0x28], 9);
   EXPECT_EQ(bitboard_count(0xFF), 8);
   EXPECT_EQ(BitRev[0x01], 0x80);
   EXPECT_EQ(BitRev[0x06], 0x60);

   for (int mask = 0; mask < 256; mask++) {
      EXPECT_EQ(BitRev[BitRev[mask]], mask);
      EXPECT_EQ(bitboard_count(uint64_t(BitRev[mask])), bitboard_count(uint64_t(mask)));
   }
}

TEST_F(Pawn, Quad) {

   // The share of the way from the first value to the second is 0, 0, 0.1, 0.3, 0.6 and 1 for
   // ranks 2 to 7: on rank 5, 5 + 50 * 0.3 = 20.
   const int low[] = { 5, 5, 10, 20, 35, 55 };
   const int high[] = { 10, 10, 20, 40, 70, 110 };

   for (int rank = Rank2; rank <= Rank7; rank++) {
      EXPECT_EQ(quad(5, 55, rank), low[rank - Rank2]) << rank;
      EXPECT_EQ(quad(10, 110, rank), high[rank - Rank2]) << rank;
   }

   EXPECT_EQ(quad(0, 230, Rank6), 138);
}

// Whether two records agree in every field but key.
bool pawn_info_equal(const pawn_info_t * a, const pawn_info_t * b) {
   // Compared field by field, so a field added to pawn_info_t goes unchecked until it is added
   // here.
   return a->opening == b->opening && a->endgame == b->endgame
       && a->pawn_flags[0] == b->pawn_flags[0] && a->pawn_flags[1] == b->pawn_flags[1]
       && a->passed_files[0] == b->passed_files[0] && a->passed_files[1] == b->passed_files[1]
       && a->front_square[0] == b->front_square[0] && a->front_square[1] == b->front_square[1]
       && memcmp(a->shelter_relief, b->shelter_relief, sizeof(a->shelter_relief)) == 0;
}

struct pawn_case_t {
   const char * name;
   const char * fen;
   // Both scores are White's minus Black's, so a bonus for Black shows as a negative number.
   int opening;
   int endgame;
   int flags[2];
   // One bit per file, not per pawn: 8 is the d-file, 2 the b-file.
   int passed[2];
   // Seen from the pawn's own side: a white pawn on d3 and a black one on d6 both give 103. 0
   // means no such square.
   int front[2];
};

const pawn_case_t PawnCases[] = {
   { "starting position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     0, 0, { 1, 1 }, { 0, 0 }, { 0, 0 } },
   { "lone pawn: isolated on an open file, passed, one file",
     "7k/8/8/8/3P4/8/8/K7 w - - 0 1", -20, -20, { 0, 0 }, { 8, 0 }, { 119, 0 } },
   { "isolated pawns facing each other on a closed file",
     "7k/8/3p4/8/8/3P4/8/K7 w - - 0 1", 0, 0, { 0, 0 }, { 0, 0 }, { 103, 103 } },
   { "only the front pawn of a doubled pair pays",
     "7k/1ppp4/8/8/8/2P5/1PPP4/K7 w - - 0 1", -10, -20, { 1, 1 }, { 0, 0 }, { 0, 0 } },
   { "backward pawn on an open file, isolated pawns",
     "7k/8/2p5/4p3/2P5/3P4/8/K7 w - - 0 1", 14, 30, { 0, 0 }, { 0, 0 }, { 0, 0 } },
   { "candidate on the fifth rank and a passer",
     "7k/8/3p4/2P5/1P1P4/8/8/K7 w - - 0 1", 30, 60, { 0, 0 }, { 2, 0 }, { 0, 0 } },
   { "an enemy pawn beside and ahead spoils the front square",
     "7k/3p4/8/8/4P3/4P3/8/K7 w - - 0 1", -20, -40, { 0, 1 }, { 0, 0 }, { 0, 0 } },
   { "a second-rank pawn catches up with its neighbour on the fourth by the double step",
     "7k/8/8/8/1P6/8/P7/K7 w - - 0 1", 0, 0, { 1, 0 }, { 3, 0 }, { 0, 0 } },
   { "... unless an enemy pawn on the neighbouring file stops it",
     "7k/8/8/1p6/1P6/8/P7/K7 w - - 0 1", -6, 10, { 1, 0 }, { 0, 0 }, { 0, 0 } },
   { "black candidate and black passer",
     "7k/8/8/1p1p4/2p5/3P4/8/K7 b - - 0 1", -30, -60, { 0, 0 }, { 0, 2 }, { 0, 0 } },
};

TEST_F(Pawn, StructureOfEachCase) {

   static board_t board[1];

   for (const pawn_case_t & c : PawnCases) {

      board_from_fen(board, c.fen);

      pawn_info_t info[1];
      // Most expected values are 0, so a field that pawn_comp_info forgot to set would pass
      // unnoticed on a zeroed record.
      memset(info, 0xA5, sizeof(info));
      pawn_comp_info(info, board);

      EXPECT_EQ(info->opening, c.opening) << c.name;
      EXPECT_EQ(info->endgame, c.endgame) << c.name;
      for (int colour = 0; colour < 2; colour++) {
         EXPECT_EQ(info->pawn_flags[colour], c.flags[colour]) << c.name << " colour " << colour;
         EXPECT_EQ(info->passed_files[colour], c.passed[colour]) << c.name << " colour " << colour;
         EXPECT_EQ(info->front_square[colour], c.front[colour]) << c.name << " colour " << colour;
      }

      // the cache gives the same record
      pawn_info_t cached[1];
      *cached = *pawn_get_info(Thread.cache->pawn, board);
      EXPECT_TRUE(pawn_info_equal(cached, info)) << c.name;
   }
}

// A position without pawns has pawn key 0 and meets the zeroed entry at
// index 0, which must equal what would be computed.
TEST_F(Pawn, PawnlessPositionMeetsTheZeroedEntry) {

   static board_t board[1];
   board_from_fen(board, "4k3/8/8/3q4/8/8/8/R3K2R w KQ - 0 1");

   // The test rests on this key; with another one the lookup would not be for the zeroed entry.
   ASSERT_EQ(board->pawn_key, 0u);

   // Earlier tests have used the same table, so it is emptied first.
   pawn_clear(Thread.cache->pawn);
   EXPECT_EQ(Thread.cache->pawn->table[0].key, 0u);

   pawn_info_t computed[1], cached[1];
   memset(computed, 0xA5, sizeof(computed));
   pawn_comp_info(computed, board);
   *cached = *pawn_get_info(Thread.cache->pawn, board);

   pawn_info_t zero;
   memset(&zero, 0, sizeof(zero));

   EXPECT_TRUE(pawn_info_equal(computed, &zero));
   EXPECT_TRUE(pawn_info_equal(cached, &zero));
}

} // namespace

namespace {

// The structure terms as a walk over the pawns finds them, pawn by pawn, on
// the rank and file masks: the reference for pawn_comp_info, which asks the
// same questions of all of a side's pawns at once.
struct walk_t {
   // Indexed by colour and not yet weighted; penalties are negative.
   int opening[2] = { 0, 0 };
   int endgame[2] = { 0, 0 };
   int flags[2] = { 0, 0 };
   int passed[2] = { 0, 0 };
};

// Judges each pawn from its own side's view, up to the SquareNone that ends the list. The sums
// stay apart by colour, so that the caller can subtract before it applies the weight.
walk_t pawn_walk(const board_t * board) {

   walk_t walk;

   for (int me = 0; me < 2; me++) {

      const int * my_bits = board->pawn_file_bits[me];
      const int * op_bits = board->pawn_file_bits[me ^ 1];

      for (const int * ptr = &board->pawn_list[me][0]; *ptr != SquareNone; ptr++) {

         const int file = square_file(*ptr);
         const int rank = square_rank_relative(*ptr, me);

         const int own = my_bits[file];
         // On the a-file and h-file this reads files 3 and 12, which must exist and stay empty.
         const int adjacent = my_bits[file - 1] | my_bits[file + 1];
         // The enemy's bits count ranks from the enemy's side, so they are reversed: a black pawn
         // on its second rank, 0x02, becomes 0x40, White's seventh.
         const int file_all = own | BitRev[op_bits[file]];
         const int enemy_adjacent = BitRev[op_bits[file - 1]] | BitRev[op_bits[file + 1]];

         if (rank == Rank2) walk.flags[me] |= SecondRankPawnFlag;

         const bool isolated = adjacent == 0;
         bool backward = false;

         // With no neighbour level or behind, the pawn is backward unless one step, or the double
         // step below, brings it safely beside a neighbour.
         if (!isolated && (adjacent & BitLE[rank]) == 0) {
            backward = true;
            if ((adjacent & BitRank1[rank]) != 0) {
               if ((file_all & BitRank1[rank]) == 0 && (enemy_adjacent & BitRank2[rank]) == 0) backward = false;
            } else if (rank == Rank2 && (adjacent & BitEQ[Rank4]) != 0) {
               // With pawns on a2 and b4, a3 and a4 must be empty and the b-file free of enemy
               // pawns on ranks 3 to 5; a black pawn on b5 leaves a2 backward.
               if ((file_all & BitRank2[Rank2]) == 0 && (enemy_adjacent & BitRank3[Rank2]) == 0) backward = false;
            }
         }

         // Only ranks ahead count, so an own pawn in front closes the file as an enemy one does.
         const bool open = (file_all & BitGT[rank]) == 0;
         bool candidate = false;

         if (open) {
            if ((enemy_adjacent & BitGT[rank]) == 0) {
               walk.passed[me] |= BitEQ[file];
            } else {
               int helpers = 0, sentries = 0, supporters = 0, attackers = 0;
               for (int side_file = file - 1; side_file <= file + 1; side_file += 2) {
                  const int mine = my_bits[side_file];
                  const int theirs = BitRev[op_bits[side_file]];
                  helpers += bitboard_count(uint64_t(mine & BitLE[rank]));
                  sentries += bitboard_count(uint64_t(theirs & BitGT[rank]));
                  supporters += bitboard_count(uint64_t(mine & BitEQ[rank - 1]));
                  attackers += bitboard_count(uint64_t(theirs & BitEQ[rank + 1]));
               }
               // White pawns b4, c5 and d4 against d6: c5 has 2 helpers to 1 sentry and 2
               // supporters to 1 attacker, so it is a candidate.
               candidate = helpers >= sentries && supporters >= attackers;
            }
         }

         // A pawn pays if an own pawn stands behind it, so the rear one of a pair pays nothing
         // here.
         if ((own & BitLT[rank]) != 0) {
            walk.opening[me] -= 10;
            walk.endgame[me] -= 20;
         }

         if (isolated) {
            walk.opening[me] -= open ? 20 : 10;
            walk.endgame[me] -= 20;
         } else if (backward) {
            walk.opening[me] -= open ? 16 : 8;
            walk.endgame[me] -= 10;
         }

         if (candidate) {
            walk.opening[me] += quad(5, 55, rank);
            walk.endgame[me] += quad(10, 110, rank);
         }
      }
   }

   return walk;
}

} // namespace

// The record's structure terms are the walk's, over positions from random
// play that pass, block, double, isolate and promote pawns of both colours.
TEST_F(Pawn, StructureAsTheWalkFindsIt) {

   const char * const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/pp1p1ppp/2p5/3P4/1P2p3/P7/2P2PPP/4K3 w - - 0 1",
      "4k3/p1p3p1/1p1p1p1p/8/8/1P1P1P1P/P1P3P1/4K3 b - - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
   };

   // The record holds weighted scores, so the walk's sums need the same weight before they can
   // match.
   const int weight = option_get_weight("Pawn Structure");
   // A fixed seed makes a failure repeatable.
   prng_t rng { 20261225 };
   constexpr int Games = QUORVIL_SLOW_BUILD ? 4 : 25;
   static board_t board[1];
   int positions = 0, passers = 0, weak = 0;

   for (const char * fen : fens) {
      for (int game = 0; game < Games; game++) {

         board_from_fen(board, fen);

         for (int ply = 0; ply < 120; ply++) {

            pawn_info_t info[1];
            pawn_comp_info(info, board);
            const walk_t walk = pawn_walk(board);

            // The weight goes on the difference of the sides, not on each side, as rounding could
            // make the two disagree.
            ASSERT_EQ(info->opening, option_weigh16(walk.opening[White] - walk.opening[Black], weight)) << board_fen(board);
            ASSERT_EQ(info->endgame, option_weigh16(walk.endgame[White] - walk.endgame[Black], weight)) << board_fen(board);
            for (int colour = 0; colour < 2; colour++) {
               ASSERT_EQ(info->pawn_flags[colour], walk.flags[colour]) << board_fen(board);
               ASSERT_EQ(info->passed_files[colour], walk.passed[colour]) << board_fen(board);
            }

            positions++;
            passers += (walk.passed[White] | walk.passed[Black]) != 0;
            weak += walk.endgame[White] != 0 && walk.endgame[Black] != 0;

            list_t list[1];
            gen_legal_moves(list, board);
            if (list->size == 0) break;

            // pawn moves are favoured, so that structures change often
            int move = list->move[rng.below(list->size)];
            // Up to three redraws, after which the last move drawn stands, so a position without
            // pawn moves cannot hang the loop. If half the moves are pawn moves, one is played 15
            // times in 16.
            for (int tries = 0; tries < 3 && !piece_is_pawn(board->square[move_from(move)]); tries++) {
               move = list->move[rng.below(list->size)];
            }

            undo_t undo[1];
            move_do(board, move, undo);
         }
      }
   }

   // the sample is of the size asked and holds many passers and weaknesses on both sides
   const int games = int(sizeof(fens) / sizeof(fens[0])) * Games;
   // Guards against a hollow pass: games that ended early or rarely had passers would compare
   // little.
   EXPECT_GT(positions, games * 80);
   EXPECT_GT(passers, positions / 10);
   EXPECT_GT(weak, positions / 10);
}

