// move_gen.h: pseudo-legal move generation for a side that is not in check:
// every move, the tactical moves (captures, promotions, en passant) and the
// quiet rest, each in a fixed order that the move picker relies on.

#ifndef QUORVIL_MOVEGEN_MOVE_GEN_H
#define QUORVIL_MOVEGEN_MOVE_GEN_H

#include "position/board.h"
#include "position/list.h"

// The last index a move may be written to without disturbing the list's
// sort sentinel: a list holds at most ListSize - 1 moves.
constexpr int GenListMax = ListSize - 1;

// Appends one move word; a full list silently keeps its first GenListMax
// moves. Set-up positions with many promoted pieces (fifteen queens) can
// have more pseudo-legal moves than a list holds, and no generator may write
// past its end. The write itself is always in bounds (index <= GenListMax),
// and the size only grows while there is room, so the hot path has no branch.
inline void add_move(list_t * list, int move) {
   int size = list->size;
   list->move[size] = uint16_t(move);
   list->size = size + (size < GenListMax);
}

// Fills the list with every pseudo-legal move: pieces, pawns, en passant, castles.
void gen_moves(list_t * list, const board_t * board);
// Fills the list with the captures, all promotions and the en-passant captures.
void gen_captures(list_t * list, const board_t * board);
// gen_captures with each move's MVV/LVA score (mvv_lva) as its value.
void gen_captures_scored(list_t * list, const board_t * board);
// Fills the list with the non-capturing, non-promoting moves and the castles.
void gen_quiet_moves(list_t * list, const board_t * board);

// Appends every piece and pawn move except en passant and castling (reference order).
void add_moves(list_t * list, const board_t * board);
// Appends piece captures, pawn captures and pawn push-promotions.
void add_captures_unroll(list_t * list, const board_t * board);
// Appends non-capturing piece moves and non-promoting pawn pushes.
void add_quiet_moves_unroll(list_t * list, const board_t * board);
// Appends the en-passant captures, the one from the h-file side first.
void add_en_passant_captures(list_t * list, const board_t * board);
// Appends the castles whose rights, empty squares and passing square allow them.
void add_castle_moves(list_t * list, const board_t * board);
// Appends one pawn move, as four promotions (Q, N, R, B) when it reaches rank 1 or 8.
void add_pawn_move(list_t * list, int from, int to);
// Appends the four promotions (Q, N, R, B) of a plain pawn move word.
void add_promote(list_t * list, int move);

#endif // !defined QUORVIL_MOVEGEN_MOVE_GEN_H
