// pawn.cpp: the pawn-structure table, its bit tables, the shelter pawns
// give a king, and quad.

#include "eval/pawn.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "eval/cache.h"
#include "eval/weight.h"
#include "frontend/util.h"
#include "position/board.h"
#include "position/piece.h"
#include "position/square.h"

int BitEQ[16];
int BitLT[16];
int BitLE[16];
int BitGT[16];
int BitGE[16];
int BitRank1[16];
int BitRank2[16];
int BitRank3[16];
int BitFirst[256];
int BitLast[256];
int BitCount[256];
int BitRev[256];
int ShelterTerm[256];

int Bonus[16];

// 256 = 100 %.
static int PawnStructureWeight;

// The bit of position p, 0 outside 4 .. 11 (so p + 1 .. p + 3 may run past 11).
static int bit_eq(int p) {
   return (p >= 4 && p <= 11) ? 1 << (p - 4) : 0;
}

void pawn_init_bit() {

   for (int p = 0; p < 16; p++) {

      bool on = p >= 4 && p <= 11;

      BitEQ[p] = bit_eq(p);
      BitLT[p] = on ? BitEQ[p] - 1 : 0;
      BitLE[p] = on ? (BitEQ[p] << 1) - 1 : 0;
      BitGT[p] = on ? BitLE[p] ^ 255 : 0;
      BitGE[p] = on ? BitLT[p] ^ 255 : 0;
      BitRank1[p] = on ? bit_eq(p + 1) : 0;
      BitRank2[p] = on ? bit_eq(p + 1) | bit_eq(p + 2) : 0;
      BitRank3[p] = on ? bit_eq(p + 1) | bit_eq(p + 2) | bit_eq(p + 3) : 0;
   }

   for (int mask = 0; mask < 256; mask++) {

      int first = 11, last = 4, count = 0, rev = 0;

      for (int p = 11; p >= 4; p--) {
         if ((mask & BitEQ[p]) != 0) {
            first = p;
            count++;
            rev |= BitEQ[15 - p];
         }
      }

      for (int p = 4; p <= 11; p++) {
         if ((mask & BitEQ[p]) != 0) last = p;
      }

      BitFirst[mask] = first;
      BitLast[mask] = last;
      BitCount[mask] = count;
      BitRev[mask] = rev;
      ShelterTerm[mask] = 36 - (Rank8 - first) * (Rank8 - first);
   }
}

void pawn_init() {

   PawnStructureWeight = option_get_weight("Pawn Structure");

   for (int r = 0; r < 16; r++) Bonus[r] = 0;
   Bonus[Rank4] = 26;
   Bonus[Rank5] = 77;
   Bonus[Rank6] = 154;
   Bonus[Rank7] = 256;
}

void pawn_alloc(pawn_t * cache) { cache_alloc(cache, PawnEntryCount); }

void pawn_free(pawn_t * cache) { cache_free(cache); }

void pawn_clear(pawn_t * cache) { cache_clear(cache); }

// The shelter penalty of one file: 36 - k * k with k counting from the
// promotion rank down to the first own pawn at or ahead of the king's rank.
static inline int shelter_file(const board_t * board, int file, int colour, int mask) {

   return ShelterTerm[board->pawn_file_bits[colour][file] & mask];
}

int shelter_square(const board_t * board, int square, int colour) {

   assert(board != nullptr);
   assert(colour == White || colour == Black);

   int file = square_file(square);
   int mask = BitGE[square_rank_relative(square, colour)];

   // 1. and 2.
   int penalty = 2 * shelter_file(board, file, colour, mask);
   if (file != FileA) penalty += shelter_file(board, file - 1, colour, mask);
   if (file != FileH) penalty += shelter_file(board, file + 1, colour, mask);

   // 3. even three unmoved pawns leave a little weakness
   if (penalty == 0) penalty = 11;

   return penalty;
}

