// engine.h: in-process start-up for unit tests that need the engine's tables,
// a fixed-depth search of a FEN, and a guard that silences standard output.

#ifndef QUORVIL_TESTS_SUPPORT_ENGINE_H
#define QUORVIL_TESTS_SUPPORT_ENGINE_H

#include <cstdint>
#include <string>

// Builds every table as the program does before its first command, then the
// option-dependent ones (init), with the start position in SearchInput and
// the search records cleared. Runs once; later calls do nothing.
void engine_setup();

// A fixed-depth search of the FEN from an empty table, without reading input
// or printing; the result is in Thread.best (engine_setup first, if not yet).
void engine_search_fen(const char fen[], int depth);

// The same under a node limit (go nodes), the helpers waited for.
void engine_search_fen_nodes(const char fen[], int64_t nodes);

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
