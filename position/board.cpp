// board.cpp: the elementary board operations and the set-up of a filled
// mailbox into a complete board.

#include "position/board.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "position/attack.h"
#include "position/hash.h"
#include "position/pst.h"

bool board_is_ok(const board_t * board) {
   return board != nullptr;
}

bool board_bits_is_ok(const board_t * board) {

   if (board == nullptr) return false;

   uint64_t colour_bits[2] = { 0, 0 };
   uint64_t kind_bits[12] = {};

   for (int i = 0; i < 64; i++) {
      int sq = SquareFrom64[i];
      int piece = board->square[sq];
      if (piece == Empty) continue;
      if (!piece_is_ok(piece)) return false;
      colour_bits[piece_colour(piece)] |= uint64_t(1) << i;
      kind_bits[PieceTo12[piece]] |= uint64_t(1) << i;
   }

   for (int colour = 0; colour < 2; colour++) {
      if (board->colour_bits[colour] != colour_bits[colour]) return false;
   }

   for (int kind = 0; kind < 12; kind++) {
      if (board->kind_bits[kind] != kind_bits[kind]) return false;
   }

   return true;
}

void board_clear(board_t * board) {
   assert(board != nullptr);
   for (int sq = 0; sq < 256; sq++) board->square[sq] = Edge;
   for (int i = 0; i < 64; i++) board->square[SquareFrom64[i]] = Empty;
   board->reversible_plies = 0;
   board->turn = ColourNone;
   board->castle_flags = 0;
   board->ep_square = SquareNone;
   // the standard rooks, until a reader names others
   board->castle_rook[0] = H1;
   board->castle_rook[1] = A1;
   board->castle_rook[2] = H8;
   board->castle_rook[3] = A8;
   board->chess960 = false;
   board->ply_base = 0;
}

void board_copy(board_t * dst, const board_t * src) {
   assert(dst != nullptr);
   assert(src != nullptr);
   assert(src->stack_size >= 0 && src->stack_size <= StackSize);
   // the keys above stack_size are scratch that making a move writes before
   // anything reads them, so leaving them out copies the same position
   // without the 32 KB of an unused stack
   std::memcpy(dst, src, offsetof(board_t, key_stack));
   std::memcpy(dst->key_stack, src->key_stack, size_t(src->stack_size) * sizeof(src->key_stack[0]));
}

void board_set_move_number(board_t * board, int number) {
   assert(board != nullptr);
   assert(number >= 1 && number <= BoardMoveNumberMax);
   board->ply_base = 2 * (number - 1) + (board->turn == Black ? 1 : 0) - board->stack_size;
}

bool board_castle_is_ok(const board_t * board, int index) {
   assert(board != nullptr);
   assert(index >= 0 && index < CastleNb);
   const int colour = index < 2 ? White : Black;
   const int rank = colour == White ? Rank1 : Rank8;
   const int king = board->piece_list[colour][0];
   const int rook = board->castle_rook[index];
   if (!square_is_ok(rook) || square_rank(king) != rank || square_rank(rook) != rank) return false;
   if (board->square[rook] != (RookFlag | colour_flag(colour))) return false;
   return (index & 1) == 0 ? rook > king : rook < king;
}

// The 64-index bits of the squares from one square to another on a rank, both included.
static uint64_t board_rank_span(int from, int to) {
   uint64_t bits = 0;
   const int low = from < to ? from : to;
   const int high = from < to ? to : from;
   for (int sq = low; sq <= high; sq++) bits |= board_square_bit(sq);
   return bits;
}

