// eval.h: the static evaluation: piece-square sums, material and pawn
// records, mobility, king shelter, passed pawns and patterns, blended by the
// game phase, with the draw knowledge applied; and its terms one by one.

#ifndef QUORVIL_EVAL_EVAL_H
#define QUORVIL_EVAL_EVAL_H

#include <cstdint>

#include "eval/material.h"
#include "eval/pawn.h"
#include "position/board.h"

// The number of entries of the evaluation cache (a power of two): 64 KB,
// which stays in the processor's own cache beside the search's hot data. A
// 1 MB table hit more often but cost more time waiting for memory than the
// evaluations it saved.
constexpr uint32_t EvalEntryCount = 4096;

// One cached evaluation: a pure function of the position (the key), the
// weights in force (their date) and the game's castling rules.
struct eval_entry_t {
   uint64_t key; // the board's position key
   uint32_t stamp; // eval_stamp() when stored; 0, which no stamp is, in an empty entry
   int32_t value; // eval(), side to move's point of view
};

// The evaluation entries of one thread, stored as the other caches are (eval/cache.h).
struct eval_table_t {
   eval_entry_t * table; // EvalEntryCount entries, null before eval_alloc
   uint32_t entry_count;
   uint32_t index_mask; // entry_count - 1
};

// The material, pawn and evaluation caches of one searching thread (a part
// of its thread record): every evaluation reads and fills the caller's own.
struct eval_cache_t {
   material_t material[1];
   pawn_t pawn[1];
   eval_table_t score[1]; // the evaluation entries, by the low bits of the position key (no storage before eval_alloc)
};

// The terms of one static evaluation, each an opening/endgame pair from
// White's point of view, for the eval tool and the tests; eval() itself
// never fills one.
struct eval_terms_t {
   int material[2]; // material record
   int pst[2]; // piece-square sums kept by the board
   int pawn[2]; // pawn-structure record
   int mobility[2]; // eval_piece: mobility and seventh rank
   int king[2]; // eval_king: king shelter (opening only)
   int passer[2]; // eval_passer: passed pawns
   int pattern[2]; // eval_pattern: trapped and blocked men
   int phase; // 0 (all pieces on) .. 256
   bool draw[2]; // White, Black: cannot win
   int value; // eval(), side to move's point of view
};

// Reads the "Piece Activity", "King Safety" and "Passed Pawns" weights.
void eval_init();

// The static evaluation of the board from the side to move's point of view, within +-ValueEvalInf.
int eval(const board_t * board, eval_cache_t * cache);
// eval() computed afresh, without the evaluation cache (its slow reference).
int eval_comp(const board_t * board, eval_cache_t * cache);
// Gives a cache without evaluation entries its entries, empty (one that has them keeps them:
// their stamps tell the stale ones). Without them eval computes every score afresh.
void eval_alloc(eval_cache_t * cache);
// Releases the evaluation entries of a cache.
void eval_free(eval_cache_t * cache);

// Adds the mobility and seventh-rank term.
void eval_piece(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame);
// Adds the king-shelter term (opening only).
void eval_king(const board_t * board, const material_info_t * mat_info, const pawn_info_t * pawn_info, int * opening, int * endgame);
// Adds the passed-pawn term.
void eval_passer(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame);
// Whether the colour's pawn on the square outruns the enemy king.
bool unstoppable_passer(const board_t * board, int pawn, int colour);
// Adds the fixed patterns (trapped bishops, blocked bishops and rooks).
void eval_pattern(const board_t * board, int * opening, int * endgame);

// Recomputes every term of the static evaluation of the board into *terms.
void eval_terms(const board_t * board, eval_cache_t * cache, eval_terms_t * terms);

#endif // !defined QUORVIL_EVAL_EVAL_H
