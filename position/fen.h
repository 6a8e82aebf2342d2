// fen.h: reading a FEN text onto a board and writing a board as FEN.

#ifndef QUORVIL_POSITION_FEN_H
#define QUORVIL_POSITION_FEN_H

#include "position/board.h"

// The start position (defined with the command loop, which sets it up first).
extern const char * const StartFen;

// Smallest buffer board_to_fen writes into: the longest board field, the
// rights and en passant, a clock of 4 digits and a move number of 10.
constexpr int FenSize = 100;

// The fields of a FEN: placement, side, castling, en passant and the two move counters.
constexpr int FenFieldNb = 6;
// The size of the text board_read_fen gives as the reason of a refusal.
constexpr int FenErrorSize = 128;

// Sets the board to the position of the FEN, its fields the words of the text
// (blanks and tabs between them, any number): missing trailing fields read as
// "w - - 0 1", castling letters in any order, a right whose king or rook is
// not at home, an en-passant square no pawn can take on and any other text of
// those two fields are dropped. False, with the reason in error (FenErrorSize
// bytes), when the board cannot be played: a broken board field, a side to
// move that is neither w nor b, not one king a side, a pawn on its first or
// last rank, more than 16 men or 8 pawns a side, the side not to move in check
// or the side to move checked by more than two men; the board is then no board to use.
bool board_read_fen(board_t * board, const char fen[], bool chess960, char error[]);
// Sets the board to the position of the FEN text; a FEN board_read_fen refuses is fatal.
void board_from_fen(board_t * board, const char fen[]);
// Writes the board as FEN, castling in X-FEN, with its full-move number; false (nothing written) when size < FenSize.
bool board_to_fen(const board_t * board, char string[], int size);

#endif // !defined QUORVIL_POSITION_FEN_H
