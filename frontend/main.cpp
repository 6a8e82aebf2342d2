// main.cpp: the program entry: either the UCI dialogue or a command-line tool.

#include <cstdio>

#include "base/util.h"
#include "frontend/init.h"
#include "frontend/protocol.h"
#include "frontend/tools.h"

int main(int argc, char * argv[]) {

   util_init();

   // any argument names a tool (or asks for the usage); a tool prints no banner
   if (argc >= 2) return tools_command(argc - 1, argv + 1);

   // the banner comes before any command is read; it is not a UCI message
   printf("%s UCI by %s\n", EngineName, EngineAuthor);

   loop_startup();

   loop();
}
