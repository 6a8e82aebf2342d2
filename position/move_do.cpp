// move_do.cpp: making and unmaking moves. Making updates every field by
// small increments; unmaking copies the sums and keys back from the undo
// record and reinserts men at their saved list positions, so the lists come
// back in exactly their former order.

#include "position/move_do.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "position/hash.h"
#include "position/move.h"
#include "position/pst.h"
#include "position/random.h"

// The game state block of the board: its fields from turn on (see board_state_t).
static inline void board_save_state(const board_t * board, board_state_t * state) {
   memcpy(state, reinterpret_cast<const char *>(board) + offsetof(board_t, turn), sizeof(board_state_t));
}

static inline void board_load_state(board_t * board, const board_state_t * state) {
   memcpy(reinterpret_cast<char *>(board) + offsetof(board_t, turn), state, sizeof(board_state_t));
}

void square_clear(board_t * board, int square, int piece, bool update) {
   assert(board != nullptr);
   assert(square_is_ok(square));
   assert(piece_is_ok(piece));
   assert(board->square[square] == piece);

   int colour = piece_colour(piece);
   int k = PieceTo12[piece];

   // 1.
   board->square[square] = Empty;
   int pos = board->list_index[square];
   assert(pos >= 0);
   board->list_index[square] = -1;

   // 2. close the gap in the list
   bool pawn = piece_is_pawn(piece);
   int * list = pawn ? board->pawn_list[colour] : board->piece_list[colour];
   int * count = pawn ? &board->pawn_count[colour] : &board->piece_count[colour];
   int size = *count - 1;
   for (int i = pos; i < size; i++) {
      list[i] = list[i + 1];
      board->list_index[list[i]] = i;
   }
   *count = size;
   list[size] = SquareNone;

   // 3.
   if (pawn) board->pawn_file_bits[colour][square_file(square)] ^= board_pawn_bit(square, colour);
   board->colour_bits[colour] ^= board_square_bit(square);
   board->kind_bits[k] ^= board_square_bit(square);

   // 4.
   board->kind_count[k]--;
   board->total_count--;

   // 5.
   if (update) {
      int s = SquareTo64[square];
      board->pst_opening -= Pst[k][s][Opening];
      board->pst_endgame -= Pst[k][s][Endgame];
      uint64_t key = hash_piece_key(piece, square);
      board->key ^= key;
      if (pawn) board->pawn_key ^= key;
      board->material_key ^= hash_material_slot(k, board->kind_count[k]);
   }
}

void square_set(board_t * board, int square, int piece, int pos, bool update) {
   assert(board != nullptr);
   assert(square_is_ok(square));
   assert(piece_is_ok(piece));
   assert(board->square[square] == Empty);

   int colour = piece_colour(piece);
   int k = PieceTo12[piece];

   // 1.
   board->square[square] = piece;

   // 2. open a gap at pos
   bool pawn = piece_is_pawn(piece);
   int * list = pawn ? board->pawn_list[colour] : board->piece_list[colour];
   int * count = pawn ? &board->pawn_count[colour] : &board->piece_count[colour];
   int size = *count;
   assert(pos >= 0 && pos <= size && size < (pawn ? 8 : 16));
   *count = size + 1;
   list[size + 1] = SquareNone;
   for (int i = size - 1; i >= pos; i--) {
      list[i + 1] = list[i];
      board->list_index[list[i + 1]] = i + 1;
   }
   list[pos] = square;
   board->list_index[square] = pos;

   // 3.
   if (pawn) board->pawn_file_bits[colour][square_file(square)] ^= board_pawn_bit(square, colour);
   board->colour_bits[colour] ^= board_square_bit(square);
   board->kind_bits[k] ^= board_square_bit(square);

   // 4.
   board->kind_count[k]++;
   board->total_count++;

   // 5.
   if (update) {
      int s = SquareTo64[square];
      board->pst_opening += Pst[k][s][Opening];
      board->pst_endgame += Pst[k][s][Endgame];
      uint64_t key = hash_piece_key(piece, square);
      board->key ^= key;
      if (pawn) board->pawn_key ^= key;
      board->material_key ^= hash_material_slot(k, board->kind_count[k] - 1);
   }
}

