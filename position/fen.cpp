// fen.cpp: FEN reading (strict about the fields the engine needs, tolerant
// about the rest) and writing.

#include "position/fen.h"

#include <cassert>
#include <cstdio>

#include "frontend/util.h"
#include "position/square.h"

const char * const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Every malformed text stops here, naming the offending character.
[[noreturn]] static void fen_error(int pos) {
   my_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos);
}

// The four castling rights in FEN order, with the king and rook each needs at home.
struct castle_right_t {
   char letter;
   int flag;
   int king_square, king;
   int rook_square, rook;
};

static constexpr castle_right_t CastleRights[4] = {
   { 'K', CastleWhiteKingSide, E1, WhiteKing, H1, WhiteRook },
   { 'Q', CastleWhiteQueenSide, E1, WhiteKing, A1, WhiteRook },
   { 'k', CastleBlackKingSide, E8, BlackKing, H8, BlackRook },
   { 'q', CastleBlackQueenSide, E8, BlackKing, A8, BlackRook },
};

// The square of the colour's king when it stands on its first rank; SquareNone otherwise.
static int fen_back_king(const board_t * board, int colour) {
   const int rank = colour == White ? Rank1 : Rank8;
   for (int file = FileA; file <= FileH; file++) {
      if (board->square[square_make(file, rank)] == (KingFlag | colour_flag(colour))) return square_make(file, rank);
   }
   return SquareNone;
}

// The outermost rook of the colour on the king's rank, on one side of the
// king (step +1 for the king side, -1 for the queen side); SquareNone for none.
static int fen_outer_rook(const board_t * board, int colour, int king, int step) {
   const int rook = RookFlag | colour_flag(colour);
   int outer = SquareNone;
   for (int sq = king + step; board->square[sq] != Edge; sq += step) {
      if (board->square[sq] == rook) outer = sq;
   }
   return outer;
}

// The rights of a Chess960 castling field, Shredder-FEN (rook files) and
// X-FEN (KQkq for the outermost rook of a wing) alike; a letter whose king
// or rook is not in place is read and ignored, and so is a second letter
// for a wing that already has its rook. Returns the position after the field.
static int fen_castle_960(board_t * board, const char fen[], int p) {
   while (fen[p] != ' ' && fen[p] != '\0') {
      const int c = fen[p];
      int colour = White;
      int rook = SquareNone;
      int side = 0; // +1 king side, -1 queen side, 0 from the rook's file
      if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
         colour = (c == 'K' || c == 'Q') ? White : Black;
         side = (c == 'K' || c == 'k') ? +1 : -1;
      } else if (c >= 'A' && c <= 'H') {
         rook = square_make(FileA + (c - 'A'), Rank1);
      } else if (c >= 'a' && c <= 'h') {
         colour = Black;
         rook = square_make(FileA + (c - 'a'), Rank8);
      } else {
         fen_error(p);
      }
      p++;
      const int king = fen_back_king(board, colour);
      if (king == SquareNone) continue;
      if (side != 0) rook = fen_outer_rook(board, colour, king, side);
      if (rook == SquareNone || board->square[rook] != (RookFlag | colour_flag(colour))) continue;
      // the wing of a file letter: the side of the king the rook stands on
      if (side == 0) side = rook > king ? +1 : -1;
      const int index = (colour == White ? 0 : 2) + (side > 0 ? 0 : 1);
      if ((board->castle_flags & (1 << index)) != 0) continue;
      board->castle_flags |= 1 << index;
      board->castle_rook[index] = rook;
   }
   return p;
}

