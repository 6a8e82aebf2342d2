// move_safe.h: whether a pseudo-legal move leaves its own king safe. It
// sits below both the evasion generator, which tests its moves with it, and
// the legal move list, which asks the evasions when in check.

#ifndef QUORVIL_MOVEGEN_MOVE_SAFE_H
#define QUORVIL_MOVEGEN_MOVE_SAFE_H

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/move.h"

// Whether the move, made on the board and taken back, leaves the mover's king unattacked.
bool move_leaves_king_safe(int move, board_t * board);

// Whether the pseudo-legal en-passant capture leaves the mover's king unattacked, found by making it.
bool en_passant_is_legal(int move, board_t * board);

// Whether the pseudo-legal move leaves the mover's king unattacked; the board comes back unchanged.
// The pickers ask it of nearly every move they hand out, so its body is here
// for them to inline; only en passant, which makes the move, stays out of line.
inline bool pseudo_is_legal(int move, board_t * board) {

   assert(move_is_ok(move));
   assert(board_is_ok(board));

   const int me = board->turn;
   const int from = move_from(move);

   // 1. en passant takes two men off one rank: decided by making the move
   if (move_is_en_passant(move)) return en_passant_is_legal(move, board);

   // 2. a king move (castling included) must not land on an attacked square
   if (piece_is_king(board->square[from])) return !is_attacked(board, move_to(move), colour_opp(me));

   // 3. any other man is free unless pinned
   if (!is_pinned(board, from, me)) return true;

   // 4. a pinned man may move along the line of its pin
   const int king = board_king(board, me);
   return delta_inc_line(king - move_to(move)) == delta_inc_line(king - from);
}

#endif // !defined QUORVIL_MOVEGEN_MOVE_SAFE_H
