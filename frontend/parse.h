// parse.h: the position and go commands, the flags of a go the dialogue
// must know of (Infinite, Delay), and the best-move report.

#ifndef QUORVIL_FRONTEND_PARSE_H
#define QUORVIL_FRONTEND_PARSE_H

#include <cstdint>

#include "position/board.h"
#include "position/list.h"
#include "frontend/request.h"
#include "search/search.h"

// Shares of the clock a move may use, without and with the "Ponder" option.
constexpr double NormalRatio = 1.0;
constexpr double PonderRatio = 1.25;

// Key-stack entries kept free after the position command's moves, for the
// search's deepest line (which never goes past MaxHeight plies) and a margin.
constexpr int PositionStackReserve = 320;

// The time management: the limits in force for the request on the board
// (the clock of its side to move, the "Move Overhead" and "Ponder" options).
void go_limits(const go_request_t * request, const board_t * board, search_limits_t * limits);

// The running search must not report its best move by itself (infinite or ponder).
extern bool Infinite;
// A finished search's best move is held back until stop or ponderhit.
extern bool Delay;

// The last position command was refused: go answers "bestmove 0000" at once until a position is set.
extern bool PositionRefused;

// Sets the current position from a whole "position" line (FEN or start position, then moves);
// a FEN that cannot be played leaves the position as it was and sets PositionRefused.
void parse_position(const char line[]);
// Runs a whole "go" line: reads its words, turns them into the limits in
// force, starts the search and reports unless the move is held back.
void parse_go(const char line[]);
// Sends the final report of the last search and its "bestmove" line.
void send_best_move();

#endif // !defined QUORVIL_FRONTEND_PARSE_H