void pawn_comp_info(pawn_info_t * info, const board_t * board) {

   assert(info != nullptr);
   assert(board != nullptr);

   int opening[2] = { 0, 0 };
   int endgame[2] = { 0, 0 };
   int file_bits[2] = { 0, 0 };
   int flags[2] = { 0, 0 };
   int passed_bits[2] = { 0, 0 };

   // unrolled: with the colour a constant each side's sums stay in registers
#pragma GCC unroll 2
   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;
      const int * my_bits = board->pawn_file_bits[me];
      const int * op_bits = board->pawn_file_bits[opp];

      for (const int * ptr = &board->pawn_list[me][0]; *ptr != SquareNone; ptr++) {

         int sq = *ptr;
         int file = square_file(sq);
         int rank = square_rank_relative(sq, me);

         // the masks, all in me's relative ranks
         int own = my_bits[file];
         int adjacent = my_bits[file - 1] | my_bits[file + 1];
         int file_all = own | BitRev[op_bits[file]];
         int enemy_adjacent = BitRev[op_bits[file - 1]] | BitRev[op_bits[file + 1]];

         // 1. pawn files, second rank
         file_bits[me] |= BitEQ[file];
         if (rank == Rank2) flags[me] |= SecondRankPawnFlag;

         // 2. isolated
         bool isolated = adjacent == 0;

         // 3. backward
         bool backward = false;

         if (!isolated && (adjacent & BitLE[rank]) == 0) {

            backward = true;

            if ((adjacent & BitRank1[rank]) != 0) {
               // 3.1 a neighbour one rank ahead: it can catch up unless stopped
               if ((file_all & BitRank1[rank]) == 0 && (enemy_adjacent & BitRank2[rank]) == 0) {
                  backward = false;
               }
            } else if (rank == Rank2 && (adjacent & BitEQ[Rank4]) != 0) {
               // 3.2 on the second rank with a neighbour on the fourth: the double step catches up
               if ((file_all & BitRank2[Rank2]) == 0 && (enemy_adjacent & BitRank3[Rank2]) == 0) {
                  backward = false;
               }
            }
         }

         // 4. open, passed, candidate
         bool open = (file_all & BitGT[rank]) == 0;
         bool candidate = false;

         if (open) {

            if ((enemy_adjacent & BitGT[rank]) == 0) {

               // 4.1 passed: scored by the evaluation proper
               passed_bits[me] |= BitEQ[file];

            } else {

               // 4.2 candidate
               int helpers = 0, sentries = 0, supporters = 0, attackers = 0;

               for (int side_file = file - 1; side_file <= file + 1; side_file += 2) {
                  int mine = my_bits[side_file];
                  int theirs = BitRev[op_bits[side_file]];
                  helpers += BitCount[mine & BitLE[rank]];
                  sentries += BitCount[theirs & BitGT[rank]];
                  supporters += BitCount[mine & BitEQ[rank - 1]];
                  attackers += BitCount[theirs & BitEQ[rank + 1]];
               }

               candidate = helpers >= sentries && supporters >= attackers;
            }
         }

         // 5. score
         if ((own & BitLT[rank]) != 0) { // doubled
            opening[me] -= 10;
            endgame[me] -= 20;
         }

         if (isolated) {
            opening[me] -= open ? 20 : 10;
            endgame[me] -= 20;
         } else if (backward) {
            opening[me] -= open ? 16 : 8;
            endgame[me] -= 10;
         }

         if (candidate) {
            opening[me] += quad(5, 55, rank);
            endgame[me] += quad(10, 110, rank);
         }
      }
   }

   // 1. the weighted difference
   info->opening = option_weigh16(opening[White] - opening[Black], PawnStructureWeight);
   info->endgame = option_weigh16(endgame[White] - endgame[Black], PawnStructureWeight);

   // 2. the front pawn of a side whose pawns all stand on one file
   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;
      info->front_square[me] = 0;

      if (BitCount[file_bits[me]] == 1) {

         int file = BitFirst[file_bits[me]];
         int mask = board->pawn_file_bits[me][file];
         int enemy_adjacent = BitRev[board->pawn_file_bits[opp][file - 1]] | BitRev[board->pawn_file_bits[opp][file + 1]];

         if ((enemy_adjacent & BitGT[BitFirst[mask]]) == 0) {
            info->front_square[me] = uint8_t(BitLast[mask] * 16 + file);
         }
      }
   }

   // 3. flags and passed files
   for (int me = 0; me < 2; me++) {
      info->pawn_flags[me] = uint8_t(flags[me]);
      info->passed_files[me] = uint8_t(passed_bits[me]);
   }

   // 4. the shelter of a king on each first-rank square: it depends on the
   // pawns alone
   for (int me = 0; me < 2; me++) {
      for (int file = FileA; file <= FileH; file++) {
         int penalty = shelter_square(board, square_make(file, Rank1 ^ RankMask[me]), me);
         info->shelter_relief[me][file - FileA] = uint8_t(ShelterBare[file] - penalty);
      }
   }
}
