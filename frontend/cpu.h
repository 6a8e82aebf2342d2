// cpu.h: which of the x86-64-v3 features the processor lacks. The
// quorvil-avx2 executable is compiled for all of them and refuses to start
// without one; the tests ask the same question before they run it.

#ifndef QUORVIL_FRONTEND_CPU_H
#define QUORVIL_FRONTEND_CPU_H

#include <cstdio>

// Writes the names of the x86-64-v3 features this processor lacks into names,
// separated by blanks (empty when it has them all); returns how many it lacks.
// Static: each file that asks gets its own copy, compiled for that file's
// processor, so the linker can never hand the start-up check a v3 copy.
static inline int cpu_missing_v3(char names[], int size) {

   // the processor's feature bits, read once; also needed before main
   __builtin_cpu_init();

   // the avx test also asks whether the system saves the wide registers
   const struct {
      const char * name;
      bool present;
   } features[] = {
      { "AVX", __builtin_cpu_supports("avx") != 0 },
      { "AVX2", __builtin_cpu_supports("avx2") != 0 },
      { "BMI1", __builtin_cpu_supports("bmi") != 0 },
      { "BMI2", __builtin_cpu_supports("bmi2") != 0 },
      { "F16C", __builtin_cpu_supports("f16c") != 0 },
      { "FMA", __builtin_cpu_supports("fma") != 0 },
      { "LZCNT", __builtin_cpu_supports("lzcnt") != 0 },
      { "MOVBE", __builtin_cpu_supports("movbe") != 0 },
   };

   int missing = 0;
   int length = 0;
   if (size > 0) names[0] = '\0';

   for (const auto & feature : features) {
      if (feature.present) continue;
      if (length >= 0 && length < size) {
         const int written = snprintf(names + length, size_t(size - length), "%s%s", missing > 0 ? " " : "", feature.name);
         length = written < 0 ? -1 : length + written;
      }
      missing++;
   }

   return missing;
}

#endif // !defined QUORVIL_FRONTEND_CPU_H
