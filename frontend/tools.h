// tools.h: the command-line tools `quorvil perft`, `quorvil eval` and
// `quorvil bench`: their arguments and their printed reports. What they
// print is computed by the engine modules (perft_count, eval_terms, bench_position).

#ifndef QUORVIL_FRONTEND_TOOLS_H
#define QUORVIL_FRONTEND_TOOLS_H

// The deepest perft the command accepts.
constexpr int PerftMaxDepth = 20;

// `quorvil perft DEPTH [FEN]`; argv[0] is the first argument after "perft". Returns the exit status.
int perft_command(int argc, char * argv[]);
// The "quorvil eval [FEN]" tool: prints the terms of the static evaluation
// and "Final evaluation: N"; argv[0] is the first argument after "eval".
int eval_command(int argc, char * argv[]);
// Runs "quorvil bench [DEPTH]" (argv[0] is the first argument after bench); returns the exit status.
int bench_command(int argc, char * argv[]);

#endif // !defined QUORVIL_FRONTEND_TOOLS_H
