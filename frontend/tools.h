// tools.h: the command line of the executable: `quorvil perft`, `quorvil eval`,
// `quorvil bench`, `quorvil --help` and `quorvil --version`, their arguments, usage errors and
// printed reports. What they print is computed by the engine modules
// (perft_count, eval_terms, bench_position).

#ifndef QUORVIL_FRONTEND_TOOLS_H
#define QUORVIL_FRONTEND_TOOLS_H

#include "position/board.h"

// The deepest perft the tool and "go perft" accept.
constexpr int PerftMaxDepth = 20;

// The exit status of a command line the tools cannot use.
constexpr int UsageStatus = 2;

// Runs the command line's tool (argv[0] is the first argument after the program name); returns the exit status.
int tools_command(int argc, char * argv[]);
// The depth text as a number from 1 to max (plain decimal digits), or 0 when it is anything else.
int tools_depth(const char string[], int max);
// Searches the bench positions to the depth and sends a line per position, then the node
// total and speed (the tables built by init; the position of the dialogue is overwritten).
void tools_bench(int depth);
// Sends the board as eight ranks of men, its FEN and its key (the "d" command).
void tools_display(const board_t * board);
// Prints one line "MOVE: N" per legal move in generation order, a blank line and "Nodes searched: N".
void perft_divide(board_t * board, int depth);

#endif // !defined QUORVIL_FRONTEND_TOOLS_H
