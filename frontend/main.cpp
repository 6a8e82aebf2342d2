// main.cpp: the program entry: either the UCI dialogue or a command-line tool.

#include <cstdio>
#include <cstring>

#include "frontend/protocol.h"
#include "frontend/tools.h"
#include "frontend/util.h"

int main(int argc, char * argv[]) {

   util_init();

   // the command-line tools print no banner: their output is theirs alone
   if (argc >= 2) {
      if (strcmp(argv[1], "perft") == 0) {
         loop_startup();
         return perft_command(argc - 2, argv + 2);
      }
      if (strcmp(argv[1], "eval") == 0) {
         loop_startup();
         return eval_command(argc - 2, argv + 2);
      }
      if (strcmp(argv[1], "bench") == 0) {
         loop_startup();
         return bench_command(argc - 2, argv + 2);
      }
   }

   // the banner comes before any command is read; it is not a UCI message
   fputs("Quorvil 2.0 UCI by Brannoch\n", stdout);

   loop_startup();

   loop();
}
