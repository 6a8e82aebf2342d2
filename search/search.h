// search.h: the one way into a search (search_start) and the iterative
// deepening driver, on top of the search's floors. It brings the records
// (record.h) and the reports (report.h) along, as every caller of a search
// reads them.

#ifndef QUORVIL_SEARCH_SEARCH_H
#define QUORVIL_SEARCH_SEARCH_H

#include "search/record.h"
#include "search/report.h"

// Resets the limits, run state, root flags, statistics and best move for a new search.
void search_clear();
// Resets the running thread's own records (run state, root flags, statistics, best move).
void search_clear_thread();

// The one way into a search (go, bench, the tools): waits for the helpers of
// the last search, clears the records, puts the limits in force (with a
// level's share of them), searches SearchInput.board and, at a level, plays
// and shows the line it picks. poll_input: the main thread serves input
// while it searches (false for a tool, which reads none).
void search_start(const search_limits_t * limits, bool poll_input);
// The limits of a search with none: no time, depth or node limit, all root moves.
void search_limits_clear(search_limits_t * limits);
// Runs one search on SearchInput, helpers included; the result is in Thread.best.
// search_start is the way in; a test may call it on records it has set itself.
void search();

#endif // !defined QUORVIL_SEARCH_SEARCH_H