void square_move(board_t * board, int from, int to, int piece, bool update) {
   assert(board != nullptr);
   assert(square_is_ok(from));
   assert(square_is_ok(to));
   assert(piece_is_ok(piece));
   assert(board->square[from] == piece);
   assert(board->square[to] == Empty);

   int colour = piece_colour(piece);

   // 1. same list position, new square
   int pos = board->list_index[from];
   assert(pos >= 0);
   board->square[from] = Empty;
   board->list_index[from] = -1;
   board->square[to] = piece;
   board->list_index[to] = pos;
   uint64_t move_bits = board_square_bit(from) ^ board_square_bit(to);
   board->colour_bits[colour] ^= move_bits;
   board->kind_bits[PieceTo12[piece]] ^= move_bits;
   if (piece_is_pawn(piece)) {
      board->pawn_list[colour][pos] = to;
      // 2.
      board->pawn_file_bits[colour][square_file(from)] ^= board_pawn_bit(from, colour);
      board->pawn_file_bits[colour][square_file(to)] ^= board_pawn_bit(to, colour);
   } else {
      board->piece_list[colour][pos] = to;
   }

   // 3.
   if (update) {
      int k = PieceTo12[piece];
      int s_from = SquareTo64[from];
      int s_to = SquareTo64[to];
      board->pst_opening += Pst[k][s_to][Opening] - Pst[k][s_from][Opening];
      board->pst_endgame += Pst[k][s_to][Endgame] - Pst[k][s_from][Endgame];
      uint64_t key = hash_piece_key(piece, from) ^ hash_piece_key(piece, to);
      board->key ^= key;
      if (piece_is_pawn(piece)) board->pawn_key ^= key;
   }
}

// Moves the king and the rook of a castle between the two pairs of squares
// (from king_from, rook_from to king_to, rook_to, or back). The common case
// moves each man in turn; when the king's target is not free (it stays, or
// lands where its rook stood) both are lifted first and put down at their
// list positions, so the lists keep their order either way.
static inline void castle_move(board_t * board, int king_from, int king_to, int rook_from, int rook_to, int colour, bool update) {
   const int king = KingFlag | colour_flag(colour);
   const int rook = RookFlag | colour_flag(colour);
   if (board->square[king_to] == Empty) {
      square_move(board, king_from, king_to, king, update);
      if (rook_from != rook_to) square_move(board, rook_from, rook_to, rook, update);
   } else {
      const int rook_pos = board->list_index[rook_from];
      square_clear(board, rook_from, rook, update);
      square_clear(board, king_from, king, update);
      square_set(board, king_to, king, 0, update);
      square_set(board, rook_to, rook, rook_pos, update);
   }
}

// castle_move for move_do, out of line: castles are rare, and inlined there
// the body costs every other move some instructions (move_undo is not
// slowed by it; there it stays inline).
[[gnu::noinline]] static void castle_move_do(board_t * board, int king_from, int king_to, int rook_from, int rook_to, int colour) {
   castle_move(board, king_from, king_to, rook_from, rook_to, colour, true);
}

