// pawn.cpp: the pawn-structure table, its bit tables, the shelter pawns
// give a king, and quad.

#include "eval/pawn.h"

#include <cassert>
#include <cstdint>

#include "eval/cache.h"
#include "eval/weight.h"
#include "position/bitboard.h"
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

      int first = 11, last = 4, rev = 0;

      for (int p = 11; p >= 4; p--) {
         if ((mask & BitEQ[p]) != 0) {
            first = p;
            rev |= BitEQ[15 - p];
         }
      }

      for (int p = 4; p <= 11; p++) {
         if ((mask & BitEQ[p]) != 0) last = p;
      }

      BitFirst[mask] = first;
      BitLast[mask] = last;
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

// The second rank of a side turned to play up the board, as a 64-index set.
constexpr uint64_t SecondRank64 = 0x000000000000FF00ULL;

// The pawn set of a colour turned so that the colour plays up the board: as
// it is for White, mirrored rank for rank for Black (files stay).
static inline uint64_t pawn_relative(uint64_t set, int colour) {
   return colour == White ? set : __builtin_bswap64(set);
}

// The set and every square above (up) or below (down) one of its squares on its file.
static inline uint64_t pawn_fill_up(uint64_t set) {
   set |= set << 8;
   set |= set << 16;
   return set | (set << 32);
}

static inline uint64_t pawn_fill_down(uint64_t set) {
   set |= set >> 8;
   set |= set >> 16;
   return set | (set >> 32);
}

// Every square of the files the set touches.
static inline uint64_t pawn_files(uint64_t set) {
   return pawn_fill_up(pawn_fill_down(set));
}

// The squares beside the set's squares on the adjacent files.
static inline uint64_t pawn_beside(uint64_t set) {
   return ((set & ~FileA64) >> 1) | ((set & ~FileH64) << 1);
}

// What one side's pawns give: its score and the facts the record keeps.
struct pawn_side_t {
   int opening;
   int endgame;
   int file_bits; // files holding one of its pawns
   int flags; // SecondRankPawnFlag
   int passed_bits; // files of its passed pawns
};

// Each rule below is the one a walk over the pawns applies pawn by pawn,
// asked of all of a side's pawns at once: on the 64-index sets, turned so
// that the side's pawns go up the board (a vertical mirror for Black), a
// rank or file mask of the walk is a shift and a fill.

// The backward pawns among mine: not isolated, no own neighbour at or behind
// its rank, and none of the two ways below to catch up.
static inline uint64_t pawn_backward(uint64_t mine, uint64_t theirs, uint64_t isolated) {

   const uint64_t all = mine | theirs;
   const uint64_t my_beside = pawn_beside(mine);
   const uint64_t their_beside = pawn_beside(theirs);
   uint64_t backward = mine & ~isolated & ~pawn_fill_up(my_beside);

   // 1. a neighbour one rank ahead lets it catch up: the square ahead free
   // and no enemy pawn beside the next two squares ahead
   const uint64_t ahead_neighbour = backward & (my_beside >> 8);
   backward &= ~(ahead_neighbour & ~(all >> 8) & ~(their_beside >> 8) & ~(their_beside >> 16));

   // 2. or, on the second rank without that neighbour, one on the fourth
   // rank and the double step free and unguarded
   const uint64_t second = backward & ~ahead_neighbour & SecondRank64 & (my_beside >> 16);
   backward &= ~(second & ~(all >> 8) & ~(all >> 16) & ~(their_beside >> 8) & ~(their_beside >> 16) & ~(their_beside >> 24));

   return backward;
}

// The squares of the files beside a file (0 for a), as a 64-index set.
static constexpr uint64_t pawn_adjacent_files(int file) {
   return (file > 0 ? FileA64 << (file - 1) : 0) | (file < 7 ? FileA64 << (file + 1) : 0);
}

static constexpr uint64_t AdjacentFiles64[8] = {
   pawn_adjacent_files(0), pawn_adjacent_files(1), pawn_adjacent_files(2), pawn_adjacent_files(3),
   pawn_adjacent_files(4), pawn_adjacent_files(5), pawn_adjacent_files(6), pawn_adjacent_files(7),
};

// The bonus of the candidates among the open pawns that are not passed
// (set), pawn by pawn: on the files beside it, at least as many own pawns at
// or behind its rank (helpers) as enemy pawns ahead of it (sentries), and as
// many own pawns just behind (supporters) as enemy pawns just ahead
// (attackers). Counted on the turned sets, both files at once.
static inline void pawn_candidates(uint64_t mine, uint64_t theirs, uint64_t set, pawn_side_t * side) {

   for (; set != 0; set &= set - 1) {

      const int index = bitboard_first(set);
      const int rank_shift = index & 56; // 8 * the rank counted from 0; a candidate is on ranks 2 to 7
      const uint64_t my_beside = mine & AdjacentFiles64[index & 7];
      const uint64_t their_beside = theirs & AdjacentFiles64[index & 7];
      const uint64_t at_or_behind = ~uint64_t(0) >> (56 - rank_shift);

      const int helpers = bitboard_count(my_beside & at_or_behind);
      const int sentries = bitboard_count(their_beside & ~at_or_behind);
      const int supporters = bitboard_count(my_beside & (Rank1_64 << (rank_shift - 8)));
      const int attackers = bitboard_count(their_beside & (Rank1_64 << (rank_shift + 8)));

      if (helpers >= sentries && supporters >= attackers) {
         const int rank = Rank1 + (index >> 3);
         side->opening += quad(5, 55, rank);
         side->endgame += quad(10, 110, rank);
      }
   }
}

