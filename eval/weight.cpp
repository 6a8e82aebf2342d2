// weight.cpp: an evaluation weight option read as a weight.

#include "eval/weight.h"

#include "frontend/option.h"

int option_get_weight(const char name[]) {

   // Any percentage a GUI or a tuner sends is used, as far as percent * 256
   // + 50 stays within an int; the terms that the weight multiplies keep
   // their own products and stored fields in range.
   int percent = option_get_int(name);
   if (percent < WeightPercentMin) percent = WeightPercentMin;
   if (percent > WeightPercentMax) percent = WeightPercentMax;

   return (percent * 256 + 50) / 100;
}