// flatten: the square helpers are inlined with their update flag known, the same work without the calls;
// no-tree-slp-vectorize: GCC would pair the two piece-square sums in vector
// registers, more instructions than the two additions (the same sums); clang has no such option
#if defined(__clang__)
[[gnu::flatten]]
#else
[[gnu::flatten, gnu::optimize("no-tree-slp-vectorize")]]
#endif
void move_do(board_t * board, int move, undo_t * undo) {
   assert(board != nullptr);
   assert(move_is_ok(move));
   assert(undo != nullptr);
   // callers keep game moves plus search plies within the stack
   assert(board->stack_size < StackSize);

   // 1.
   int from = move_from(move);
   int to = move_to(move);
   int me = board->turn;
   int opp = colour_opp(me);
   int piece = board->square[from];
   assert(piece_is_colour(piece, me));

   // 2. rights that survive a move touching these squares
   int old_flags = board->castle_flags;
   int new_flags = old_flags & board->castle_mask[from] & board->castle_mask[to];

   // 3. save
   undo->capture = false;
   board_save_state(board, &undo->state);

   // 4. push the old key
   board->key_stack[board->stack_size++] = board->key;

   // 5. turn and rights
   board->turn = opp;
   board->castle_flags = new_flags;
   // (most moves keep every right: Castle64[0] is 0, the table is not read then)
   board->key ^= Random64[RandomTurn];
   if (old_flags != new_flags) board->key ^= Castle64[old_flags ^ new_flags];

   // 6. the old en-passant square goes
   if (board->ep_square != SquareNone) {
      board->key ^= hash_ep_key(board->ep_square);
      board->ep_square = SquareNone;
   }

   // 7. a new one only when an enemy pawn could take
   if (piece_is_pawn(piece) && (to - from == 32 || to - from == -32)) {
      int pawn = PawnMake[opp];
      if (board->square[to - 1] == pawn || board->square[to + 1] == pawn) {
         board->ep_square = (from + to) / 2;
         board->key ^= hash_ep_key(board->ep_square);
      }
   }

   // 8. fifty-move counter
   board->reversible_plies++;
   if (piece_is_pawn(piece)) board->reversible_plies = 0;

   // 9. capture (a castle takes nothing, though its target may hold its own king or rook)
   int capture_square = move_is_en_passant(move) ? (to ^ 16) : to;
   int captured = board->square[capture_square];
   if (captured != Empty && !move_is_castle(move)) {
      assert(piece_is_colour(captured, opp) && !piece_is_king(captured));
      undo->capture = true;
      undo->capture_square = capture_square;
      undo->capture_piece = captured;
      undo->capture_index = board->list_index[capture_square];
      square_clear(board, capture_square, captured, true);
      board->reversible_plies = 0;
   }

   // 10. and 11. move (or promote) the man; a castle moves its king, then its rook
   if (move_is_castle(move)) {
      assert(board_castle_is_ok(board, castle_index(to)));
      castle_move_do(board, from, to, board->castle_rook[castle_index(to)], castle_rook_to(to), me);
   } else if (move_is_promote(move)) {
      undo->pawn_index = board->list_index[from];
      square_clear(board, from, piece, true);
      int promoted = move_promote(move);
      int pos = board->piece_count[me];
      while (pos > 0 && promoted > board->square[board->piece_list[me][pos - 1]]) pos--;
      square_set(board, to, promoted, pos, true);
   } else {
      square_move(board, from, to, piece, true);
   }

   assert(board_bits_is_ok(board));
}

// flatten: as in move_do
[[gnu::flatten]] void move_undo(board_t * board, int move, const undo_t * undo) {
   assert(board != nullptr);
   assert(move_is_ok(move));
   assert(undo != nullptr);

   // 1.
   int from = move_from(move);
   int to = move_to(move);
   int me = undo->state.turn;
   int piece = board->square[to];

   // 2. and 3. the castling rook and the man back (a promoted piece turns
   // into its pawn again)
   if (move_is_castle(move)) {
      castle_move(board, to, from, castle_rook_to(to), board->castle_rook[castle_index(to)], me, false);
   } else if (move_is_promote(move)) {
      square_clear(board, to, piece, false);
      square_set(board, from, PawnMake[me], undo->pawn_index, false);
   } else {
      square_move(board, to, from, piece, false);
   }

   // 4. the captured man returns to its old list position
   if (undo->capture) square_set(board, undo->capture_square, undo->capture_piece, undo->capture_index, false);

   // 5. state (the stack size saved is the one before the push)
   assert(board->stack_size > 0 && undo->state.stack_size == board->stack_size - 1);
   board_load_state(board, &undo->state);

   assert(board_bits_is_ok(board));
}

void move_do_null(board_t * board, undo_t * undo) {
   assert(board != nullptr);
   assert(undo != nullptr);
   assert(board->stack_size < StackSize);

   // 1. save
   board_save_state(board, &undo->state);

   // 2. push
   board->key_stack[board->stack_size++] = board->key;

   // 3. pass
   board->turn = colour_opp(board->turn);
   board->key ^= Random64[RandomTurn];

   // 4. no en passant after a pass
   if (board->ep_square != SquareNone) {
      board->key ^= hash_ep_key(board->ep_square);
      board->ep_square = SquareNone;
   }

   // 5. repetitions never look back across a null move
   board->reversible_plies = 0;
}

void move_undo_null(board_t * board, const undo_t * undo) {
   assert(board != nullptr);
   assert(undo != nullptr);
   assert(board->stack_size > 0);

   assert(undo->state.stack_size == board->stack_size - 1);
   board_load_state(board, &undo->state);
}
