// random_play.h: the seeded generator (splitmix64) that drives the tests'
// random games, so every run plays the same games.

#ifndef QUORVIL_TESTS_SUPPORT_RANDOM_PLAY_H
#define QUORVIL_TESTS_SUPPORT_RANDOM_PLAY_H

#include <cstdint>

struct prng_t {
   uint64_t state; // the seed, then the generator's position in its sequence
   // The next 64-bit number of the sequence.
   uint64_t next();
   // A number from 0 to n - 1 (n > 0), taken from the next one.
   int below(int n);
};

#endif // !defined QUORVIL_TESTS_SUPPORT_RANDOM_PLAY_H
