// move_check.cpp: quiet checking moves for the quiescence search, and the
// check test of a single move. Both read the geometry tables instead of
// making moves; only castles (and, for the test, flagged moves) are made.

#include "movegen/move_check.h"

#include <cassert>
#include <cstdint>

#include "movegen/move_gen.h"
#include "position/attack.h"
#include "position/bitboard.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/vector.h"

namespace {

// For a slider on from and the enemy king on king, per direction in QueenInc
// order: bit k - 1 is set when the k-th square from `from` that way lies on a
// diagonal (diagonal) or a rank or file (straight) through the king within
// seven steps, that is where DeltaMask of king - to holds BishopFlag or
// RookFlag. Only those squares can give a direct check from that ray.
struct check_steps_t {
   uint8_t diagonal[8];
   uint8_t straight[8];
};

struct check_table_t {
   check_steps_t entry[DeltaNb];
   constexpr const check_steps_t & operator[](int index) const { return entry[index]; }
};

constexpr check_table_t check_table_make() {
   check_table_t table{};
   for (int index = 0; index < DeltaNb; index++) {
      for (int dir = 0; dir < 8; dir++) {
         for (int k = 1; k <= 7; k++) {
            // the delta king - to, split into rank and file differences
            const int delta = index - DeltaOffset - k * QueenInc[dir];
            const int file = ((delta + 8) & 15) - 8;
            const int rank = (delta - file) / 16;
            if (rank < -7 || rank > 7 || file < -7 || file > 7) continue;
            const int rank_abs = rank < 0 ? -rank : rank;
            const int file_abs = file < 0 ? -file : file;
            if (rank_abs == file_abs && rank_abs != 0) table.entry[index].diagonal[dir] |= uint8_t(1 << (k - 1));
            if ((rank == 0) != (file == 0)) table.entry[index].straight[dir] |= uint8_t(1 << (k - 1));
         }
      }
   }
   return table;
}

inline constexpr check_table_t CheckSteps = check_table_make();


// Appends the moves along the ray from `from` by `inc` to the empty squares
// that marked names (bit k - 1: the k-th square) and that see the king along
// an empty line: the direct checks of that ray, nearest first. The walk ends
// after the last marked square, as no square beyond can give check.
inline void add_slide_checks(list_t * list, const board_t * board, int from, int inc, unsigned marked, int king) {
   for (int to = from + inc; marked != 0 && board->square[to] == Empty; to += inc, marked >>= 1) {
      if ((marked & 1) != 0 && line_is_empty(board, to, king)) add_move(list, move_make(from, to));
   }
}

// Whether the square is among the SquareNone-terminated candidates.
bool candidate_contain(const int candidates[], int square) {
   for (const int * ptr = candidates; *ptr != SquareNone; ptr++) {
      if (*ptr == square) return true;
   }
   return false;
}

} // namespace

void gen_quiet_checks(list_t * list, board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));
   assert(!board_is_check(board));

   list->size = 0;
   add_quiet_checks(list, board);
   add_castle_checks(list, board);
}

