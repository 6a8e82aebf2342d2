// request.h: the words of a go command as the interface sent them, the one
// record the parser fills and the time management and a level's pace read.

#ifndef QUORVIL_FRONTEND_REQUEST_H
#define QUORVIL_FRONTEND_REQUEST_H

#include <cstdint>

#include "position/list.h"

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

#endif // !defined QUORVIL_FRONTEND_REQUEST_H