// Reads the FEN; chess960 selects the castling field of Chess960.
static void fen_read(board_t * board, const char fen[], bool chess960) {
   assert(board != nullptr);
   assert(fen != nullptr);

   // 1.
   board_clear(board);

   // 2. piece placement; the NUL ending a short text fails every test below
   int p = 0;
   for (int rank = Rank8; rank >= Rank1; rank--) {
      int file = FileA;
      while (file <= FileH) {
         int c = fen[p];
         if (c >= '1' && c <= '8') {
            for (int n = c - '0'; n > 0; n--) {
               if (file > FileH) fen_error(p);
               board->square[square_make(file, rank)] = Empty;
               file++;
            }
         } else {
            int piece = piece_from_char(c);
            if (piece == Empty) fen_error(p);
            board->square[square_make(file, rank)] = piece;
            file++;
         }
         p++;
      }
      if (rank != Rank1) {
         if (fen[p] != '/') fen_error(p);
         p++;
      }
   }

   // 3.
   if (fen[p] != ' ') fen_error(p);
   p++;

   // 4. side to move
   if (fen[p] == 'w') {
      board->turn = White;
   } else if (fen[p] == 'b') {
      board->turn = Black;
   } else {
      fen_error(p);
   }
   p++;

   // 5.
   if (fen[p] != ' ') fen_error(p);
   p++;

   // 6. castling rights, granted only with king and rook at home
   board->castle_flags = 0;
   board->chess960 = chess960;
   if (fen[p] == '-') {
      p++;
   } else if (chess960) {
      p = fen_castle_960(board, fen, p);
   } else {
      for (const castle_right_t & right : CastleRights) {
         if (fen[p] != right.letter) continue;
         if (board->square[right.king_square] == right.king && board->square[right.rook_square] == right.rook) board->castle_flags |= right.flag;
         p++;
      }
   }
   if (fen[p] != ' ') fen_error(p);
   p++;

   // 7. en-passant square, kept only when a pawn of the side to move can take
   if (fen[p] == '-') {
      board->ep_square = SquareNone;
      p++;
   } else {
      if (fen[p] < 'a' || fen[p] > 'h') fen_error(p);
      int file = file_from_char(fen[p]);
      p++;
      if (fen[p] != (board->turn == White ? '6' : '3')) fen_error(p);
      int rank = rank_from_char(fen[p]);
      p++;
      int sq = square_make(file, rank);
      int me = board->turn;
      int opp = colour_opp(me);
      int pawn = sq ^ 16; // the pawn that has just advanced two squares
      if (board->square[sq] == Empty && board->square[pawn] == PawnMake[opp]
       && (board->square[pawn - 1] == PawnMake[me] || board->square[pawn + 1] == PawnMake[me])) {
         board->ep_square = sq;
      } else {
         board->ep_square = SquareNone;
      }
   }

   // 8. reversible-ply clock; the full-move number and anything after are ignored.
   // Huge values saturate here; set-up then caps them, as any clock above 100
   // already means a draw.
   board->reversible_plies = 0;
   if (fen[p] == ' ') {
      p++;
      if (fen[p] >= '0' && fen[p] <= '9') {
         int clock = 0;
         for (; fen[p] >= '0' && fen[p] <= '9'; p++) {
            if (clock < 100000000) clock = clock * 10 + (fen[p] - '0');
         }
         board->reversible_plies = clock;
      }
   }

   // 9.
   board_init_list(board);
}

void board_from_fen(board_t * board, const char fen[]) {
   fen_read(board, fen, false);
}

void board_from_fen_chess960(board_t * board, const char fen[]) {
   fen_read(board, fen, true);
}

bool board_to_fen(const board_t * board, char string[], int size) {
   assert(board != nullptr);
   assert(string != nullptr);

   // 1.
   if (size < FenSize) return false;

   // 2. placement
   int pos = 0;
   for (int rank = Rank8; rank >= Rank1; rank--) {
      int run = 0;
      for (int file = FileA; file <= FileH; file++) {
         int piece = board->square[square_make(file, rank)];
         if (piece == Empty) {
            run++;
            continue;
         }
         if (run != 0) string[pos++] = char('0' + run);
         run = 0;
         string[pos++] = piece_to_char(piece);
      }
      if (run != 0) string[pos++] = char('0' + run);
      if (rank != Rank1) string[pos++] = '/';
   }

   // 3. side to move
   string[pos++] = ' ';
   string[pos++] = board->turn == White ? 'w' : 'b';

   // 4. castling rights in X-FEN: the letter of the wing for its outermost
   // rook (always so in standard chess), the rook's file otherwise
   string[pos++] = ' ';
   if (board->castle_flags == 0) string[pos++] = '-';
   for (int index = 0; index < CastleNb; index++) {
      const castle_right_t & right = CastleRights[index];
      if ((board->castle_flags & right.flag) == 0) continue;
      const int colour = index < 2 ? White : Black;
      const int rook = board->castle_rook[index];
      if (fen_outer_rook(board, colour, board_king(board, colour), (index & 1) == 0 ? +1 : -1) == rook) {
         string[pos++] = right.letter;
      } else {
         string[pos++] = char((colour == White ? 'A' : 'a') + (square_file(rook) - FileA));
      }
   }

   // 5. en passant
   string[pos++] = ' ';
   if (board->ep_square == SquareNone) {
      string[pos++] = '-';
   } else {
      square_to_string(board->ep_square, &string[pos], 3);
      pos += 2;
   }

   // 6. clocks: the full-move number is not tracked
   string[pos++] = ' ';
   std::snprintf(&string[pos], size_t(size - pos), "%d 1", board->reversible_plies);

   // 7.
   return true;
}
