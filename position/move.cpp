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

bool move_to_uci(int move, const board_t * board, char string[], int size) {
   if (!move_to_string(move, string, size)) return false;

   // the rook of a castle keeps its square for the whole game, while the right lasts
   if (board != nullptr && board->chess960 && move_is_castle(move)) {
      square_to_string(board->castle_rook[castle_index(move_to(move))], &string[2], 3);
   }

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
   } else if (piece_is_king(piece) && board->chess960) {
      // the king onto the rook of a right it still holds; any other king
      // move, the two-file step included, is a plain one
      for (int index = 0; index < CastleNb; index++) {
         if ((board->castle_flags & (1 << index)) != 0 && board->castle_rook[index] == to
          && piece_colour(piece) == (index < 2 ? White : Black) && string[4] == '\0') {
            move = move_make_flags(from, castle_king_to(index), MoveCastle);
         }
      }
   } else if (piece_is_king(piece)) {
      if (to == from + 2 || to == from - 2) move |= MoveCastle;
   }

   // 5.
   return move;
}
