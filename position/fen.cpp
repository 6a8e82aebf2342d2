// fen.cpp: FEN reading and writing. The reader refuses only a board that
// cannot be played and is lenient about the rest (missing trailing fields,
// odd castling text, an en-passant square no pawn can take on): interfaces
// and hand-made test files send such FENs, and a position that can be
// played is better played than refused over text that changes nothing.

#include "position/fen.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>

#include "base/util.h"
#include "position/square.h"

const char * const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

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

// The words of a FEN: at most its six fields, each a run of characters
// between blanks (tabs too); missing trailing fields are empty.
struct fen_fields_t {
   const char * text[FenFieldNb];
   int length[FenFieldNb];
};

// Splits the text into its fields; words after the sixth are ignored.
static void fen_split(const char fen[], fen_fields_t * fields) {
   const char * ptr = fen;
   for (int i = 0; i < FenFieldNb; i++) {
      ptr = my_skip_blanks(ptr);
      fields->text[i] = ptr;
      fields->length[i] = my_word_length(ptr);
      ptr += fields->length[i];
   }
}

// Writes why the FEN was refused into error (FenErrorSize bytes); returns false for the caller.
__attribute__((format(printf, 2, 3)))
static bool fen_refuse(char error[], const char format[], ...) {
   va_list ap;
   va_start(ap, format);
   vsnprintf(error, FenErrorSize, format, ap);
   va_end(ap);
   return false;
}

// A character of the text as a message shows it: itself when printable, its code otherwise.
static void fen_char_text(int c, char text[], int size) {
   if (c > 0x20 && c < 0x7F) {
      snprintf(text, size_t(size), "'%c'", c);
   } else {
      snprintf(text, size_t(size), "the byte 0x%02X", c & 0xFF);
   }
}

// Fills the mailbox from the placement field: eight ranks from the eighth
// down, separated by '/', of piece letters and counts of empty squares
// (a count may be written in several digits, "44" as "8").
static bool fen_placement(board_t * board, const char field[], int length, char error[]) {
   if (length == 0) return fen_refuse(error, "the FEN has no board field");
   int p = 0;
   for (int rank = Rank8; rank >= Rank1; rank--) {
      const int rank_number = rank - Rank1 + 1;
      int file = FileA;
      while (p < length && field[p] != '/') {
         const int c = field[p];
         if (c >= '1' && c <= '8') {
            file += c - '0';
         } else {
            const int piece = piece_from_char(c);
            if (piece == Empty) {
               char text[24];
               fen_char_text(c, text, int(sizeof(text)));
               return fen_refuse(error, "the FEN board field has %s on rank %d, neither a man nor a count of empty squares", text, rank_number);
            }
            if (file <= FileH) board->square[square_make(file, rank)] = piece;
            file++;
         }
         if (file > FileH + 1) return fen_refuse(error, "rank %d of the FEN board field has more than 8 squares", rank_number);
         p++;
      }
      if (file <= FileH) return fen_refuse(error, "rank %d of the FEN board field has fewer than 8 squares", rank_number);
      if (rank != Rank1) {
         if (p >= length) return fen_refuse(error, "the FEN board field has %d ranks, not 8", Rank8 - rank + 1);
         p++; // the '/'
      }
   }
   if (p < length) return fen_refuse(error, "the FEN board field has more than 8 ranks");
   return true;
}

// The rights of a standard castling field: KQkq in any order, each granted
// with its king and rook at home; the files of the corner rooks (HAha) read
// as the same rights, and anything else is dropped.
static void fen_castle_standard(board_t * board, const char field[], int length) {
   for (int p = 0; p < length; p++) {
      char c = field[p];
      if (c == 'H') c = 'K';
      if (c == 'A') c = 'Q';
      if (c == 'h') c = 'k';
      if (c == 'a') c = 'q';
      for (const castle_right_t & right : CastleRights) {
         if (c != right.letter) continue;
         if (board->square[right.king_square] == right.king && board->square[right.rook_square] == right.rook) board->castle_flags |= right.flag;
      }
   }
}

