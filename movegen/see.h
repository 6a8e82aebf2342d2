// see.h: static exchange evaluation: the material a move wins or loses on
// its destination square when both sides go on capturing there with their
// cheapest men, each free to stop. Works on attacker lists, never makes a move.

#ifndef QUORVIL_MOVEGEN_SEE_H
#define QUORVIL_MOVEGEN_SEE_H

#include "position/board.h"

// Attacker lists are sized for the worst set-up position, not just for
// positions reached in play: a FEN may put all sixteen men of one colour on
// a square's eight neighbours and eight knight squares. A list never holds a
// square twice (a man behind another is added only once the one in front is
// used), so sixteen, the most men one colour can have, always suffice.
constexpr int AlistSize = 16;

// The attackers of one square for one colour, cheapest last.
struct alist_t {
   int size; // number of squares held, 0 .. AlistSize
   int square[AlistSize]; // squares of the attacking men, by piece code, largest first
};

// One attacker list per colour.
struct alists_t {
   alist_t alist[2];
};

// The material balance of the move for the side that makes it; may be negative.
int see_move(int move, const board_t * board);
// Whether see_move(move, board) >= 0, which is all the move pickers ask of it.
bool see_is_good(int move, const board_t * board);
// What colour wins by starting captures on the square, or 0.
int see_square(const board_t * board, int to, int colour);
// What colour gains by capturing the man of the given value on to and going on optimally; >= 0.
int see_rec(alists_t * alists, const board_t * board, int colour, int to, int piece_value);
// Appends colour's direct attackers of to to the list.
void alist_build(alist_t * alist, const board_t * board, int to, int colour);

#endif // !defined QUORVIL_MOVEGEN_SEE_H
