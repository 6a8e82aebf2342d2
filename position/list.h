// list.h: the fixed-size move list (up to 255 move words, each with a
// signed 16-bit sort value), kept on the stack of its user.

#ifndef QUORVIL_POSITION_LIST_H
#define QUORVIL_POSITION_LIST_H

#include <cstdint>

#include "position/board.h"
#include "position/move.h"

// Entries of a list; one more than the moves it may hold (sort sentinel).
constexpr int ListSize = 256;

struct list_t {
   int size;
   uint16_t move[ListSize];
   int16_t value[ListSize];
};

// A move predicate for list_filter.
typedef bool (*move_test_t)(int move, board_t * board);

// Empties the list.
inline void list_clear(list_t * list) { list->size = 0; }
// Appends a move with value 0.
inline void list_add(list_t * list, int move) { list->move[list->size] = uint16_t(move); list->value[list->size] = 0; list->size++; }
// Appends a move with a value.
inline void list_add_value(list_t * list, int move, int value) { list->move[list->size] = uint16_t(move); list->value[list->size] = int16_t(value); list->size++; }
// Number of moves held.
inline int list_size(const list_t * list) { return list->size; }
// Move at a position.
inline int list_move(const list_t * list, int pos) { return list->move[pos]; }
// Value at a position.
inline int list_value(const list_t * list, int pos) { return list->value[pos]; }
// Whether the list holds no move.
inline bool list_is_empty(const list_t * list) { return list->size == 0; }

// Whether the pointer is not null and size < 256 (as unsigned).
bool list_is_ok(const list_t * list);
// Removes the entry at pos, keeping the order of the others.
void list_remove(list_t * list, int pos);
// Copies size, moves and values.
void list_copy(list_t * dst, const list_t * src);
// Sorts by value, highest first, stably.
void list_sort(list_t * list);
// Whether the move occurs in the list.
bool list_contain(const list_t * list, int move);
// Same as list_contain.
inline bool list_contains(const list_t * list, int move) { return list_contain(list, move); }
// Gives each move the value -move_order(move) (canonical order after list_sort).
void list_note(list_t * list);
// Keeps exactly the moves m for which test(m, board) == keep, in order, with their values.
void list_filter(list_t * list, board_t * board, move_test_t test, bool keep);

#endif // !defined QUORVIL_POSITION_LIST_H
