// bitboard.cpp: the knight and slider attack tables.

#include "position/bitboard.h"

#include <cassert>

uint64_t KnightAttack64[64];
uint64_t KingAttack64[64];
uint64_t Ray64[64][8];
uint64_t BishopLine64[64];
uint64_t RookLine64[64];
magic_t BishopMagic[64];
magic_t RookMagic[64];

// Multipliers found once by a seeded random search for sparse words that
// send no two occupancies with different attack sets to one slot; any such
// word gives the same attack sets, and debug builds check each slot as it fills.
static constexpr uint64_t BishopMultiplier[64] = {
   0x2004101002008019ULL,   0x0820311222204020ULL,   0x0004A40400401000ULL,   0x15C4105202040000ULL,
   0x2024042008020400ULL,   0x5500822021400200ULL,   0x0140420210401420ULL,   0xC800404424200200ULL,
   0x0080410818010046ULL,   0x04008409080F1306ULL,   0x5013883204042102ULL,   0x0002442404908030ULL,
   0x084402121003C000ULL,   0x0083020803580022ULL,   0x0010020104E00410ULL,   0x0101044072101000ULL,
   0x8804004004480202ULL,   0x0029082081040080ULL,   0x0108000410340010ULL,   0x5004000812102009ULL,
   0x08090104904001C0ULL,   0x1051000200420280ULL,   0x0044001080847100ULL,   0x0281120080480222ULL,
   0x0810044010C51000ULL,   0x108108A010120800ULL,   0x3041010030880200ULL,   0x0001040000440080ULL,
   0x0820840080802000ULL,   0x026404200C100400ULL,   0x0062161000880124ULL,   0x600200431C804802ULL,
   0x8028420900408802ULL,   0xA010882811041064ULL,   0x0049231000010400ULL,   0x0100020080480080ULL,
   0x00400080200A0020ULL,   0x8020288100102400ULL,   0x0010290040220A10ULL,   0x010214002D004200ULL,
   0x0122100208302040ULL,   0x5206480208801000ULL,   0x0120A0515000280AULL,   0x400C044010401200ULL,
   0x0910480100480400ULL,   0x0802085000200100ULL,   0x102404E800440200ULL,   0x21908A004C404501ULL,
   0x844A012120121202ULL,   0x8422050C02020001ULL,   0x0000104200900100ULL,   0x0040000A84241880ULL,
   0x0414051002021400ULL,   0x100404A004211082ULL,   0x08129011010C0000ULL,   0x0020040102042440ULL,
   0x0001040082480204ULL,   0x8082008201412011ULL,   0x0040010484008822ULL,   0x0201408400228804ULL,
   0x7402020041050104ULL,   0x1020000850108C82ULL,   0x0040212004408090ULL,   0x8008020842040210ULL,
};

static constexpr uint64_t RookMultiplier[64] = {
   0x408000400A201280ULL,   0x0040001000200040ULL,   0x3200082014804200ULL,   0x0480048050000800ULL,
   0x1200082104100200ULL,   0x2100040008010002ULL,   0x4080810002000080ULL,   0x2080008002225700ULL,
   0x0020802080004000ULL,   0x0084400050002003ULL,   0x2104802000100480ULL,   0x6008800800801000ULL,
   0x0400800400080080ULL,   0x8402000200040810ULL,   0x0014004110020428ULL,   0x410200164A820401ULL,
   0x008000C00040A004ULL,   0x2200424010002006ULL,   0x2000848020051002ULL,   0x1081010010000C20ULL,
   0x0480808004000800ULL,   0x0401010008020400ULL,   0x8A01040048011042ULL,   0x1103020004448409ULL,
   0x4400802080004008ULL,   0x0080400480200080ULL,   0x0090040020002800ULL,   0x0008000880100680ULL,
   0x0808010100100804ULL,   0x400A020080800400ULL,   0x9008100400010802ULL,   0x2010540E00025081ULL,
   0x0004400082800020ULL,   0x0940100801200022ULL,   0x8420001101004020ULL,   0x0014100080800800ULL,
   0x0410800400800803ULL,   0x000A800400800200ULL,   0x0820010284004810ULL,   0x00C0204082000104ULL,
   0x0208400A28818002ULL,   0x020150082000C000ULL,   0x0002008040120028ULL,   0x0030008008008010ULL,
   0x0008000400088080ULL,   0x04C1000400090002ULL,   0x0000880210040001ULL,   0xE400010060820004ULL,
   0x00A0208000400080ULL,   0x0500802000400480ULL,   0x0000600030008180ULL,   0x8400210008100100ULL,
   0x2000050010080100ULL,   0x0C2E000408100200ULL,   0x4201000402000100ULL,   0x000823008C441200ULL,
   0x418000104C208101ULL,   0x0440001900802041ULL,   0x100060704A028042ULL,   0x8201980500611001ULL,
   0x0107000800041003ULL,   0x0001000400129831ULL,   0x50020021040800C2ULL,   0x0009008400210042ULL,
};

// Slots of all squares: the sum over squares of 2 to the bits of each mask.
constexpr int BishopTableSize = 5248;
constexpr int RookTableSize = 102400;

static uint64_t BishopTable[BishopTableSize];
static uint64_t RookTable[RookTableSize];

// File and rank steps of the four diagonals and the four lines; steps 0
// and 3 go both ways along one line through the square, 1 and 2 along the other.
static constexpr int BishopStep[4][2] = { { -1, -1 }, { +1, -1 }, { -1, +1 }, { +1, +1 } };
static constexpr int RookStep[4][2] = { { 0, -1 }, { -1, 0 }, { +1, 0 }, { 0, +1 } };

