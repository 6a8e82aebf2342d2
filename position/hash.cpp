// hash.cpp: the castling-key table and the keys computed from scratch.

#include "position/hash.h"

#include <cassert>

uint64_t Castle64[16];

void hash_init() {
   for (int flags = 0; flags < 16; flags++) Castle64[flags] = hash_castle_key(flags);
}

uint64_t hash_castle_key(int flags) {
   // one slot per right bit, K Q k q
   uint64_t key = 0;
   for (int bit = 0; bit < 4; bit++) {
      if ((flags & (1 << bit)) != 0) key ^= Random64[RandomCastle + bit];
   }
   return key;
}

// The piece keys of every man of one list, up to its SquareNone terminator.
static uint64_t hash_list_key(const board_t * board, const int list[]) {
   uint64_t key = 0;
   for (const int * ptr = list; *ptr != SquareNone; ptr++) key ^= hash_piece_key(board->square[*ptr], *ptr);
   return key;
}

uint64_t hash_key(const board_t * board) {
   assert(board != nullptr);
   // 1.
   uint64_t key = 0;
   // 2. every man
   for (int colour = 0; colour < ColourNb; colour++) {
      key ^= hash_list_key(board, board->piece_list[colour]) ^ hash_list_key(board, board->pawn_list[colour]);
   }
   // 3. castling rights
   key ^= hash_castle_key(board->castle_flags);
   // 4. en passant
   if (board->ep_square != SquareNone) key ^= hash_ep_key(board->ep_square);
   // 5. side to move
   key ^= hash_turn_key(board->turn);
   return key;
}

uint64_t hash_pawn_key(const board_t * board) {
   assert(board != nullptr);
   uint64_t key = 0;
   for (int colour = 0; colour < ColourNb; colour++) key ^= hash_list_key(board, board->pawn_list[colour]);
   return key;
}

uint64_t hash_material_key(const board_t * board) {
   assert(board != nullptr);
   uint64_t key = 0;
   for (int index = 0; index < PieceNb12; index++) {
      for (int n = 0; n < board->kind_count[index]; n++) key ^= hash_material_slot(index, n);
   }
   return key;
}
