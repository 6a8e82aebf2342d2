// pst.cpp: the storage of the piece-square table; eval/pst.cpp fills it.

#include "position/pst.h"

int16_t Pst[12][64][StageNb];
