// pv.h: principal variations, arrays of move words ended by MoveNone,
// holding at most MaxHeight entries with the terminator.

#ifndef QUORVIL_SEARCH_PV_H
#define QUORVIL_SEARCH_PV_H

#include <cstdint>

#include "position/board.h"

// The room pv_to_string asks for: enough for a full-length PV.
constexpr int PvStringSize = 512;

// Whether pv is not null, ends within 256 entries and holds only real moves (assertions only).
bool pv_is_ok(const uint16_t pv[]);
// Copies the moves of src and its terminator into dst.
void pv_copy(uint16_t dst[], const uint16_t src[]);
// Makes dst the move followed by the PV src (the node's best move, then its child's PV).
void pv_cat(uint16_t dst[], const uint16_t src[], int move);
// Writes the PV as UCI move texts separated by blanks; false, writing nothing, when size < 512.
bool pv_to_string(const uint16_t pv[], char string[], int size);
// As pv_to_string, each move written as move_to_uci writes it for a board of the PV's game.
bool pv_to_uci(const uint16_t pv[], const board_t * board, char string[], int size);

#endif // !defined QUORVIL_SEARCH_PV_H