// Keeps the rights whose men are in place and derives what castling and move
// making read from them. Standard chess is the case of the king on the e-file
// and the rooks in the corners: the masks and crossed squares are then those
// of the classical rules.
static void board_castle_init(board_t * board) {
   for (int sq = 0; sq < 256; sq++) board->castle_mask[sq] = CastleAll;
   for (int index = 0; index < CastleNb; index++) {
      const int flag = 1 << index;
      board->castle_empty[index] = 0;
      if ((board->castle_flags & flag) == 0) continue;
      if (!board_castle_is_ok(board, index)) {
         board->castle_flags &= ~flag;
         continue;
      }
      const int colour = index < 2 ? White : Black;
      const int king = board->piece_list[colour][0];
      const int rook = board->castle_rook[index];
      const int king_to = castle_king_to(index);
      const int sides = colour == White ? (CastleWhiteKingSide | CastleWhiteQueenSide) : (CastleBlackKingSide | CastleBlackQueenSide);
      board->castle_mask[king] &= uint8_t(~sides);
      board->castle_mask[rook] &= uint8_t(~flag);
      const uint64_t path = board_rank_span(king, king_to) | board_rank_span(rook, castle_rook_to(king_to));
      board->castle_empty[index] = path & ~(board_square_bit(king) | board_square_bit(rook));
   }
}

// Why a board cannot be played, one text per fault and colour.
static constexpr const char * NoKing[ColourNb] = { "White has no king", "Black has no king" };
static constexpr const char * KingTooMany[ColourNb] = { "White has more than one king", "Black has more than one king" };
static constexpr const char * MenTooMany[ColourNb] = { "White has more than 16 men", "Black has more than 16 men" };
// more than eight pawns arise in no game, and the pawn and material tables count at most eight
static constexpr const char * PawnTooMany[ColourNb] = { "White has more than 8 pawns", "Black has more than 8 pawns" };
static constexpr const char * PawnOnEnd[ColourNb] = { "a white pawn stands on the first or last rank", "a black pawn stands on the first or last rank" };

