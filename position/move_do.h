// move_do.h: making and unmaking moves (and null moves) in place, every
// field of the board kept current by small increments.

#ifndef QUORVIL_POSITION_MOVE_DO_H
#define QUORVIL_POSITION_MOVE_DO_H

#include <cstddef>
#include <cstdint>

#include "position/board.h"

// The board's game state, its fields from turn to material_key in the
// board's own layout, so that making a move saves it, and unmaking restores
// it, as one block.
struct board_state_t {
   int turn;
   int castle_flags;
   int ep_square;
   int reversible_plies;
   int stack_size;
   int pst_opening;
   int pst_endgame;
   uint64_t key;
   uint64_t pawn_key;
   uint64_t material_key;
};

static_assert(offsetof(board_t, material_key) + sizeof(uint64_t) - offsetof(board_t, turn) == sizeof(board_state_t), "the state block is the board's run of fields");
static_assert(offsetof(board_t, stack_size) - offsetof(board_t, turn) == offsetof(board_state_t, stack_size), "the state block is the board's run of fields");
static_assert(offsetof(board_t, pst_endgame) - offsetof(board_t, turn) == offsetof(board_state_t, pst_endgame), "the state block is the board's run of fields");
static_assert(offsetof(board_t, key) - offsetof(board_t, turn) == offsetof(board_state_t, key), "the state block is the board's run of fields");
static_assert(offsetof(board_t, material_key) - offsetof(board_t, turn) == offsetof(board_state_t, material_key), "the state block is the board's run of fields");

// What making a move saves for unmaking it.
struct undo_t {
   bool capture;
   int capture_square; // square of the captured man (behind the destination for en passant)
   int capture_piece;
   int capture_index; // its position in its list
   int pawn_index; // promoting pawn's position in its pawn list
   board_state_t state; // the board's game state before the move
};

// Makes the move on the board and fills undo; the key stack must have room.
void move_do(board_t * board, int move, undo_t * undo);
// Takes back the move made with undo; the board returns exactly to its former state.
void move_undo(board_t * board, int move, const undo_t * undo);
// Passes the turn.
void move_do_null(board_t * board, undo_t * undo);
// Takes back a null move.
void move_undo_null(board_t * board, const undo_t * undo);

// Removes the man from the square (update: also sums and keys).
void square_clear(board_t * board, int square, int piece, bool update);
// Puts the man on the empty square at position pos of its list (update: also sums and keys).
void square_set(board_t * board, int square, int piece, int pos, bool update);
// Moves the man to the empty square, keeping its list position (update: also sums and keys).
void square_move(board_t * board, int from, int to, int piece, bool update);

#endif // !defined QUORVIL_POSITION_MOVE_DO_H
