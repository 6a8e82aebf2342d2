// random_play.cpp: the seeded generator of the tests' random games.

#include "tests/support/random_play.h"

uint64_t prng_t::next() {
   uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
   z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
   return z ^ (z >> 31);
}

int prng_t::below(int n) {
   return int(next() % uint64_t(n));
}