void find_pins(int candidates[], const board_t * board) {

   const int me = board->turn;
   const int king = board_king(board, colour_opp(me));
   int size = 0;

   // 0. no slider of ours on a line through the king: the walk below would
   // find nothing (it looks only at sliders on their own kind of line)
   const int king64 = SquareTo64[king];
   const uint64_t * kind_bits = board->kind_bits;
   const uint64_t queens = kind_bits[WhiteQueen12 + me];
   if ((((kind_bits[WhiteBishop12 + me] | queens) & BishopLine64[king64]) | ((kind_bits[WhiteRook12 + me] | queens) & RookLine64[king64])) == 0) {
      candidates[0] = SquareNone;
      return;
   }

   // the delta tables' entries of king - from are read at index target - from,
   // never negative: unsigned, with the squares, it needs no sign extension
   const unsigned target = unsigned(DeltaOffset + king);

   // 1. sliders that would reach the enemy king along their own kind of line
   for (const int * ptr = &board->piece_list[me][1]; *ptr != SquareNone; ptr++) {
      const unsigned from = unsigned(*ptr);
      const int piece = board->square[from];
      if ((piece & DeltaMask[target - from]) == 0) continue;

      // 2. exactly one man of our own between the slider and the king
      const int inc = DeltaIncLine[target - from];
      if (inc == IncNone) continue; // a knight jump: nothing can stand between
      int sq = int(from) + inc;
      while (board->square[sq] == Empty) sq += inc;
      if (!piece_is_colour(board->square[sq], me)) continue;
      const int blocker = sq;
      sq += inc;
      while (board->square[sq] == Empty) sq += inc;
      if (sq == king) {
         assert(size < CandidateSize - 1);
         candidates[size++] = blocker;
      }
   }

   // 3. terminator
   candidates[size] = SquareNone;
}

void add_quiet_checks(list_t * list, const board_t * board) {

   const int me = board->turn;
   const int forward = PawnMoveInc[me];
   const int pawn = PawnMake[me];
   const int king = board_king(board, colour_opp(me));

   // 1. discovered checks
   int candidates[CandidateSize];
   find_pins(candidates, board);

   for (const int * ptr = candidates; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      const int piece = board->square[from];
      const int line = delta_inc_line(from - king);

      if (piece_is_pawn(piece)) {
         const int rank = square_rank_relative(from, me);
         if (rank == Rank7) continue; // its push would promote
         const int to = from + forward;
         if (board->square[to] == Empty && delta_inc_line(to - king) != line) {
            add_move(list, move_make(from, to));
            if (rank == Rank2 && board->square[to + forward] == Empty) {
               add_move(list, move_make(from, to + forward));
            }
         }
      } else if (piece_is_slider(piece)) {
         // leaving the line uncovers the check, sliding along it checks by itself
         for (const int * inc_ptr = PieceInc[piece]; *inc_ptr != 0; inc_ptr++) {
            const int inc = *inc_ptr;
            for (int to = from + inc; board->square[to] == Empty; to += inc) {
               add_move(list, move_make(from, to));
            }
         }
      } else if (piece_is_knight(piece)) {
         for (const int * inc_ptr = KnightInc; *inc_ptr != 0; inc_ptr++) {
            const int to = from + *inc_ptr;
            if (board->square[to] == Empty && delta_inc_line(to - king) != line) {
               add_move(list, move_make(from, to));
            }
         }
      }
      // a king standing between is left alone: its discovered checks are not generated
   }

   // 2. direct checks by pieces. A slider checks from exactly the empty
   // squares it reaches that the king reaches along the slider's own kind of
   // line (the king's sets as the tables give them, over the board before
   // the move); a slider whose sets do not meet there is skipped, as its walk adds nothing
   const uint64_t occupied = board->colour_bits[White] | board->colour_bits[Black];
   const int king64 = SquareTo64[king];
   const uint64_t king_diagonal = bitboard_bishop(king64, occupied) & ~occupied;
   const uint64_t king_straight = bitboard_rook(king64, occupied) & ~occupied;

   for (const int * ptr = &board->piece_list[me][1]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      if (candidate_contain(candidates, from)) continue;
      const int piece = board->square[from];
      const int from64 = SquareTo64[from];

      // the directions in PieceInc order (QueenInc indices); along each,
      // only the squares the table marks can see the king
      const check_steps_t & steps = CheckSteps[DeltaOffset + king - from];
      switch (piece & ~3) {
      case RookFlag:
         if ((bitboard_rook(from64, occupied) & king_straight) == 0) continue;
         add_slide_checks(list, board, from, -16, steps.straight[1], king);
         add_slide_checks(list, board, from, -1, steps.straight[3], king);
         add_slide_checks(list, board, from, +1, steps.straight[4], king);
         add_slide_checks(list, board, from, +16, steps.straight[6], king);
         continue;
      case BishopFlag:
         if ((bitboard_bishop(from64, occupied) & king_diagonal) == 0) continue;
         add_slide_checks(list, board, from, -17, steps.diagonal[0], king);
         add_slide_checks(list, board, from, -15, steps.diagonal[2], king);
         add_slide_checks(list, board, from, +15, steps.diagonal[5], king);
         add_slide_checks(list, board, from, +17, steps.diagonal[7], king);
         continue;
      case QueenFlags:
         if (((bitboard_bishop(from64, occupied) | bitboard_rook(from64, occupied)) & (king_diagonal | king_straight)) == 0) continue;
         for (int dir = 0; dir < 8; dir++) {
            add_slide_checks(list, board, from, QueenInc[dir], steps.diagonal[dir] | steps.straight[dir], king);
         }
         continue;
      default:
         break;
      }

      if (square_distance(from, king) <= 4) { // a knight: two knight jumps never span more
         for (const int * inc_ptr = KnightInc; *inc_ptr != 0; inc_ptr++) {
            const int to = from + *inc_ptr;
            if (board->square[to] == Empty && pseudo_attack(piece, king - to)) {
               add_move(list, move_make(from, to));
            }
         }
      }
   }

   // 3. direct checks by pawn pushes, to the two squares attacking the king
   for (int to = king - forward + 1; to >= king - forward - 1; to -= 2) {
      if (board->square[to - forward] == pawn) {
         if (board->square[to] == Empty) add_move(list, move_make(to - forward, to));
      } else if (board->square[to - 2 * forward] == pawn
              && square_rank_relative(to - 2 * forward, me) == Rank2
              && board->square[to] == Empty
              && board->square[to - forward] == Empty) {
         add_move(list, move_make(to - 2 * forward, to));
      }
   }
}

