// list.cpp: move-list operations.

#include "position/list.h"

#include <cassert>

bool list_is_ok(const list_t * list) {
   if (list == nullptr) return false;
   return unsigned(list->size) < unsigned(ListSize);
}

void list_remove(list_t * list, int pos) {
   assert(list_is_ok(list));
   assert(pos >= 0 && pos < list->size);
   for (int i = pos; i < list->size - 1; i++) {
      list->move[i] = list->move[i + 1];
      list->value[i] = list->value[i + 1];
   }
   list->size--;
}

void list_copy(list_t * dst, const list_t * src) {
   assert(dst != nullptr);
   assert(list_is_ok(src));
   dst->size = src->size;
   for (int i = 0; i < src->size; i++) {
      dst->move[i] = src->move[i];
      dst->value[i] = src->value[i];
   }
}

void list_sort(list_t * list) {
   assert(list_is_ok(list));

   // 1. sentinel: no value is smaller, so every shift stops at the end
   int size = list->size;
   list->value[size] = -32768;

   // 2. insertion from the end; a tie stops the shift, which keeps the sort
   // stable. A move not below its successor stays where it is, and is left
   // untouched: the shift loop would stop at once and store it back in place.
   for (int i = size - 2; i >= 0; i--) {
      const int16_t value = list->value[i];
      if (value >= list->value[i + 1]) continue;
      const uint16_t move = list->move[i];
      int j = i;
      do {
         list->move[j] = list->move[j + 1];
         list->value[j] = list->value[j + 1];
         j++;
      } while (value < list->value[j + 1]);
      assert(j < size);
      list->move[j] = move;
      list->value[j] = value;
   }
}

bool list_contain(const list_t * list, int move) {
   assert(list_is_ok(list));
   for (int i = 0; i < list->size; i++) {
      if (list->move[i] == move) return true;
   }
   return false;
}

void list_note(list_t * list) {
   assert(list_is_ok(list));
   for (int i = 0; i < list->size; i++) list->value[i] = int16_t(-move_order(list->move[i]));
}

void list_filter(list_t * list, board_t * board, move_test_t test, bool keep) {
   assert(list_is_ok(list));
   assert(board != nullptr);
   assert(test != nullptr);
   int pos = 0;
   for (int i = 0; i < list->size; i++) {
      int move = list->move[i];
      if (test(move, board) == keep) {
         list->move[pos] = list->move[i];
         list->value[pos] = list->value[i];
         pos++;
      }
   }
   list->size = pos;
}
