// pawn.h: the pawn-structure table (doubled, isolated, backward and
// candidate pawns, passed files, one-file facts) cached under the pawn key,
// the file and rank bit tables, the shelter pawns give a king, and the rank
// interpolation quad.

#ifndef QUORVIL_EVAL_PAWN_H
#define QUORVIL_EVAL_PAWN_H

#include <cassert>
#include <cstdint>

#include "position/board.h"

// Bit tables over 8-bit rank or file masks, position p (4..11) owning bit p - 4.
extern int BitEQ[16]; // the bit of p
extern int BitLT[16]; // bits below p
extern int BitLE[16]; // bits at or below p
extern int BitGT[16]; // bits above p
extern int BitGE[16]; // bits at or above p
extern int BitRank1[16]; // the bit of p + 1
extern int BitRank2[16]; // bits of p + 1 .. p + 2
extern int BitRank3[16]; // bits of p + 1 .. p + 3
extern int BitFirst[256]; // lowest set position, 11 for the empty mask
extern int BitLast[256]; // highest set position, 4 for the empty mask
extern int BitRev[256]; // the mask mirrored (position p <-> 15 - p)
// The shelter a file gives a king: 36 - k * k, k counting from the promotion
// rank down to the lowest pawn of the mask (0 for the empty mask).
extern int ShelterTerm[256];

// Rank weights of quad by relative rank (256 = seventh rank).
extern int Bonus[16];

// Pawn flags (pawn_info_t.pawn_flags).
constexpr int SecondRankPawnFlag = 1;

// The number of entries of the pawn cache.
constexpr uint32_t PawnEntryCount = 16384;

// One cached pawn-structure record; every field but key is a pure function of the pawns.
struct pawn_info_t {
   uint64_t key; // the whole pawn key, 0 in an empty entry: two structures met in one
                 // game may share the index and half the key bits, never all 64
   int16_t opening; // structure score, White's point of view, weighted
   int16_t endgame;
   uint8_t pawn_flags[2]; // White, Black: SecondRankPawnFlag
   uint8_t passed_files[2]; // file masks of the passed pawns
   uint8_t front_square[2]; // relative rank * 16 + file of a one-file front pawn, or 0
   // per colour and file (from a), how far the colour's pawns lower the
   // shelter penalty of a king on its first rank below that of no pawns at all:
   // 0 without pawns, so the zeroed entry a pawnless position meets reads right
   uint8_t shelter_relief[2][8];
};

// Per file code, the shelter penalty of a king on its first rank without
// pawns: every file term 36, the king's own file twice.
inline constexpr int ShelterBare[16] = { 0, 0, 0, 0, 108, 144, 144, 144, 144, 144, 144, 108, 0, 0, 0, 0 };

// The shelter penalty of a king of the colour on its first rank at the file, from the record.
inline int pawn_shelter(const pawn_info_t * info, int colour, int file) {
   return ShelterBare[file] - info->shelter_relief[colour][file - FileA];
}

// The shelter penalty of a king of the colour standing on the square: its
// own pawns on the king's file and the two beside it, at or ahead of its rank.
int shelter_square(const board_t * board, int square, int colour);

// The pawn-structure cache: a part of each searching thread's own record.
struct pawn_t {
   pawn_info_t * table; // owned entry array, null before pawn_alloc
   uint32_t entry_count;
   uint32_t index_mask; // entry_count - 1
};

// Fills the bit tables; run once at program start.
void pawn_init_bit();
// Reads the "Pawn Structure" weight and sets Bonus (shared by every thread's cache).
void pawn_init();
// Allocates and clears the entries of a cache without storage.
void pawn_alloc(pawn_t * cache);
// Empties every cache entry (all keys 0).
void pawn_clear(pawn_t * cache);
// Releases a cache's entries, leaving it without storage.
void pawn_free(pawn_t * cache);
// Computes every field but key from the board's pawns.
void pawn_comp_info(pawn_info_t * info, const board_t * board);

// The pawn record of the board, from the cache or computed and stored on a
// miss (inline: every evaluation asks, and most find their entry). The
// record is read in place, valid until the cache's next look-up: the same
// fields a copy would hold, without copying them at every evaluation.
inline const pawn_info_t * pawn_get_info(pawn_t * cache, const board_t * board) {

   assert(board != nullptr);
   assert(cache != nullptr && cache->table != nullptr);

   uint64_t key = board->pawn_key;
   pawn_info_t * entry = &cache->table[uint32_t(key) & cache->index_mask];

   // hit
   if (entry->key == key) return entry;

   // miss: compute and always replace
   pawn_comp_info(entry, board);
   entry->key = key;

   return entry;
}

// y_min up to the third relative rank rising to y_max on the seventh, by Bonus[x].
inline int quad(int y_min, int y_max, int x) {
   return y_min + ((y_max - y_min) * Bonus[x] + 128) / 256;
}

#endif // !defined QUORVIL_EVAL_PAWN_H