const char * board_init_list(board_t * board) {
   assert(board != nullptr);

   // 1. no man listed yet
   for (int sq = 0; sq < 256; sq++) board->list_index[sq] = -1;
   board->total_count = 0;
   for (int i = 0; i < 16; i++) board->kind_count[i] = 0;
   board->colour_bits[White] = 0;
   board->colour_bits[Black] = 0;
   for (int i = 0; i < 12; i++) board->kind_bits[i] = 0;

   // 2. lists per colour
   for (int colour = 0; colour < ColourNb; colour++) {

      // 2.1 pieces in 64-index order
      int pos = 0;
      for (int i = 0; i < 64; i++) {
         int sq = SquareFrom64[i];
         int piece = board->square[sq];
         if (piece == Empty) continue;
         if (!piece_is_ok(piece)) return "a square holds no known man";
         if (!piece_is_colour(piece, colour) || piece_is_pawn(piece)) continue;
         if (pos >= 16) return MenTooMany[colour];
         board->list_index[sq] = pos;
         board->piece_list[colour][pos] = sq;
         pos++;
         board->total_count++;
         board->kind_count[PieceTo12[piece]]++;
         board->colour_bits[colour] |= board_square_bit(sq);
         board->kind_bits[PieceTo12[piece]] |= board_square_bit(sq);
      }

      // 2.2 exactly one king
      const int kings = board->kind_count[colour == White ? WhiteKing12 : BlackKing12];
      if (kings == 0) return NoKing[colour];
      if (kings > 1) return KingTooMany[colour];

      // 2.3
      board->piece_count[colour] = pos;
      board->piece_list[colour][pos] = SquareNone;

      // 2.4 stable sort by kind, highest first: king, queens, rooks, bishops, knights
      for (int i = 1; i < pos; i++) {
         int sq = board->piece_list[colour][i];
         int order = PieceOrder[board->square[sq]];
         int j = i;
         while (j > 0 && PieceOrder[board->square[board->piece_list[colour][j - 1]]] < order) {
            int moved = board->piece_list[colour][j - 1];
            board->piece_list[colour][j] = moved;
            board->list_index[moved] = j;
            j--;
         }
         board->piece_list[colour][j] = sq;
         board->list_index[sq] = j;
      }

      // 2.5 pawns in 64-index order
      for (int file = 0; file < 16; file++) board->pawn_file_bits[colour][file] = 0;
      int pawn = PawnMake[colour];
      pos = 0;
      for (int i = 0; i < 64; i++) {
         int sq = SquareFrom64[i];
         if (board->square[sq] != pawn) continue;
         if (SquareIsPromote[sq] != 0) return PawnOnEnd[colour];
         if (pos >= 8) return PawnTooMany[colour];
         board->pawn_list[colour][pos] = sq;
         board->total_count++;
         board->pawn_file_bits[colour][square_file(sq)] |= board_pawn_bit(sq, colour);
         board->kind_count[PieceTo12[pawn]]++;
         board->colour_bits[colour] |= board_square_bit(sq);
         board->kind_bits[PieceTo12[pawn]] |= board_square_bit(sq);
         board->list_index[sq] = pos;
         pos++;
      }

      // 2.6
      board->pawn_count[colour] = pos;
      board->pawn_list[colour][pos] = SquareNone;

      // 2.7 at most 16 men
      if (board->piece_count[colour] + board->pawn_count[colour] > 16) return MenTooMany[colour];
   }

   // 2.8 castling rights kept only with their men in place
   board_castle_init(board);

   // 3. piece-square sums
   board->pst_opening = board_opening(board);
   board->pst_endgame = board_endgame(board);

   // 4. unknown earlier positions as key 0; a clock above 100 already means a
   // draw, so a larger one is capped to keep room on the key stack
   if (board->reversible_plies < 0) board->reversible_plies = 0;
   if (board->reversible_plies > SetupClockMax) board->reversible_plies = SetupClockMax;
   for (int i = 0; i < board->reversible_plies; i++) board->key_stack[i] = 0;
   board->stack_size = board->reversible_plies;
   board_set_move_number(board, 1);

   // 5. keys
   board->key = hash_key(board);
   board->pawn_key = hash_pawn_key(board);
   board->material_key = hash_material_key(board);

   // 6. the side that has just moved must not be in check
   if (!board_is_legal(board)) return "the side not to move is in check";

   // the checkers record has room for two; no game reaches three
   int checkers = 0;
   int me = board->turn;
   int opp = colour_opp(me);
   int king = board->piece_list[me][0];
   int s = king - PawnMoveInc[opp];
   if (board->square[s + 1] == PawnMake[opp]) checkers++;
   if (board->square[s - 1] == PawnMake[opp]) checkers++;
   for (const int * ptr = &board->piece_list[opp][1]; *ptr != SquareNone; ptr++) {
      if (piece_attack(board, board->square[*ptr], *ptr, king)) checkers++;
   }
   if (checkers > 2) return "the side to move is in check from more than two men";

   assert(board_bits_is_ok(board));

   return nullptr;
}

bool board_is_legal(const board_t * board) {
   assert(board != nullptr);
   return !is_attacked(board, board->piece_list[colour_opp(board->turn)][0], board->turn);
}

bool board_is_check(const board_t * board) {
   assert(board != nullptr);
   return is_attacked(board, board->piece_list[board->turn][0], colour_opp(board->turn));
}

// The piece-square sum of one stage over every man.
static int board_pst(const board_t * board, int stage) {
   int sum = 0;
   for (int colour = 0; colour < ColourNb; colour++) {
      for (const int * ptr = board->piece_list[colour]; *ptr != SquareNone; ptr++) sum += Pst[PieceTo12[board->square[*ptr]]][SquareTo64[*ptr]][stage];
      for (const int * ptr = board->pawn_list[colour]; *ptr != SquareNone; ptr++) sum += Pst[PieceTo12[board->square[*ptr]]][SquareTo64[*ptr]][stage];
   }
   return sum;
}

int board_opening(const board_t * board) {
   assert(board != nullptr);
   return board_pst(board, Opening);
}

int board_endgame(const board_t * board) {
   assert(board != nullptr);
   return board_pst(board, Endgame);
}