// Whether the castle gives check, read from the board before it. The enemy
// king is not attacked before the move (the position is legal), and the
// squares a castle empties (the king's and the rook's, on the edge rank,
// where the king and rook now stand side by side between them and any line
// along it) open no other line to it; so the castle checks exactly when the
// king on its new square stands next to the enemy king or the rook on its
// new square reaches it, past the moved men.
static bool castle_is_check(int move, const board_t * board) {
   const int king = board_king(board, colour_opp(board->turn));
   const int from = move_from(move);
   const int to = move_to(move);
   const int rook_from = board->castle_rook[castle_index(to)];
   const int rook_to = castle_rook_to(to);

   // 1. the king next to the enemy king
   if (square_distance(to, king) == 1) return true;

   // 2. the rook along a rank or file, the king's and the rook's old squares empty now
   if (!pseudo_attack(RookFlag, king - rook_to)) return false;
   const int inc = delta_inc_line(king - rook_to);
   for (int sq = rook_to + inc; sq != king; sq += inc) {
      if (sq == to) return false;
      if (sq != from && sq != rook_from && board->square[sq] != Empty) return false;
   }
   return true;
}

void add_castle_checks(list_t * list, board_t * board) {

   // without a right there is no castle (add_castle_moves asks the same first)
   if (((board->castle_flags >> (2 * board->turn)) & 3) == 0) return;

   // the castles the generator allows, king side first
   list_t castles[1];
   castles->size = 0;
   add_castle_moves(castles, board);

   // each is kept when it attacks the enemy king
   for (int i = 0; i < castles->size; i++) {
      const int move = castles->move[i];
      assert(castle_is_check(move, board) == move_is_check_made(move, board));
      if (castle_is_check(move, board)) add_move(list, move);
   }
}

bool move_is_check_made(int move, board_t * board) {

   assert(move_kind(move) != MoveNormal);
   assert(board_is_ok(board));

   const int me = board->turn;
   undo_t undo[1];
   move_do(board, move, undo);
   const bool check = is_attacked(board, board_king(board, colour_opp(me)), me);
   move_undo(board, move, undo);
   return check;
}
