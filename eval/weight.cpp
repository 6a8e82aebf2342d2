// weight.cpp: an evaluation weight option read as a weight.

#include "eval/weight.h"

#include "base/option.h"

uint32_t WeightDate = 0;

int option_get_weight(const char name[]) {

   // kept within 31 bits and never 0 (eval_stamp shifts it; 0 marks an empty entry)
   WeightDate = (WeightDate + 1) & 0x7FFFFFFF;
   if (WeightDate == 0) WeightDate = 1;

   // Any percentage a GUI or a tuner sends is used, as far as percent * 256
   // + 50 stays within an int; the terms that the weight multiplies keep
   // their own products and stored fields in range.
   int percent = option_get_int(name);
   if (percent < WeightPercentMin) percent = WeightPercentMin;
   if (percent > WeightPercentMax) percent = WeightPercentMax;

   return (percent * 256 + 50) / 100;
}
