// perft.h: the perft count: the leaves of the legal move tree, the
// standard proof of a move generator.

#ifndef QUORVIL_MOVEGEN_PERFT_H
#define QUORVIL_MOVEGEN_PERFT_H

#include <cstdint>

#include "position/board.h"

// The number of leaves of the legal move tree of the given depth (1 for depth 0).
uint64_t perft_count(board_t * board, int depth);

#endif // !defined QUORVIL_MOVEGEN_PERFT_H
