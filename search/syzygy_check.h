// syzygy_check.h: the Syzygy table files read as hostile input before the
// probing library may open them. The library trusts every count and offset
// of a file it maps, so a damaged or made-up file could send it outside the
// file or outside its own tables; the check walks the whole structure of a
// file (headers, code tables, value maps, indexes and data blocks) and
// refuses it unless each of those lies inside what it indexes. It needs
// nothing of the library and builds without it.

#ifndef QUORVIL_SEARCH_SYZYGY_CHECK_H
#define QUORVIL_SEARCH_SYZYGY_CHECK_H

#include <cstddef>
#include <cstdint>

// Whether the file name is one the library looks for, "KQvKR.rtbw" and the
// like; *wdl tells a win/draw/loss table from a distance-to-zero one.
bool table_name_is_ok(const char name[], bool * wdl);
// Why the bytes of a file of the name (which has passed table_name_is_ok)
// are not the table it says (its size, its magic, its structure), as the
// end of a sentence ("is cut short"); nullptr when they are.
const char * table_fault(const uint8_t * data, size_t size, const char name[], bool wdl);
// Whether the file may be handed to the library: a regular file whose bytes
// pass table_fault. When not, an info string names it, its folder and why.
// Main thread only: the check keeps its work in one static record.
bool table_file_is_ok(const char folder[], const char name[], const char file[], bool wdl);

#endif // !defined QUORVIL_SEARCH_SYZYGY_CHECK_H
