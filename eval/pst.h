// pst.h: the filling of the piece-square table (position/pst.h) from small
// base tables and the placement weights.

#ifndef QUORVIL_EVAL_PST_H
#define QUORVIL_EVAL_PST_H

#include "position/pst.h"

// Fills Pst from the base tables and the weight options; run once before any set-up.
void pst_init();

#endif // !defined QUORVIL_EVAL_PST_H
