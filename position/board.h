// board.h: the position record. The same position is held three ways at
// once (mailbox, piece and pawn lists, counters and bit sets) so that no
// reader ever scans the squares during search; plus the game state, the
// three keys, the running piece-square sums and the stack of earlier keys.

#ifndef QUORVIL_POSITION_BOARD_H
#define QUORVIL_POSITION_BOARD_H

#include <cstdint>

#include "position/piece.h"
#include "position/square.h"

// Castling rights.
constexpr int CastleWhiteKingSide = 1;
constexpr int CastleWhiteQueenSide = 2;
constexpr int CastleBlackKingSide = 4;
constexpr int CastleBlackQueenSide = 8;
constexpr int CastleNone = 0;
constexpr int CastleAll = 15;
// Rights per board: index 0..3 of a right is the bit number of its flag.
constexpr int CastleNb = 4;

// Keys of earlier positions the board can hold.
constexpr int StackSize = 4096;
// The longest line from the root a search plays on a board, and the
// capacity of a PV (terminator included): the search's and the move
// picker's stacks are this deep.
constexpr int MaxHeight = 256;
// A set-up clock larger than this is stored as this value: any clock above
// 100 already means a draw by the fifty-move rule, and the cap leaves
// StackSize - SetupClockMax entries of key stack for the moves played later.
constexpr int SetupClockMax = 1024;
// The largest full-move number a board takes at set-up: its plies, with
// every move a key stack holds after it, stay far inside an int.
constexpr int BoardMoveNumberMax = 999999999;
// Room on the key stack that every caller playing moves on a set-up board
// may rely on: game moves plus search plies must stay within it.
constexpr int StackRoomMin = StackSize - SetupClockMax;

struct board_t {
   int square[256]; // piece code, Empty or Edge
   int list_index[256]; // position of the man in its list, -1 if none
   int piece_list[2][32]; // non-pawn men, king first, ended by SquareNone
   int piece_count[2];
   int pawn_list[2][16]; // pawns, ended by SquareNone
   int pawn_count[2];
   int total_count; // men of both colours, pawns included
   int kind_count[16]; // men per 12-index (entries 0..11 used)
   int pawn_file_bits[2][16]; // per colour and file code, bit (relative rank - 4)
   uint64_t colour_bits[2]; // per colour, the squares of its men as 64-index bits
   uint64_t kind_bits[12]; // per 12-index, the squares of those men as 64-index bits
   int turn; // side to move
   int castle_flags; // rights still held
   int ep_square; // square behind a pawn just advanced two, if it can be taken
   int reversible_plies; // plies since the last capture or pawn move
   int stack_size; // keys in key_stack
   int pst_opening; // piece-square sum, opening stage
   int pst_endgame; // piece-square sum, endgame stage
   uint64_t key; // position key
   uint64_t pawn_key; // pawns only
   uint64_t material_key; // men per kind
   // the castling geometry of the game, fixed at set-up (kept apart from the
   // game state above, which making and unmaking save and restore in one run)
   int castle_rook[CastleNb]; // per right, the square of its rook (set up with the rights)
   uint64_t castle_empty[CastleNb]; // per right, the squares the king and rook cross or reach, but their own
   uint8_t castle_mask[256]; // per square, the rights that survive a move from or to it
   bool chess960; // castles are written and read as the king taking its own rook
   // the game's ply (0 with White to move at move 1) less stack_size: every
   // move and null move pushes one key, so making and unmaking keep the ply
   // without touching this field; only a cut of the key stack moves it
   int ply_base;
   uint64_t key_stack[StackSize]; // keys of earlier positions, oldest first
};

// Square of the king of a colour.
inline int board_king(const board_t * board, int colour) { return board->piece_list[colour][0]; }
// Per colour and square, 1 << (relative rank - Rank1): the pawn_file_bits bit of a pawn there.
struct board_pawn_bits_t { uint8_t bit[2][256]; };
inline constexpr board_pawn_bits_t BoardPawnBits = [] {
   board_pawn_bits_t table {};
   for (int colour = 0; colour < 2; colour++) {
      for (int square = 0; square < 256; square++) {
         const int rank = (square >> 4) ^ (colour == 0 ? 0 : 15);
         if (rank >= Rank1 && rank <= Rank8) table.bit[colour][square] = uint8_t(1 << (rank - Rank1));
      }
   }
   return table;
}();
// The pawn_file_bits bit of a pawn of the colour on the square; the table
// holds the shift of its relative rank, one load in place of the arithmetic.
inline int board_pawn_bit(int square, int colour) { return BoardPawnBits.bit[colour][square]; }
// The colour_bits bit of a square.
inline uint64_t board_square_bit(int square) { return uint64_t(1) << SquareTo64[square]; }
// The game's ply: 0 with White to move at move 1, 1 with Black to move, 2 at move 2 ...
inline int board_game_ply(const board_t * board) { return board->ply_base + board->stack_size; }
// The full-move number of the position, as a FEN writes it (1 and up).
inline int board_move_number(const board_t * board) { return board_game_ply(board) / 2 + 1; }
// Keys the key stack can still take.
inline int board_stack_room(const board_t * board) { return StackSize - board->stack_size; }
// The right a castle uses, from the king's target (g- or c-file, rank of its colour): 0..3.
inline int castle_index(int king_to) { return (square_rank(king_to) == Rank8 ? 2 : 0) + (square_file(king_to) == FileG ? 0 : 1); }
// The rook's target of a castle: beside the king's target, towards the centre.
inline int castle_rook_to(int king_to) { return square_file(king_to) == FileG ? king_to - 1 : king_to + 1; }
// The king's target of a right: the g-file for the king side, the c-file for the queen side.
inline int castle_king_to(int index) { return square_make((index & 1) == 0 ? FileG : FileC, index < 2 ? Rank1 : Rank8); }

// Whether the pointer names a board (consistency assertions).
bool board_is_ok(const board_t * board);
// Whether the colour and kind bit sets hold exactly the squares of the men (debug assertions).
bool board_bits_is_ok(const board_t * board);
// Empties the mailbox (frame Edge, playable squares Empty) and resets the game fields.
void board_clear(board_t * board);
// Copies the position: every field, and the key stack up to its size.
void board_copy(board_t * dst, const board_t * src);

// Builds lists, counts, bits, sums, key stack and keys (move number 1) from a filled mailbox: null, or
// why the board cannot be played (it is then not a board to use).
const char * board_init_list(board_t * board);
// Sets the full-move number of the position (1 and up; the side to move and
// the key stack as they are): the moves made later count on from it.
void board_set_move_number(board_t * board, int number);
// Whether the right's king and rook stand where the right needs them: the king on its colour's
// first rank and the rook of castle_rook on that rank on the right's side of it.
bool board_castle_is_ok(const board_t * board, int index);
// Whether the side that just moved is not in check.
bool board_is_legal(const board_t * board);
// Whether the side to move is in check.
bool board_is_check(const board_t * board);
// The opening piece-square sum computed from scratch.
int board_opening(const board_t * board);
// The endgame piece-square sum computed from scratch.
int board_endgame(const board_t * board);

#endif // !defined QUORVIL_POSITION_BOARD_H
