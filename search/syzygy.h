// syzygy.h: the Syzygy endgame tables, probed through Debian's libfathom:
// loading the tables of "SyzygyPath", the win/draw/loss probe of the search
// and the ranking of the root moves by distance to zeroing. Built without
// the library (QUORVIL_SYZYGY undefined) no table is ever loaded, every probe
// declines and the search compiles to what it was without tables.

#ifndef QUORVIL_SEARCH_SYZYGY_H
#define QUORVIL_SEARCH_SYZYGY_H

#include <cstdint>

#include "position/board.h"
#include "position/list.h"

// The table settings of the current search, read by syzygy_search_init and
// shared read-only by every searching thread.
struct syzygy_search_t {
   int men; // most men a position may have to be probed: 0 without tables
   int free_men; // positions with at most this many men are probed at any depth
   int probe_depth; // the least depth of a probe of a position with more men
   bool rule50; // a win or loss that the fifty-move rule turns into a draw counts as a draw
};

extern syzygy_search_t SyzygySearch;

// Whether this build can probe tables at all (the library was found).
bool syzygy_available();
// Loads the tables of the path text (folders separated by ':', "<empty>" or
// blanks for none) when it differs from what is loaded, and reports what it
// found with "info string" lines. Only while no search runs.
void syzygy_load(const char path[]);
// Hands the library the tables of the path text as they are, unchecked, with
// its report of the tables it closes kept off standard error (the fuzz
// target's way in; syzygy_load checks the files first).
void syzygy_library_init(const char path[]);
// The most men of the tables loaded, 0 when none are.
int syzygy_largest();
// Reads the probe options for a search that is about to start.
void syzygy_search_init();

// Whether the search probes this node: men within the limit and the tables,
// no castling rights, the fifty-move counter at 0, and depth enough unless
// the position has fewer men than the largest tables.
inline bool syzygy_may_probe(const board_t * board, int depth) {
#if defined(QUORVIL_SYZYGY)
   // without tables men is 0 and every node stops at this first test
   const int men = board->total_count;
   if (men > SyzygySearch.men) return false;
   if (board->castle_flags != CastleNone || board->reversible_plies != 0) return false;
   return men <= SyzygySearch.free_men || depth >= SyzygySearch.probe_depth;
#else
   (void) board;
   (void) depth;
   return false;
#endif
}

// The win/draw/loss probe of a node the search may probe; true with the
// score at this height in *value when the tables know the position.
// Safe from any thread.
bool syzygy_probe_wdl(const board_t * board, int height, int * value);
// The root: when the tables know it, keeps in list only the moves that hold
// the best outcome by distance to zeroing and the fifty-move counter, and
// gives the verdict as a score in *value and the probes made in *hits.
// Main thread only, before the search starts.
bool syzygy_rank_root(list_t * list, const board_t * board, int * value, int64_t * hits);

// The reply the tables rank first in the position after the move, MoveNone
// when they do not know that position (the ponder move of a root they
// decided, whose search stops at the tables). Main thread only, after a search.
int syzygy_reply(const board_t * board, int move);

#endif // !defined QUORVIL_SEARCH_SYZYGY_H
