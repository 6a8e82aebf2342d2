// colour.h: the colour helpers live with the piece codes; this header only
// forwards to them for readers that think of colours apart.

#ifndef QUORVIL_POSITION_COLOUR_H
#define QUORVIL_POSITION_COLOUR_H

#include "position/piece.h"

#endif // !defined QUORVIL_POSITION_COLOUR_H
