// move_evasion.h: the moves that answer a check: king steps, captures of the
// checker and interpositions, either fully legal or pseudo-legal, and an
// early-stopping test of whether any legal answer exists.

#ifndef QUORVIL_MOVEGEN_MOVE_EVASION_H
#define QUORVIL_MOVEGEN_MOVE_EVASION_H

#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"

// Fills the list with the evasions of the checked side; with stop set it
// appends nothing and answers whether a qualifying move exists.
bool gen_evasions(list_t * list, board_t * board, const attack_t * attack, bool legal, bool stop);
// Fills the list with the legal evasions.
void gen_legal_evasions(list_t * list, board_t * board, const attack_t * attack);
// Fills the list with the pseudo-legal evasions (legality left to pseudo_is_legal).
void gen_pseudo_evasions(list_t * list, board_t * board, const attack_t * attack);
// Whether the checked side has at least one legal evasion.
bool legal_evasion_exist(board_t * board, const attack_t * attack);

// Appends the pawn pushes to the empty square to (answers true at the first with stop).
bool add_pawn_moves(list_t * list, const board_t * board, int to, bool legal, bool stop);
// Appends the pawn captures of the man on to, en passant included (true at the first with stop).
bool add_pawn_captures(list_t * list, board_t * board, int to, bool legal, bool stop);
// Appends the moves of non-king pieces to the square to (true at the first with stop).
bool add_piece_moves(list_t * list, const board_t * board, int to, bool legal, bool stop);

#endif // !defined QUORVIL_MOVEGEN_MOVE_EVASION_H
