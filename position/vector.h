// vector.h: deltas (to - from) and increments on the 16 x 16 board, and the
// king-distance table indexed by delta.

#ifndef QUORVIL_POSITION_VECTOR_H
#define QUORVIL_POSITION_VECTOR_H

// Delta tables are indexed by delta + DeltaOffset.
constexpr int DeltaNone = 0;
constexpr int DeltaOffset = 119;
constexpr int DeltaNb = 239;

// The increment table is indexed by increment + IncOffset.
constexpr int IncNone = 0;
constexpr int IncOffset = 17;
constexpr int IncNb = 35;

// King distance of each delta; -1 for the deltas whose file part wraps. Filled by vector_init.
extern int Distance[DeltaNb];

// Fills Distance; run once at start-up.
void vector_init();

// Whether the delta lies in -119..119 and its file part does not wrap.
inline bool delta_is_ok(int delta) { return delta >= -119 && delta <= 119 && (delta & 0xF) != 8; }
// Whether the value is one of the eight line increments (+-1, +-15, +-16, +-17).
inline bool inc_is_ok(int inc) {
   switch (inc) {
   case -17: case -16: case -15: case -1: case +1: case +15: case +16: case +17: return true;
   default: return false;
   }
}
// King distance between two playable squares.
inline int square_distance(int square_1, int square_2) { return Distance[DeltaOffset + square_2 - square_1]; }

#endif // !defined QUORVIL_POSITION_VECTOR_H
