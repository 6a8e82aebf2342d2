// parse.h: the position and go commands, the flags of a go the dialogue
// must know of (Infinite, Delay), and the best-move report.

#ifndef QUORVIL_FRONTEND_PARSE_H
#define QUORVIL_FRONTEND_PARSE_H

#include <cstdint>

#include "position/board.h"
#include "position/list.h"
#include "search/search.h"

// Shares of the clock a move may use, without and with the "Ponder" option.
constexpr double NormalRatio = 1.0;
constexpr double PonderRatio = 1.25;

// Key-stack entries kept free after the position command's moves, for the
// search's deepest line (which never goes past MaxHeight plies) and a margin.
constexpr int PositionStackReserve = 320;

// The words of a go command as the interface sent them (clocks and times in
// seconds); -1 (0 for nodes) where a word was not given.
struct go_request_t {
   double wtime, btime; // the clocks
   double winc, binc; // the increments
   int movestogo; // moves to the next time control
   int depth; // plies (0 or more when given)
   int mate; // mate in so many moves, when mate_given
   bool mate_given;
   double movetime; // a fixed time for the move
   int64_t nodes; // a node limit (0 or below: none)
   bool infinite; // analyse until stop
   bool ponder; // think on the opponent's time until ponderhit or stop
   bool perft; // go perft: count, do not search
   const char * perft_depth; // its depth word, null when none
   list_t search_moves[1]; // the legal moves after searchmoves; empty: all
};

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
