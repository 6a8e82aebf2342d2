// attack.h: the delta-indexed geometry tables and the attack questions of a
// position: is a square attacked, is a line empty, is a man pinned, and
// which men give check to the side to move.

#ifndef QUORVIL_POSITION_ATTACK_H
#define QUORVIL_POSITION_ATTACK_H

#include <cassert>

#include "position/bitboard.h"
#include "position/board.h"
#include "position/piece.h"
#include "position/vector.h"

// The checkers of the side to move (room for two and the terminators).
struct attack_t {
   int count; // 0..2
   int checker[3]; // checker squares, SquareNone at index count
   int checker_inc[3]; // line increment from the king towards each checker, IncNone for leapers
};

// Line increment from the first square towards the second (1..7 steps); 0 otherwise.
extern int DeltaIncLine[DeltaNb];
// As DeltaIncLine, and each knight delta maps to itself.
extern int DeltaIncAll[DeltaNb];
// Flags of the kinds that attack across the delta on an empty board.
extern int DeltaMask[DeltaNb];
// BishopFlag for diagonal increments, RookFlag for rank and file ones, else 0.
extern int IncMask[IncNb];

// Fills DeltaIncLine, DeltaIncAll, DeltaMask and IncMask; run once at start-up.
void attack_init();

// Line increment of a delta (0 if not on a line).
inline int delta_inc_line(int delta) { return DeltaIncLine[DeltaOffset + delta]; }
// Line or knight increment of a delta (0 otherwise).
inline int delta_inc_all(int delta) { return DeltaIncAll[DeltaOffset + delta]; }
// Attacking kinds of a delta.
inline int delta_mask(int delta) { return DeltaMask[DeltaOffset + delta]; }
// Slider kinds moving along an increment.
inline int inc_mask(int inc) { return IncMask[IncOffset + inc]; }
// Whether the piece would attack across the delta on an empty board.
inline bool pseudo_attack(int piece, int delta) { return (piece & DeltaMask[DeltaOffset + delta]) != 0; }

// The knights, bishops, rooks and queens of the colour that attack the
// square: its attack sets as the tables give them over the board, met with
// the men of each kind, are the same men a walk of each piece's line to it finds.
inline uint64_t piece_attackers(const board_t * board, int to64, int colour) {
   const uint64_t * kind_bits = board->kind_bits;
   const uint64_t queens = kind_bits[WhiteQueen12 + colour];
   // a slider off every line of its kind through the square cannot reach it
   // whatever stands between: the table look-up runs only for sliders on such a line
   const uint64_t diagonal = (kind_bits[WhiteBishop12 + colour] | queens) & BishopLine64[to64];
   const uint64_t straight = (kind_bits[WhiteRook12 + colour] | queens) & RookLine64[to64];
   uint64_t attackers = KnightAttack64[to64] & kind_bits[WhiteKnight12 + colour];
   if ((diagonal | straight) != 0) {
      const uint64_t occupied = board->colour_bits[White] | board->colour_bits[Black];
      if (diagonal != 0) attackers |= bitboard_bishop(to64, occupied) & diagonal;
      if (straight != 0) attackers |= bitboard_rook(to64, occupied) & straight;
   }
   return attackers;
}

// The men of the colour but its pawns (king included) that attack the square on the 64-index, as bits.
inline uint64_t piece_king_attackers(const board_t * board, int to64, int colour) {
   return (KingAttack64[to64] & board->kind_bits[WhiteKing12 + colour]) | piece_attackers(board, to64, colour);
}

// Whether some man of the colour attacks the square (its content does not matter).
bool is_attacked(const board_t * board, int to, int colour);

// The three line questions below are asked millions of times per search, from
// several modules; their bodies live here so that every caller inlines them.

// Whether every square strictly between two aligned (or knight-apart) squares is Empty.
inline bool line_is_empty(const board_t * board, int from, int to) {
   assert(board != nullptr);
   int inc = DeltaIncAll[DeltaOffset + to - from];
   assert(inc != IncNone);
   for (int sq = from + inc; sq != to; sq += inc) {
      if (board->square[sq] != Empty) return false;
   }
   return true;
}

// Whether the man on the square, taken as the colour's, is pinned to that colour's king.
inline bool is_pinned(const board_t * board, int square, int colour) {
   assert(board != nullptr);
   assert(square_is_ok(square));
   assert(colour_is_ok(colour));

   // 1. on a line with the king?
   int king = board->piece_list[colour][0];
   int inc = DeltaIncLine[DeltaOffset + king - square];
   if (inc == IncNone) return false;

   // 2. nothing between the man and the king
   int sq = square + inc;
   while (board->square[sq] == Empty) sq += inc;
   if (sq != king) return false;

   // 3. first man beyond, on the far side from the king
   sq = square - inc;
   while (board->square[sq] == Empty) sq -= inc;
   int piece = board->square[sq];

   // 4. an enemy slider along this line
   return (piece & colour_flag(colour_opp(colour))) != 0 && (piece & IncMask[IncOffset + inc]) != 0;
}

// Whether the piece standing on from attacks to on this board (line walked for sliders).
inline bool piece_attack(const board_t * board, int piece, int from, int to) {
   int delta = to - from;
   if ((piece & DeltaMask[DeltaOffset + delta]) == 0) return false;
   if ((piece & QueenFlags) == 0) return true; // pawn, knight, king: one step
   return line_is_empty(board, from, to);
}

// Fills the record with the checkers of the side to move.
void attack_set(attack_t * attack, const board_t * board);
// Whether the record is consistent (consistency assertions).
bool attack_is_ok(const attack_t * attack);
// Whether the side to move is in check according to the record.
inline bool attack_is_check(const attack_t * attack) { return attack->count != 0; }

#endif // !defined QUORVIL_POSITION_ATTACK_H
