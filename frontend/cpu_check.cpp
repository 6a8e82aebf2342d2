// cpu_check.cpp: the start-up check of the quorvil-avx2 executable. Every
// other file of that executable is compiled for x86-64-v3, and a processor
// without one of those features would die of an illegal instruction
// somewhere in the first line of code, or worse, in the middle of a game.
// This file alone is compiled for plain x86-64 (and outside link-time
// optimisation, which would recompile it for v3) and runs first: its
// constructor has a priority, so it comes before every static initialiser
// of the engine and before main.

#ifdef QUORVIL_CPU_CHECK_V3

#include <cstdio>

#include <unistd.h>

#include "frontend/cpu.h"

__attribute__((constructor(101))) static void cpu_check_v3() {

   char missing[128];
   if (cpu_missing_v3(missing, int(sizeof(missing))) == 0) return;

   fprintf(stderr, "quorvil-avx2 needs an x86-64-v3 processor; this one lacks %s. Run the generic quorvil instead.\n", missing);

   // _exit: nothing compiled for v3 may run, not even an exit handler
   _exit(1);
}

#endif // defined QUORVIL_CPU_CHECK_V3
