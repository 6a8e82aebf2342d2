// cache_pairs.h: pairs of positions whose pawn keys share the pawn cache's
// index and their upper 32 bits, so that a cache telling entries apart by
// those bits alone hands one of them the other's record.

#ifndef QUORVIL_TESTS_SUPPORT_CACHE_PAIRS_H
#define QUORVIL_TESTS_SUPPORT_CACHE_PAIRS_H

// The first pair crashed a real game (pawn keys 0x2686D784347BD50B and
// 0x2686D784FACA950B); the others come from a birthday search over fifty
// million random pawn structures. In every pair the two structures differ in their
// passed files, so a shared record sends the passed-pawn term to squares
// without a pawn.
inline const char * const CacheSlotPairs[][2] = {
   { "3r1k2/6pp/p7/8/1p3p2/5K1P/6P1/2Q5 w - - 0 1", "3r1k2/8/8/6P1/2Q4p/5K2/5P2/8 w - - 0 1" },
   { "k7/1p1P3P/8/1P1P3P/4P3/3P1p1p/4P3/7K w - - 0 1", "k7/3Pp3/p6p/8/2pPp3/2P2p2/4P3/7K w - - 0 1" },
   { "k7/6pp/8/6P1/7p/7P/8/7K w - - 0 1", "k7/8/p7/8/1p3p2/8/5PP1/7K w - - 0 1" },
   { "k7/6pP/7P/4P1p1/8/8/2p5/7K w - - 0 1", "k7/2p5/P2Pp3/1P5p/p4p2/P3pp2/8/7K w - - 0 1" },
   { "k7/2p5/1pp5/1P6/1p5p/7P/6P1/7K w - - 0 1", "k7/2p3pp/ppp5/1P4P1/5p2/8/5P2/7K w - - 0 1" },
   { "k7/8/2p5/2p1p3/2p2P2/4p3/4p3/7K w - - 0 1", "k7/1p2pP2/2p2p2/6p1/3p4/1PP5/P1p5/7K w - - 0 1" },
   { "k7/4p3/5p2/1p3pP1/8/4p2p/8/7K w - - 0 1", "k7/8/1p3Pp1/4P3/2p5/4P1P1/4p3/7K w - - 0 1" },
   { "k7/2p2p2/2PP4/5p2/8/3p1P2/3pp3/7K w - - 0 1", "k7/3p4/7p/2p5/8/1pp4P/4pP2/7K w - - 0 1" },
   { "k7/7p/p7/6P1/5p1p/8/8/7K w - - 0 1", "k7/6p1/8/8/1p6/7P/5PP1/7K w - - 0 1" },
   { "k7/P1P2p2/8/8/8/1PP4P/8/7K w - - 0 1", "k7/6P1/2p4P/7p/7P/2P1pP2/1P1p2pP/6K1 w - - 0 1" },
   { "k7/pp1p4/8/5p2/3pp1P1/6pP/4p3/7K w - - 0 1", "k7/3P2P1/P7/4P1pP/1pp2Pp1/3p3p/3P4/7K w - - 0 1" },
   { "k7/5p2/1p1P2p1/4P2p/1p4P1/3ppp2/8/7K w - - 0 1", "1k6/1Pp5/1p1P4/pp2p1pP/8/1p6/p5PP/7K w - - 0 1" },
   { "3k4/PPp5/7p/8/3p1p1p/6p1/8/7K w - - 0 1", "k7/PpP1pP2/2p1P3/1pP5/8/5Pp1/8/7K w - - 0 1" },
   { "k7/1p5p/p6p/8/P7/2Pp2p1/1p3p2/7K w - - 0 1", "k7/8/pP1p4/p7/P2P2P1/5P2/1p3P2/7K w - - 0 1" },
   { "k7/6pp/8/8/1p6/8/P4PP1/7K w - - 0 1", "k7/8/p7/6P1/5p1p/7P/P7/7K w - - 0 1" },
   { "1k6/1P2P3/3P4/3pP3/6P1/2p1P3/P4p2/7K w - - 0 1", "k7/1p6/1pp2p2/8/3P1P2/2p4p/2p3p1/6K1 w - - 0 1" },
   { "k7/P2P4/P1p2P2/2P3p1/2P5/8/2p5/7K w - - 0 1", "k7/p1p5/p4pP1/5P1P/3p1P1P/7p/PpP5/7K w - - 0 1" },
   { "k7/P7/8/PP6/6P1/1p6/2PpPp2/7K w - - 0 1", "k7/6P1/1p1pp2p/p2P4/p4p2/1P6/6P1/7K w - - 0 1" },
   { "k7/2p5/1P6/1p6/P7/1PP3p1/7p/7K w - - 0 1", "k7/8/2p1pP1p/4p3/2P2pP1/1P2P3/pP2pp2/7K w - - 0 1" },
   { "k7/p7/8/8/8/3p4/p2pP3/7K w - - 0 1", "k7/1pp2p2/p6P/P2Pp3/3P1P2/5Ppp/8/7K w - - 0 1" },
   { "k7/8/1P2P3/8/1P6/1Pp5/6P1/7K w - - 0 1", "k7/3P1P2/8/8/3p3p/6p1/p3p3/7K w - - 0 1" },
};

#endif // !defined QUORVIL_TESTS_SUPPORT_CACHE_PAIRS_H
