// hash.h: the three keys of a position (position, pawn and material), as
// XORs of Random64 slots, and the castling-key table used by move making.

#ifndef QUORVIL_POSITION_HASH_H
#define QUORVIL_POSITION_HASH_H

#include <cstdint>

#include "position/board.h"
#include "position/piece.h"
#include "position/random.h"
#include "position/square.h"

// Castling key of each set of rights. Filled by hash_init.
extern uint64_t Castle64[16];

// Fills Castle64; run once at start-up.
void hash_init();

// Key of a man on a square.
inline uint64_t hash_piece_key(int piece, int square) { return Random64[RandomPiece + 64 * PieceTo12[piece] + SquareTo64[square]]; }
// Key of the n-th man (from 0) of a 12-index kind in the material key.
inline uint64_t hash_material_slot(int index12, int n) { return Random64[16 * index12 + n]; }
// Key of the file of a real en-passant square.
inline uint64_t hash_ep_key(int square) { return Random64[768 + (square & 0xF)]; }
// Key of the side to move: 0 for White.
inline uint64_t hash_turn_key(int colour) { return colour == White ? 0 : Random64[RandomTurn]; }
// Key of a set of castling rights.
uint64_t hash_castle_key(int flags);

// Position key of the board, from scratch.
uint64_t hash_key(const board_t * board);
// Pawn key of the board, from scratch.
uint64_t hash_pawn_key(const board_t * board);
// Material key of the board, from scratch.
uint64_t hash_material_key(const board_t * board);

#endif // !defined QUORVIL_POSITION_HASH_H