// The rights of a Chess960 castling field, Shredder-FEN (rook files) and
// X-FEN (KQkq for the outermost rook of a wing) alike; a letter whose king
// or rook is not in place is dropped, and so is a second letter for a wing
// that already has its rook, and any other character.
static void fen_castle_960(board_t * board, const char field[], int length) {
   for (int p = 0; p < length; p++) {
      const int c = field[p];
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
         continue;
      }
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
}

// The en-passant square of the field, kept only when it lies behind a pawn
// of the side not to move that has just advanced two squares and a pawn of
// the side to move can take on it; SquareNone otherwise (also for any text
// that names no square).
static int fen_ep_square(const board_t * board, const char field[], int length) {
   if (length != 2 || field[0] < 'a' || field[0] > 'h') return SquareNone;
   const int me = board->turn;
   const int opp = colour_opp(me);
   if (field[1] != (me == White ? '6' : '3')) return SquareNone;
   const int sq = square_make(file_from_char(field[0]), rank_from_char(field[1]));
   const int pawn = sq ^ 16; // the pawn that has just advanced two squares
   if (board->square[sq] == Empty && board->square[pawn] == PawnMake[opp]
    && (board->square[pawn - 1] == PawnMake[me] || board->square[pawn + 1] == PawnMake[me])) {
      return sq;
   }
   return SquareNone;
}

// The number the digits at the front of the field spell, 0 without any;
// past 999999999 it stops growing (no count of the board needs more).
static int fen_number(const char field[], int length) {
   int number = 0;
   for (int p = 0; p < length && field[p] >= '0' && field[p] <= '9'; p++) {
      if (number < 100000000) number = number * 10 + (field[p] - '0');
   }
   return number;
}

bool board_read_fen(board_t * board, const char fen[], bool chess960, char error[]) {
   assert(board != nullptr);
   assert(fen != nullptr);
   assert(error != nullptr);

   error[0] = '\0';

   fen_fields_t fields;
   fen_split(fen, &fields);

   // 1.
   board_clear(board);

   // 2. piece placement
   if (!fen_placement(board, fields.text[0], fields.length[0], error)) return false;

   // 3. side to move, White when the field is missing
   const char * side = fields.text[1];
   if (fields.length[1] == 0) {
      board->turn = White;
   } else if (fields.length[1] == 1 && (side[0] == 'w' || side[0] == 'W')) {
      board->turn = White;
   } else if (fields.length[1] == 1 && (side[0] == 'b' || side[0] == 'B')) {
      board->turn = Black;
   } else {
      char text[24];
      my_string_quote(text, int(sizeof(text)), side, fields.length[1]);
      return fen_refuse(error, "the FEN side to move is \"%s\", not w or b", text);
   }

   // 4. castling rights, granted only with king and rook at home
   board->castle_flags = 0;
   board->chess960 = chess960;
   if (chess960) {
      fen_castle_960(board, fields.text[2], fields.length[2]);
   } else {
      fen_castle_standard(board, fields.text[2], fields.length[2]);
   }

   // 5. en-passant square, kept only when a pawn of the side to move can take
   board->ep_square = fen_ep_square(board, fields.text[3], fields.length[3]);

   // 6. reversible-ply clock, 0 unless the field begins with digits; anything
   // after the full-move number is ignored. Huge values saturate here; set-up
   // then caps them, as any clock above 100 already means a draw.
   board->reversible_plies = fen_number(fields.text[4], fields.length[4]);

   // 7. the lists, keys and the tests of a playable position
   const char * illegal = board_init_list(board);
   if (illegal != nullptr) return fen_refuse(error, "%s", illegal);

   // 8. the full-move number, 1 unless the field begins with digits other than 0
   int number = fen_number(fields.text[5], fields.length[5]);
   if (number < 1) number = 1;
   if (number > BoardMoveNumberMax) number = BoardMoveNumberMax;
   board_set_move_number(board, number);

   return true;
}

void board_from_fen(board_t * board, const char fen[]) {
   char error[FenErrorSize];
   if (!board_read_fen(board, fen, false, error)) my_fatal("board_from_fen(): %s\n", error);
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

   // 6. clocks
   string[pos++] = ' ';
   std::snprintf(&string[pos], size_t(size - pos), "%d %d", board->reversible_plies, board_move_number(board));

   // 7.
   return true;
}
