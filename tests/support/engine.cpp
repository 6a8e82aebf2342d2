// engine.cpp: in-process start-up for unit tests.

#include "tests/support/engine.h"

#include "frontend/protocol.h"

void engine_setup() {

   static bool done = false;
   if (done) return;
   done = true;

   loop_startup();

   // what the command loop does before reading its first line
   loop_reset();

   // what the first isready does
   init();
}
