// vector.cpp: the king-distance table.

#include "position/vector.h"

int Distance[DeltaNb];

void vector_init() {
   // 1. wrapping deltas stay -1
   for (int i = 0; i < DeltaNb; i++) Distance[i] = -1;
   // 2. every reachable rank and file difference
   for (int dr = -7; dr <= 7; dr++) {
      for (int df = -7; df <= 7; df++) {
         int adr = dr < 0 ? -dr : dr;
         int adf = df < 0 ? -df : df;
         Distance[DeltaOffset + 16 * dr + df] = adr > adf ? adr : adf;
      }
   }
}
