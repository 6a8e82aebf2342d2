// move_check.h: checking moves: the quiet moves that give check (direct,
// discovered, checking castles) and whether one given move gives check.

#ifndef QUORVIL_MOVEGEN_MOVE_CHECK_H
#define QUORVIL_MOVEGEN_MOVE_CHECK_H

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"

// Room for the discovered-check candidates: one per line through the enemy
// king, plus the SquareNone terminator.
constexpr int CandidateSize = 8 + 1;

// Fills the list with the quiet checking moves of a side that is not in check.
void gen_quiet_checks(list_t * list, board_t * board);
// Appends the non-castling quiet checks: discovered, direct by pieces, direct by pawn pushes.
void add_quiet_checks(list_t * list, const board_t * board);
// Appends the castles that give check (the board comes back unchanged).
void add_castle_checks(list_t * list, board_t * board);
// Fills candidates (CandidateSize entries) with the men of the side to move
// that alone stand between one of its sliders and the enemy king.
void find_pins(int candidates[], const board_t * board);
// Whether the flagged move (castle, promotion, en passant) gives check, found by making it.
bool move_is_check_made(int move, board_t * board);

// Whether the move gives check; the board comes back unchanged.
// The search asks it of every move it plays, so its body is here for the
// search to inline; only flagged moves, which are made, stay out of line.
inline bool move_is_check(int move, board_t * board) {

   assert(move_is_ok(move));
   assert(board_is_ok(board));

   // 1. flagged moves (castle, promotion, en passant) are made to find out
   if (move_kind(move) != MoveNormal) return move_is_check_made(move, board);

   // 2. plain moves, judged on the board before the move
   const int opp = colour_opp(board->turn);
   const int from = move_from(move);
   const int to = move_to(move);
   const int piece = board->square[from];
   const int king = board_king(board, opp);

   // 2.1 direct check by the moved man
   if (pseudo_attack(piece, king - to) && line_is_empty(board, to, king)) return true;

   // 2.2 discovered check: the mover leaves a line on which one of our sliders aims at the king
   if (is_pinned(board, from, opp) && delta_inc_line(king - to) != delta_inc_line(king - from)) return true;

   // 2.3 no check
   return false;
}

#endif // !defined QUORVIL_MOVEGEN_MOVE_CHECK_H
