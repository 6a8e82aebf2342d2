// piece.h: colours and piece codes. A piece code is a set of flag bits that
// tells at once the colour of a man and how it moves; Empty and Edge carry
// no colour bit, so every colour test fails on them.

#ifndef QUORVIL_POSITION_PIECE_H
#define QUORVIL_POSITION_PIECE_H

// Colours.
constexpr int ColourNone = -1;
constexpr int White = 0;
constexpr int Black = 1;
constexpr int ColourNb = 2;

// Colour flags (colour + 1).
constexpr int WhiteFlag = 1;
constexpr int BlackFlag = 2;

// Kind flags.
constexpr int WhitePawnFlag = 4;
constexpr int BlackPawnFlag = 8;
constexpr int KnightFlag = 16;
constexpr int BishopFlag = 32;
constexpr int RookFlag = 64;
constexpr int KingFlag = 128;
constexpr int PawnFlags = WhitePawnFlag | BlackPawnFlag; // either pawn
constexpr int QueenFlags = BishopFlag | RookFlag; // colourless queen, slider mask

// Square contents other than men.
constexpr int Empty = 0;
constexpr int Edge = KnightFlag; // off-board; a "knight" without a colour bit

// The twelve piece codes.
constexpr int WhitePawn = WhitePawnFlag | WhiteFlag; // 5
constexpr int BlackPawn = BlackPawnFlag | BlackFlag; // 10
constexpr int WhiteKnight = KnightFlag | WhiteFlag; // 17
constexpr int BlackKnight = KnightFlag | BlackFlag; // 18
constexpr int WhiteBishop = BishopFlag | WhiteFlag; // 33
constexpr int BlackBishop = BishopFlag | BlackFlag; // 34
constexpr int WhiteRook = RookFlag | WhiteFlag; // 65
constexpr int BlackRook = RookFlag | BlackFlag; // 66
constexpr int WhiteQueen = QueenFlags | WhiteFlag; // 97
constexpr int BlackQueen = QueenFlags | BlackFlag; // 98
constexpr int WhiteKing = KingFlag | WhiteFlag; // 129
constexpr int BlackKing = KingFlag | BlackFlag; // 130

// 12-indices: white kinds even, the black kind of the same sort next odd.
constexpr int WhitePawn12 = 0;
constexpr int BlackPawn12 = 1;
constexpr int WhiteKnight12 = 2;
constexpr int BlackKnight12 = 3;
constexpr int WhiteBishop12 = 4;
constexpr int BlackBishop12 = 5;
constexpr int WhiteRook12 = 6;
constexpr int BlackRook12 = 7;
constexpr int WhiteQueen12 = 8;
constexpr int BlackQueen12 = 9;
constexpr int WhiteKing12 = 10;
constexpr int BlackKing12 = 11;
constexpr int PieceNb12 = 12;

// Piece code of each 12-index.
inline constexpr int PieceFrom12[12] = {
   WhitePawn, BlackPawn, WhiteKnight, BlackKnight, WhiteBishop, BlackBishop,
   WhiteRook, BlackRook, WhiteQueen, BlackQueen, WhiteKing, BlackKing,
};
// Letter of each 12-index.
inline constexpr char PieceString[13] = "PpNnBbRrQqKk";
// Pawn code of each colour.
inline constexpr int PawnMake[2] = { WhitePawn, BlackPawn };
// Forward step of each colour's pawns.
inline constexpr int PawnMoveInc[2] = { +16, -16 };
// Colourless promotion kinds by the 2-bit promotion field of a move word.
inline constexpr int PromotePiece[4] = { KnightFlag, BishopFlag, RookFlag, QueenFlags };

// Increment lists, each ended by 0; their order fixes the order of generated moves.
inline constexpr int KnightInc[9] = { -33, -31, -18, -14, +14, +18, +31, +33, 0 };
inline constexpr int BishopInc[5] = { -17, -15, +15, +17, 0 };
inline constexpr int RookInc[5] = { -16, -1, +1, +16, 0 };
inline constexpr int QueenInc[9] = { -17, -16, -15, -1, +1, +15, +16, +17, 0 };
inline constexpr int KingInc[9] = { -17, -16, -15, -1, +1, +15, +16, +17, 0 };

// 12-index of each piece code; -1 for other values. Filled by piece_init.
extern int PieceTo12[256];
// Kind rank for sorting piece lists (pawn 0 ... king 5); -1 for other values.
extern int PieceOrder[256];
// Increment list of each non-pawn piece code; null otherwise.
extern const int * PieceInc[256];

// The other colour.
inline int colour_opp(int colour) { return colour ^ 1; }
// Colour flag of a colour (WhiteFlag or BlackFlag).
inline int colour_flag(int colour) { return colour + 1; }
// Whether the value is White or Black.
inline bool colour_is_ok(int colour) { return colour == White || colour == Black; }
// Whether the colour bits (piece AND 3, or any piece code) include the colour.
inline bool colour_has(int flags, int colour) { return (flags & (colour + 1)) != 0; }

// Colour bits of a square content (0 for Empty and Edge).
inline int piece_colour_flags(int piece) { return piece & 3; }
// Colour of one of the twelve piece codes.
inline int piece_colour(int piece) { return (piece & 3) - 1; }
// Whether the content is a man of the given colour (false for Empty and Edge).
inline bool piece_is_colour(int piece, int colour) { return (piece & (colour + 1)) != 0; }
// Whether the content is a pawn of either colour.
inline bool piece_is_pawn(int piece) { return (piece & PawnFlags) != 0; }
// Whether the content is a knight (Edge excluded).
inline bool piece_is_knight(int piece) { return (piece & ~3) == KnightFlag && (piece & 3) != 0; }
// Whether the content is a bishop (not a queen).
inline bool piece_is_bishop(int piece) { return (piece & ~3) == BishopFlag; }
// Whether the content is a rook (not a queen).
inline bool piece_is_rook(int piece) { return (piece & ~3) == RookFlag; }
// Whether the content is a queen.
inline bool piece_is_queen(int piece) { return (piece & ~3) == QueenFlags; }
// Whether the content is a king.
inline bool piece_is_king(int piece) { return (piece & KingFlag) != 0; }
// Whether the content slides (bishop, rook or queen).
inline bool piece_is_slider(int piece) { return (piece & QueenFlags) != 0; }
// Whether the content moves along diagonals (bishop or queen).
inline bool piece_is_bishop_slider(int piece) { return (piece & BishopFlag) != 0; }
// Whether the content moves along ranks and files (rook or queen).
inline bool piece_is_rook_slider(int piece) { return (piece & RookFlag) != 0; }
// 12-index of a piece code.
inline int piece_to_12(int piece) { return PieceTo12[piece]; }
// Piece code of a 12-index.
inline int piece_from_12(int index) { return PieceFrom12[index]; }
// The pawn of the other colour (5 <-> 10).
inline int piece_pawn_opp(int pawn) { return pawn ^ 15; }

// Fills PieceTo12, PieceOrder and PieceInc; run once at start-up after square_init.
void piece_init();
// Whether the value is one of the twelve piece codes (not Empty, not Edge).
bool piece_is_ok(int piece);
// Letter of a piece code ("PpNnBbRrQqKk").
char piece_to_char(int piece);
// Piece code of a piece letter; Empty for any other character.
int piece_from_char(int c);

#endif // !defined QUORVIL_POSITION_PIECE_H
