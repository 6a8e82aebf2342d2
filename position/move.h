// move.h: the 16-bit move word (destination, origin, promotion kind, move
// kind), its accessors and predicates, and the UCI move text.

#ifndef QUORVIL_POSITION_MOVE_H
#define QUORVIL_POSITION_MOVE_H

#include <cstdint>

#include "position/board.h"
#include "position/piece.h"
#include "position/square.h"

// Special words.
constexpr int MoveNone = 0; // no move
constexpr int MoveNull = 11; // the null move (a1 to d2: no man can make it)

// Move kinds (bits 14-15).
constexpr int MoveNormal = 0x0000;
constexpr int MoveCastle = 0x4000;
constexpr int MovePromote = 0x8000;
constexpr int MoveEnPassant = 0xC000;
constexpr int MoveFlags = 0xC000;

// Promotions: kind and promotion-kind bits together.
constexpr int MovePromoteKnight = 0x8000;
constexpr int MovePromoteBishop = 0x9000;
constexpr int MovePromoteRook = 0xA000;
constexpr int MovePromoteQueen = 0xB000;

// Text of the null move.
inline constexpr char NullMoveString[] = "null";
// Smallest buffer move_to_string writes into.
constexpr int MoveStringSize = 6;

// A move word from origin and destination squares (board codes), kind normal.
inline int move_make(int from, int to) { return (SquareTo64[from] << 6) | SquareTo64[to]; }
// A move word from origin and destination squares with kind (and promotion) bits.
inline int move_make_flags(int from, int to, int flags) { return (SquareTo64[from] << 6) | SquareTo64[to] | flags; }
// 64-index of the origin.
inline int move_from_64(int move) { return (move >> 6) & 63; }
// 64-index of the destination.
inline int move_to_64(int move) { return move & 63; }
// Origin square (board code).
inline int move_from(int move) { return SquareFrom64[(move >> 6) & 63]; }
// Destination square (board code).
inline int move_to(int move) { return SquareFrom64[move & 63]; }
// Kind bits (MoveNormal, MoveCastle, MovePromote, MoveEnPassant).
inline int move_kind(int move) { return move & MoveFlags; }
// Promotion field 0..3 (knight, bishop, rook, queen).
inline int move_promote_kind(int move) { return (move >> 12) & 3; }
// Whether the move is a castling.
inline bool move_is_castle(int move) { return (move & MoveFlags) == MoveCastle; }
// Whether the move is a promotion.
inline bool move_is_promote(int move) { return (move & MoveFlags) == MovePromote; }
// Whether the move is an en-passant capture.
inline bool move_is_en_passant(int move) { return (move & MoveFlags) == MoveEnPassant; }
// Whether the move is of the normal kind.
inline bool move_is_normal(int move) { return (move & MoveFlags) == MoveNormal; }

// Whether the word fits in 16 bits and is neither MoveNone nor MoveNull.
bool move_is_ok(int move);
// The small predicates below run for most moves the search considers; as
// header bodies they inline into every caller.

// The piece a promotion creates (colour from the destination rank).
inline int move_promote(int move) {
   int piece = PromotePiece[move_promote_kind(move)];
   int to = move_to(move);
   return piece | (square_rank(to) == Rank8 ? WhiteFlag : BlackFlag);
}
// Canonical order key 0..16383: origin, then destination, then promotion kind.
inline int move_order(int move) { return ((move & 0xFFF) << 2) | move_promote_kind(move); }
// Whether the move captures on this board (en passant included). A castle
// takes nothing, though its king's target may hold the king or its rook.
inline bool move_is_capture(int move, const board_t * board) {
   return move_is_en_passant(move) || (board->square[move_to(move)] != Empty && !move_is_castle(move));
}
// Whether the move promotes to a knight, bishop or rook.
inline bool move_is_under_promote(int move) { return move_is_promote(move) && move_promote_kind(move) != 3; }
// Whether the move is a promotion, an en-passant capture or a capture.
inline bool move_is_tactical(int move, const board_t * board) {
   return (move & 0x8000) != 0 || (board->square[move_to(move)] != Empty && !move_is_castle(move));
}
// The piece the move captures on this board (Empty for none).
inline int move_capture(int move, const board_t * board) {
   if (move_is_en_passant(move)) return piece_pawn_opp(board->square[move_from(move)]);
   if (move_is_castle(move)) return Empty;
   return board->square[move_to(move)];
}

// Writes the UCI text of the move, a castle as the king's two-file step; false (nothing written) when size < 6.
bool move_to_string(int move, char string[], int size);
// Writes the UCI text of a move of the board's game: as move_to_string, but on
// a Chess960 board a castle is the king taking its own rook (no board: standard
// text); false when size < 6.
bool move_to_uci(int move, const board_t * board, char string[], int size);
// The move named by UCI text on this board (on a Chess960 board a castle is
// the king taking its own rook); MoveNone when the text is malformed.
int move_from_string(const char string[], const board_t * board);

#endif // !defined QUORVIL_POSITION_MOVE_H