// Whether file and rank lie on the board.
static bool bitboard_on(int file, int rank) {
   return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// The squares reached from the 64-index by one step direction over the occupied set.
static uint64_t bitboard_ray(int index, uint64_t occupied, const int step[2]) {

   uint64_t set = 0;
   int file = (index & 7) + step[0];
   int rank = (index >> 3) + step[1];

   while (bitboard_on(file, rank)) {
      uint64_t bit = bitboard_of(rank * 8 + file);
      set |= bit;
      if ((occupied & bit) != 0) break;
      file += step[0];
      rank += step[1];
   }

   return set;
}

uint64_t bitboard_walk(int index, uint64_t occupied, bool diagonal) {

   const int (*step)[2] = diagonal ? BishopStep : RookStep;
   uint64_t set = 0;

   for (int d = 0; d < 4; d++) set |= bitboard_ray(index, occupied, step[d]);

   return set;
}

// Fills the slots of one slider kind, square after square in one table.
static void bitboard_init_slider(magic_t magic[], uint64_t table[], int table_size, const uint64_t multiplier[], bool diagonal) {

   (void) table_size;
   const int (*step)[2] = diagonal ? BishopStep : RookStep;
   int offset = 0;

   for (int index = 0; index < 64; index++) {

      magic_t * m = &magic[index];

      // 1. the edge squares never change a line's reach: leave them out of the masks
      uint64_t edges = ((Rank1_64 | Rank8_64) & ~(Rank1_64 << (index & ~7)))
                     | ((FileA64 | FileH64) & ~(FileA64 << (index & 7)));
      uint64_t line_mask[2];
      for (int line = 0; line < 2; line++) {
         line_mask[line] = (bitboard_ray(index, 0, step[line]) | bitboard_ray(index, 0, step[3 - line])) & ~edges;
      }

      m->mask = line_mask[0] | line_mask[1];
      m->magic = multiplier[index];
      m->shift = 64 - bitboard_count(m->mask);
      m->attacks = &table[offset];

      int size = 1 << (64 - m->shift);
      assert(offset + size <= table_size);
      for (int i = 0; i < size; i++) table[offset + i] = 0;

      // 2. the second line's occupancies (six squares at most) and their reach
      uint64_t other[64], other_set[64];
      int other_count = 0;
      uint64_t occupied = 0;
      do {
         other[other_count] = occupied;
         other_set[other_count] = bitboard_ray(index, occupied, step[1]) | bitboard_ray(index, occupied, step[2]);
         other_count++;
         occupied = (occupied - line_mask[1]) & line_mask[1];
      } while (occupied != 0);

      // 3. every occupancy of the mask joins one of each line (carry-rippler
      // enumeration), and its attack set joins their reaches
      occupied = 0;
      do {
         uint64_t first_set = bitboard_ray(index, occupied, step[0]) | bitboard_ray(index, occupied, step[3]);
         for (int i = 0; i < other_count; i++) {
            uint64_t set = first_set | other_set[i];
            uint64_t * slot = &table[offset + int(((occupied | other[i]) * m->magic) >> m->shift)];
            assert(*slot == 0 || *slot == set);
            *slot = set;
         }
         occupied = (occupied - line_mask[0]) & line_mask[0];
      } while (occupied != 0);

      offset += size;
   }

   assert(offset == table_size);
}

void bitboard_init() {

   static bool done = false;
   if (done) return;
   done = true;

   // 1. knights
   static constexpr int KnightStep[8][2] = { { -1, -2 }, { +1, -2 }, { -2, -1 }, { +2, -1 }, { -2, +1 }, { +2, +1 }, { -1, +2 }, { +1, +2 } };

   for (int index = 0; index < 64; index++) {
      uint64_t set = 0;
      for (int d = 0; d < 8; d++) {
         int file = (index & 7) + KnightStep[d][0];
         int rank = (index >> 3) + KnightStep[d][1];
         if (bitboard_on(file, rank)) set |= bitboard_of(rank * 8 + file);
      }
      KnightAttack64[index] = set;
   }

   // 2. kings and the rays, both in QueenInc order of file and rank steps
   static constexpr int QueenStep[8][2] = { { -1, -1 }, { 0, -1 }, { +1, -1 }, { -1, 0 }, { +1, 0 }, { -1, +1 }, { 0, +1 }, { +1, +1 } };

   for (int index = 0; index < 64; index++) {
      uint64_t set = 0;
      for (int d = 0; d < 8; d++) {
         int file = (index & 7) + QueenStep[d][0];
         int rank = (index >> 3) + QueenStep[d][1];
         if (bitboard_on(file, rank)) set |= bitboard_of(rank * 8 + file);
         Ray64[index][d] = bitboard_ray(index, 0, QueenStep[d]);
      }
      KingAttack64[index] = set;
      BishopLine64[index] = Ray64[index][0] | Ray64[index][2] | Ray64[index][5] | Ray64[index][7];
      RookLine64[index] = Ray64[index][1] | Ray64[index][3] | Ray64[index][4] | Ray64[index][6];
   }

   // 3. sliders
   bitboard_init_slider(BishopMagic, BishopTable, BishopTableSize, BishopMultiplier, true);
   bitboard_init_slider(RookMagic, RookTable, RookTableSize, RookMultiplier, false);
}
