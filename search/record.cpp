// record.cpp: the records every thread shares, and what the search shares
// with the dialogue that drives it (each thread's own record, Thread, is the
// pool's: thread.cpp).

#include "search/record.h"

#include "position/list.h"
#include "search/dialogue.h"

search_input_t SearchInput;
search_best_t SearchLines[ListSize];

void (* SearchServeInput)() = nullptr;
bool Searching;
