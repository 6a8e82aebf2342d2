// bitboard.h: sets of squares as 64-bit words over the 64-index (a1 = bit 0,
// h8 = bit 63), their population count, and the attack sets of knights, kings
// and sliders from tables, so mobility and captures need no walk over the mailbox.

#ifndef QUORVIL_POSITION_BITBOARD_H
#define QUORVIL_POSITION_BITBOARD_H

#include <cstdint>

#include "position/square.h"

// One slider's table slot: the squares whose occupancy matters and the
// multiplier that maps each occupancy of them to its own attack set.
struct magic_t {
   uint64_t mask; // the lines from the square, board edges and the square excluded
   uint64_t magic; // multiplier; the top bits of (occupancy & mask) * magic index attacks
   const uint64_t * attacks; // this square's part of the attack table
   int shift; // 64 - bits in mask
};

// Knight targets of each 64-index. Filled by bitboard_init.
extern uint64_t KnightAttack64[64];
// King targets of each 64-index. Filled by bitboard_init.
extern uint64_t KingAttack64[64];
// Per 64-index, the squares of each ray in QueenInc order (SW, S, SE, W, E,
// NW, N, NE) up to the board edge, the square itself excluded. Filled by bitboard_init.
extern uint64_t Ray64[64][8];
// Per 64-index, the squares of its diagonals (bishop) and of its rank and
// file (rook) on an empty board, the square itself excluded. Filled by bitboard_init.
extern uint64_t BishopLine64[64];
extern uint64_t RookLine64[64];
// Slots of the bishop and rook tables by 64-index. Filled by bitboard_init.
extern magic_t BishopMagic[64];
extern magic_t RookMagic[64];

// Files a and h, ranks 1 and 8, and each colour's seventh rank (White's
// rank 7, Black's rank 2), as 64-index sets.
constexpr uint64_t FileA64 = 0x0101010101010101ULL;
constexpr uint64_t FileH64 = 0x8080808080808080ULL;
constexpr uint64_t Rank1_64 = 0x00000000000000FFULL;
constexpr uint64_t Rank8_64 = 0xFF00000000000000ULL;
inline constexpr uint64_t SeventhRank64[2] = { 0x00FF000000000000ULL, 0x000000000000FF00ULL };

// The bit of a 64-index.
inline uint64_t bitboard_of(int index) { return uint64_t(1) << index; }

// The lowest 64-index of a non-empty set.
inline int bitboard_first(uint64_t set) { return __builtin_ctzll(set); }

// The bit of a playable square code of the mailbox, for constant sets.
constexpr uint64_t bitboard_square(int square) { return uint64_t(1) << (((square >> 4) - 4) * 8 + (square & 15) - 4); }

// The number of squares in the set: the one count of the engine, the same
// whichever instruction computes it.
inline int bitboard_count(uint64_t set) {
#if defined(__POPCNT__)
   return __builtin_popcountll(set);
#else
   // the plain x86-64 build may not assume the popcnt instruction: sum bits in
   // pairs, nibbles, bytes (g++ turns this sum into popcnt inside a routine
   // compiled for it, as eval_comp_popcnt is, and a library call is slower)
   set = set - ((set >> 1) & 0x5555555555555555ULL);
   set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
   set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
   return int((set * 0x0101010101010101ULL) >> 56);
#endif
}

// The squares a bishop on the 64-index reaches over the occupied set, first man on each line included.
inline uint64_t bitboard_bishop(int index, uint64_t occupied) {
   const magic_t * m = &BishopMagic[index];
   return m->attacks[((occupied & m->mask) * m->magic) >> m->shift];
}

// The squares a rook on the 64-index reaches over the occupied set, first man on each line included.
inline uint64_t bitboard_rook(int index, uint64_t occupied) {
   const magic_t * m = &RookMagic[index];
   return m->attacks[((occupied & m->mask) * m->magic) >> m->shift];
}

// The squares a bishop (diagonal) or rook reaches from the 64-index over the
// occupied set, walked line by line: what the tables are filled from.
uint64_t bitboard_walk(int index, uint64_t occupied, bool diagonal);

// Fills the knight, king, ray and slider tables; run once at start-up (later calls do nothing).
void bitboard_init();

#endif // !defined QUORVIL_POSITION_BITBOARD_H
