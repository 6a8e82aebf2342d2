// fuzz_support.h: what the fuzz targets share: start-up, the rule that a
// fatal exit must name its function, and a short search without input.

#ifndef QUORVIL_FUZZ_FUZZ_SUPPORT_H
#define QUORVIL_FUZZ_FUZZ_SUPPORT_H

#include "base/util.h"
#include "position/board.h"

// Builds every table once, as the program does at start-up, and sends the
// engine's output to /dev/null (the fuzzer judges behaviour, not text).
void fuzz_startup();
// Aborts (a finding) unless the fatal message starts with "function(): ".
void fuzz_check_fatal(const my_fatal_error_t & error);
// Searches the board to the given depth, without reading input, stopping
// early once a root move is searched and 10000 nodes have passed.
void fuzz_search(const board_t * board, int depth);

#endif // !defined QUORVIL_FUZZ_FUZZ_SUPPORT_H
