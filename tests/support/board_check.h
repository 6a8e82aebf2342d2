// board_check.h: test helpers that recompute a board's derived fields from
// its mailbox and compare whole boards, for make/unmake and random-play
// property tests.

#ifndef QUORVIL_TESTS_SUPPORT_BOARD_CHECK_H
#define QUORVIL_TESTS_SUPPORT_BOARD_CHECK_H

#include <string>

#include "position/board.h"

// Builds the position-model tables that need no options (squares, pieces,
// geometry, castling masks, keys) plus the option table and the piece-square
// table at the current option values. Runs once; later calls do nothing.
void board_check_setup();

// Checks every derived field of the board against values recomputed from
// its mailbox and game fields: lists (membership, terminators, list_index,
// king first), counts, pawn-file, colour and kind bits, piece-square sums,
// the three keys, and that the rights and en-passant square are ones the
// position supports, and that the game's ply is one of the side to move.
// Returns "" when all agree, else a description of the first difference.
std::string board_check(const board_t * board);

// Compares two boards field by field (key stack entries below stack_size
// only). Returns "" when equal, else the name of the first differing field.
std::string board_diff(const board_t * a, const board_t * b);

// Whether two boards are the same byte for byte: every field and the key
// stack up to its size (entries above it are scratch for make/unmake).
bool board_same(const board_t * a, const board_t * b);

// The board as FEN text, for messages.
std::string board_fen(const board_t * board);

#endif // !defined QUORVIL_TESTS_SUPPORT_BOARD_CHECK_H
