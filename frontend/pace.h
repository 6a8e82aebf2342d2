// pace.h: a level's thinking time on a clock ("Level Pace"): its move,
// found within its node budget, is held back for about the time a person
// of that strength would take.

#ifndef QUORVIL_FRONTEND_PACE_H
#define QUORVIL_FRONTEND_PACE_H

#include "frontend/request.h"
#include "position/board.h"

// The share of the level's soft time limit its move waits for, 0 .. 1: 0.1
// for an only move, 0.3 for a move far better than any other at the first
// look (a recapture, say), 0.5 and 0.15 more for each further kept line
// within PaceCloseLine centipawns of the best (a complex position).
double pace_share();
// Whether the request is a plain clock game: wtime or btime of the side to
// move given, no movetime, depth, mate or nodes limit, no infinite or ponder.
bool pace_applies(const go_request_t * request, const board_t * board);
// After a limited search of such a request, waits until the level's share of
// its soft limit has passed since the search began, serving the input
// meanwhile as the search does; stop (or the end of the input) ends the
// wait. Returns at once in every other case, and always at full strength.
void pace_wait(const go_request_t * request);

#endif // !defined QUORVIL_FRONTEND_PACE_H
