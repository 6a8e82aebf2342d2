// bench.h: the bench tool: a fixed-depth search of a built-in list of
// positions whose total node count is the engine's signature.

#ifndef QUORVIL_SEARCH_BENCH_H
#define QUORVIL_SEARCH_BENCH_H

// The depth searched when no depth is given.
constexpr int BenchDefaultDepth = 7;

// Runs "quorvil bench [DEPTH]" (argv[0] is the first argument after bench); returns the exit status.
int bench_command(int argc, char * argv[]);

#endif // !defined QUORVIL_SEARCH_BENCH_H
