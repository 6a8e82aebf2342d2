// fen.h: reading a FEN text onto a board and writing a board as FEN.

#ifndef QUORVIL_POSITION_FEN_H
#define QUORVIL_POSITION_FEN_H

#include "position/board.h"

// The start position (defined with the command loop, which sets it up first).
extern const char * const StartFen;

// Smallest buffer board_to_fen writes into.
constexpr int FenSize = 92;

// Sets the board to the position of the FEN text; malformed or illegal text is fatal.
void board_from_fen(board_t * board, const char fen[]);
// As board_from_fen, the castling field read as Chess960 gives it (Shredder-FEN or X-FEN).
void board_from_fen_chess960(board_t * board, const char fen[]);
// Writes the board as FEN, castling in X-FEN; false (nothing written) when size < 92.
bool board_to_fen(const board_t * board, char string[], int size);

#endif // !defined QUORVIL_POSITION_FEN_H
