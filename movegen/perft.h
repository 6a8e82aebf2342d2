// perft.h: the perft tool: counts the leaves of the legal move tree, the
// standard proof of a move generator.

#ifndef QUORVIL_MOVEGEN_PERFT_H
#define QUORVIL_MOVEGEN_PERFT_H

#include <cstdint>

#include "position/board.h"

// The deepest perft the command accepts.
constexpr int PerftMaxDepth = 20;

// The number of leaves of the legal move tree of the given depth (1 for depth 0).
uint64_t perft_count(board_t * board, int depth);
// `quorvil perft DEPTH [FEN]`; argv[0] is the first argument after "perft". Returns the exit status.
int perft_command(int argc, char * argv[]);

#endif // !defined QUORVIL_MOVEGEN_PERFT_H
