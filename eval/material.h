// material.h: the material table: balance, game phase, ending class and
// per-colour draw and king-safety flags for each material configuration,
// cached under the board's material key.

#ifndef QUORVIL_EVAL_MATERIAL_H
#define QUORVIL_EVAL_MATERIAL_H

#include <cassert>
#include <cstdint>

#include "position/board.h"

// Ending classes: the exact men (besides the kings) of White and Black.
constexpr int EndingNone = 0;
constexpr int EndingKK = 1;
constexpr int EndingKBK = 2;
constexpr int EndingKKB = 3;
constexpr int EndingKNK = 4;
constexpr int EndingKKN = 5;
constexpr int EndingKPK = 6;
constexpr int EndingKKP = 7;
constexpr int EndingKQKQ = 8;
constexpr int EndingKQKP = 9;
constexpr int EndingKPKQ = 10;
constexpr int EndingKRKR = 11;
constexpr int EndingKRKP = 12;
constexpr int EndingKPKR = 13;
constexpr int EndingKBKB = 14;
constexpr int EndingKBKP = 15;
constexpr int EndingKPKB = 16;
constexpr int EndingKBPK = 17;
constexpr int EndingKKBP = 18;
constexpr int EndingKNKN = 19;
constexpr int EndingKNKP = 20;
constexpr int EndingKPKN = 21;
constexpr int EndingKNPK = 22;
constexpr int EndingKKNP = 23;
constexpr int EndingKRPKR = 24;
constexpr int EndingKRKRP = 25;
constexpr int EndingKBPKB = 26;
constexpr int EndingKBKBP = 27;

// Position flags (material_info_t.flags).
constexpr int EndingRecogFlag = 1; // recog_draw can settle this ending
constexpr int OppositeBishopsFlag = 2; // one bishop each, no other pieces, close pawn counts

// Per-colour flags (material_info_t.colour_flags).
constexpr int CannotWinFlag = 1;
constexpr int BishopPawnsFlag = 2;
constexpr int BlockadeFlag = 4;
constexpr int KnightPawnFlag = 8;
constexpr int KingDangerFlag = 16;

// The number of entries of the material cache.
constexpr uint32_t MaterialEntryCount = 256;

// One cached material record; every field but key is a pure function of the men counts.
struct material_info_t {
   uint64_t key; // the whole material key, 0 in an empty entry (never half of it: see pawn_info_t)
   uint8_t ending; // ending class
   uint8_t flags; // EndingRecogFlag, OppositeBishopsFlag
   uint8_t colour_flags[2]; // White, Black: CannotWinFlag ... KingDangerFlag
   int16_t phase; // 0 (all pieces on) .. 256 (kings and pawns only)
   int16_t opening; // material score, centipawns, White's point of view
   int16_t endgame; // always equal to opening
};

// The material cache: a part of each searching thread's own record.
struct material_t {
   material_info_t * table; // owned entry array, null before material_alloc
   uint32_t entry_count;
   uint32_t index_mask; // entry_count - 1
};

// Reads the "Material" weight (shared by every thread's cache).
void material_init();
// Allocates and clears the entries of a cache without storage.
void material_alloc(material_t * cache);
// Empties every cache entry (all keys 0).
void material_clear(material_t * cache);
// Releases a cache's entries, leaving it without storage.
void material_free(material_t * cache);
// Computes every field but key from the board's men counts.
void material_comp_info(material_info_t * info, const board_t * board);
// The ending class of the board's men, as material_comp_info records it: a
// reader of the record checks it before placing the men it names.
int material_board_ending(const board_t * board);

// The material record of the board, from the cache or computed and stored on
// a miss (inline: every evaluation asks, and most find their entry). The
// record is read in place, valid until the cache's next look-up: the same
// fields a copy would hold, without copying them at every evaluation.
inline const material_info_t * material_get_info(material_t * cache, const board_t * board) {

   assert(board != nullptr);
   assert(cache != nullptr && cache->table != nullptr);

   uint64_t key = board->material_key;
   material_info_t * entry = &cache->table[uint32_t(key) & cache->index_mask];

   // 1. hit
   if (entry->key == key) return entry;

   // 2. miss: compute and always replace
   material_comp_info(entry, board);
   entry->key = key;

   return entry;
}

#endif // !defined QUORVIL_EVAL_MATERIAL_H