// One side's pawn structure: its files, the second-rank flag, the passed
// files and the score of doubled, isolated, backward and candidate pawns.
static inline pawn_side_t pawn_side(const board_t * board, int me) {

   pawn_side_t side = { 0, 0, 0, 0, 0 };
   const int opp = me ^ 1;

   const uint64_t mine = pawn_relative(board->kind_bits[WhitePawn12 + me], me);
   const uint64_t theirs = pawn_relative(board->kind_bits[WhitePawn12 + opp], me);
   const uint64_t all = mine | theirs;

   // 1. pawn files, second rank
   side.file_bits = int(pawn_files(mine) & 0xFF);
   if ((mine & SecondRank64) != 0) side.flags |= SecondRankPawnFlag;

   // 2. isolated: no own pawn on either adjacent file
   const uint64_t isolated = mine & ~pawn_beside(pawn_files(mine));

   // 3. backward
   const uint64_t backward = pawn_backward(mine, theirs, isolated);

   // 4. open (no pawn ahead on its file), passed (nor an enemy pawn ahead beside it)
   const uint64_t open = mine & ~pawn_fill_down(all >> 8);
   const uint64_t passed = open & ~pawn_fill_down(pawn_beside(theirs) >> 8);
   side.passed_bits = int(pawn_files(passed) & 0xFF);

   // 5. score
   const int doubled = bitboard_count(mine & pawn_fill_up(mine << 8));
   side.opening -= 10 * doubled;
   side.endgame -= 20 * doubled;

   const int isolated_open = bitboard_count(isolated & open);
   const int isolated_closed = bitboard_count(isolated & ~open);
   side.opening -= 20 * isolated_open + 10 * isolated_closed;
   side.endgame -= 20 * (isolated_open + isolated_closed);

   const int backward_open = bitboard_count(backward & open);
   const int backward_closed = bitboard_count(backward & ~open);
   side.opening -= 16 * backward_open + 8 * backward_closed;
   side.endgame -= 10 * (backward_open + backward_closed);

   // 6. candidates, the open pawns that are not passed
   pawn_candidates(mine, theirs, open & ~passed, &side);

   return side;
}

// The front pawn of a side whose pawns all stand on one file (file_bits its
// files), as relative rank * 16 + file, when no enemy pawn beside that file
// stands ahead of its rearmost pawn; else 0.
static inline uint8_t pawn_front_square(const board_t * board, int me, int file_bits) {

   if (bitboard_count(uint64_t(file_bits)) != 1) return 0;

   const int opp = me ^ 1;
   const int file = BitFirst[file_bits];
   const int mask = board->pawn_file_bits[me][file];
   const int enemy_adjacent = BitRev[board->pawn_file_bits[opp][file - 1]] | BitRev[board->pawn_file_bits[opp][file + 1]];

   if ((enemy_adjacent & BitGT[BitFirst[mask]]) != 0) return 0;

   return uint8_t(BitLast[mask] * 16 + file);
}

// The shelter of a king of the side on each first-rank square: it depends on
// the pawns alone. Each file's term is found once and shared by the three
// squares that count it, the sums shelter_square forms for each square.
static inline void pawn_shelter_relief(pawn_info_t * info, const board_t * board, int me) {

   const int mask = BitGE[Rank1];
   int term[16] = {};
   for (int file = FileA; file <= FileH; file++) term[file] = shelter_file(board, file, me, mask);

   for (int file = FileA; file <= FileH; file++) {
      int penalty = 2 * term[file];
      if (file != FileA) penalty += term[file - 1];
      if (file != FileH) penalty += term[file + 1];
      if (penalty == 0) penalty = 11;
      assert(penalty == shelter_square(board, square_make(file, Rank1 ^ RankMask[me]), me));
      info->shelter_relief[me][file - FileA] = uint8_t(ShelterBare[file] - penalty);
   }
}

void pawn_comp_info(pawn_info_t * info, const board_t * board) {

   assert(info != nullptr);
   assert(board != nullptr);

   pawn_side_t side[2];

   // unrolled: with the colour a constant each side's sums stay in registers
#pragma GCC unroll 2
   for (int me = 0; me < 2; me++) side[me] = pawn_side(board, me);

   // 1. the weighted difference
   info->opening = option_weigh16(side[White].opening - side[Black].opening, PawnStructureWeight);
   info->endgame = option_weigh16(side[White].endgame - side[Black].endgame, PawnStructureWeight);

   for (int me = 0; me < 2; me++) {

      // 2. the front pawn of a side whose pawns all stand on one file
      info->front_square[me] = pawn_front_square(board, me, side[me].file_bits);

      // 3. flags and passed files
      info->pawn_flags[me] = uint8_t(side[me].flags);
      info->passed_files[me] = uint8_t(side[me].passed_bits);

      // 4. the shelter of a king on each first-rank square
      pawn_shelter_relief(info, board, me);
   }
}
