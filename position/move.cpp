// move.cpp: move-word predicates and UCI move text.

#include "position/move.h"

#include <cassert>

bool move_is_ok(int move) {
   if (unsigned(move) > 0xFFFFu) return false;
   return move != MoveNone && move != MoveNull;
}

bool move_to_string(int move, char string[], int size) {
   assert(string != nullptr);

   // 1.
   if (size < MoveStringSize) return false;

   // 2. the null move
   if (move == MoveNull) {
      for (int i = 0; i < 5; i++) string[i] = NullMoveString[i];
      return true;
   }

   // 3. origin, destination, promotion letter
   square_to_string(move_from(move), &string[0], 3);
   square_to_string(move_to(move), &string[2], 3);
   if (move_is_promote(move)) {
      // the black letter is the lower-case one
      string[4] = piece_to_char(PromotePiece[move_promote_kind(move)] | BlackFlag);
      string[5] = '\0';
   }

   // 4.
   return true;
}

int move_from_string(const char string[], const board_t * board) {
   assert(string != nullptr);
   assert(board != nullptr);

   // 1. two squares, each parsed from its own copy so trailing text does not matter
   char text[3];
   text[0] = string[0];
   text[1] = text[0] != '\0' ? string[1] : '\0';
   text[2] = '\0';
   int from = square_from_string(text);
   if (from == SquareNone) return MoveNone;
   text[0] = string[2];
   text[1] = text[0] != '\0' ? string[3] : '\0';
   int to = square_from_string(text);
   if (to == SquareNone) return MoveNone;

   // 2.
   int move = move_make(from, to);

   // 3. promotion letter
   switch (string[4]) {
   case '\0': break;
   case 'n': move |= MovePromoteKnight; break;
   case 'b': move |= MovePromoteBishop; break;
   case 'r': move |= MovePromoteRook; break;
   case 'q': move |= MovePromoteQueen; break;
   default: return MoveNone;
   }

   // 4. special moves read from the board
   int piece = board->square[from];
   if (piece_is_pawn(piece)) {
      if (to == board->ep_square) move |= MoveEnPassant;
   } else if (piece_is_king(piece)) {
      if (to == from + 2 || to == from - 2) move |= MoveCastle;
   }

   // 5.
   return move;
}
