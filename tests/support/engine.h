// engine.h: in-process start-up for unit tests that need the engine's tables,
// a fixed-depth search of a FEN, a guard that silences standard output, and
// the few routines only the tests need of the engine's modules.

#ifndef QUORVIL_TESTS_SUPPORT_ENGINE_H
#define QUORVIL_TESTS_SUPPORT_ENGINE_H

#include <cstdint>
#include <string>

#include "eval/eval.h"
#include "position/board.h"

// Builds every table as the program does before its first command, then the
// option-dependent ones (init), with the start position in SearchInput and
// the search records cleared. Runs once; later calls do nothing.
void engine_setup();

// A fixed-depth search of the FEN from an empty table, without reading input
// or printing; the result is in Thread.best (engine_setup first, if not yet).
void engine_search_fen(const char fen[], int depth);

// The same under a node limit (go nodes), the helpers waited for.
void engine_search_fen_nodes(const char fen[], int64_t nodes);

// As board_from_fen, the castling field read as Chess960 gives it
// (Shredder-FEN or X-FEN); a FEN board_read_fen refuses ends the test program.
void board_from_fen_chess960(board_t * board, const char fen[]);

// Empties the evaluation entries of the cache (the material and pawn caches
// keep theirs), so that the next eval computes its score afresh.
void eval_cache_clear(eval_cache_t * cache);

// The node count helper id has published in the current search (its own
// slot). Defined in search/thread.cpp, the one file that sees the pool.
int64_t search_threads_node_count_of(int id);

// Whether the move text (as bestmove writes it) is a legal move of the FEN.
bool engine_is_legal_text(const char fen[], const std::string & text);

// Sends standard output (the search's info lines) to /dev/null while alive.
struct quiet_t {
   int saved = -1; // the standard output to restore, -1 if none
   quiet_t();
   ~quiet_t();
   quiet_t(const quiet_t &) = delete;
   quiet_t & operator=(const quiet_t &) = delete;
};

#endif // !defined QUORVIL_TESTS_SUPPORT_ENGINE_H
