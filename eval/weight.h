// weight.h: the evaluation weights: a percentage option read as a weight
// where 256 means 100 %, and a term scaled by such a weight.

#ifndef QUORVIL_EVAL_WEIGHT_H
#define QUORVIL_EVAL_WEIGHT_H

#include <climits>
#include <cstdint>

// The percentages an evaluation weight option can take: the widest range
// for which percent * 256 + 50 fits an int; beyond it a value acts as the
// nearer bound.
constexpr int WeightPercentMin = INT_MIN / 256;
constexpr int WeightPercentMax = (INT_MAX - 50) / 256;

// An evaluation weight option (percent, declared 0 .. 400) as a weight where 256 means 100 %.
int option_get_weight(const char name[]);
// The count of weights read so far (from 1 once any is read): every read may
// change a weight, so a score cached under an older count is stale. Written
// only while no search runs, like the weights themselves.
extern uint32_t WeightDate;
// A value times a weight, divided by 256 toward zero: in 64 bits, since large
// weights leave the int range; for a term whose weighted value fits an int.
inline int option_weigh(int value, int weight) {
   // the default weight is 256, and value * 256 / 256 is value itself
   if (weight == 256) return value;
   return int((int64_t(value) * weight) / 256);
}
// A value times a weight, divided by 256 toward zero, for a 16-bit field: in
// 64 bits, since large weights leave the int range, and held at the field's
// bounds, which large weights pass too.
inline int16_t option_weigh16(int value, int weight) {
   int64_t weighted = (int64_t(value) * weight) / 256;
   if (weighted > INT16_MAX) return INT16_MAX;
   if (weighted < INT16_MIN) return INT16_MIN;
   return int16_t(weighted);
}

#endif // !defined QUORVIL_EVAL_WEIGHT_H
