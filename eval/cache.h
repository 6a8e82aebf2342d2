// cache.h: the storage of the evaluation's caches (the material, the pawn
// and the score cache of each thread): one allocation, release and clearing
// for every kind of entry, each cache a table of entries, its count and index mask.

#ifndef QUORVIL_EVAL_CACHE_H
#define QUORVIL_EVAL_CACHE_H

#include <cassert>
#include <cstdint>
#include <cstring>

#include "base/util.h"

// Empties every entry of a cache (all keys 0); a cache without storage stays so.
template <typename Cache>
void cache_clear(Cache * cache) {

   if (cache->table != nullptr) memset(cache->table, 0, cache->entry_count * sizeof(cache->table[0]));
}

// Gives a cache without storage count entries (a power of two), cleared.
template <typename Cache>
void cache_alloc(Cache * cache, uint32_t count) {

   assert(cache->table == nullptr);
   assert(count > 0 && (count & (count - 1)) == 0);

   cache->entry_count = count;
   cache->index_mask = count - 1;
   cache->table = static_cast<decltype(cache->table)>(my_malloc(int(count * sizeof(cache->table[0]))));

   cache_clear(cache);
}

// Releases a cache's entries, leaving it without storage.
template <typename Cache>
void cache_free(Cache * cache) {

   if (cache->table != nullptr) my_free(cache->table);

   cache->table = nullptr;
   cache->entry_count = 0;
   cache->index_mask = 0;
}

#endif // !defined QUORVIL_EVAL_CACHE_H
