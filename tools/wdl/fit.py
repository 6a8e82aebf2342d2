#!/usr/bin/env python3
"""The win-draw-loss model of UCI_ShowWDL, fitted on Quorvil's own games.

Two steps, so that the fit can be re-run and checked without the games:

  fit.py count GAMES.pgn... > counts.txt
      replays fastchess PGN games (the per-move comments carry the mover's
      score, "+0.45/6 0.003s") and counts, for every position with a
      centipawn score, the mover's wins, draws and losses by material (pawn
      1, knight and bishop 3, rook 5, queen 9, both sides) and score (to the
      nearest 10 centipawns, within +-1000). A game met twice counts once.
      Every tenth game (the 10th, 20th, ... in the order read) is held out:
      with --held-out it counts those alone, else all the others.

  fit.py fit counts.txt
      fits P(win) = 1 / (1 + exp((a - v) / b)) and P(loss) = 1 / (1 + exp((a + v) / b))
      for a score v from the side to move, with a and b cubic polynomials of
      m = material / 58 (material held to 17 .. 78), and prints the constants
      as the engine keeps them (search/wdl.cpp).

  fit.py check counts.txt HELD_OUT_COUNTS.txt
      the fitted model's predicted against the observed shares of wins,
      draws and losses on the held-out counts, by score bucket, and the same
      for the model of the score alone (a and b constants).

  fit.py moves GAMES.pgn...
      the same comparison for a model of the score and the move number
      (plies from the start, the openings' 8 included) instead of material.

Only the standard library: a small SAN reader replays the moves.
"""

import math
import re
import sys

VALUES = {'p': 1, 'n': 3, 'b': 3, 'r': 5, 'q': 9, 'k': 0}
MAT_MIN, MAT_MAX, MAT_UNIT = 17, 78, 58.0
SCORE_MAX, SCORE_STEP = 1000, 10
OPENING_PLIES = 8

# ---------------------------------------------------------------- replay

KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK = [(1, 0), (0, 1), (-1, 0), (0, -1)]
BISHOP = [(1, 1), (-1, 1), (-1, -1), (1, -1)]


def sq(f, r):
    return f + 8 * r


def parse_fen(fen):
    fields = fen.split()
    board = ['.'] * 64
    for r, row in enumerate(fields[0].split('/')):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[sq(f, 7 - r)] = c
                f += 1
    white = fields[1] == 'w'
    ep = None
    if len(fields) > 3 and fields[3] != '-':
        ep = sq(ord(fields[3][0]) - 97, int(fields[3][1]) - 1)
    return board, white, ep


def own(piece, white):
    return piece != '.' and piece.isupper() == white


def reaches(board, frm, to, kind):
    """Whether a piece of that kind (lower case) on frm attacks to."""
    ff, fr, tf, tr = frm % 8, frm // 8, to % 8, to // 8
    df, dr = tf - ff, tr - fr
    if kind == 'n':
        return (df, dr) in KNIGHT
    if kind == 'k':
        return (df, dr) in KING
    dirs = {'r': ROOK, 'b': BISHOP, 'q': ROOK + BISHOP}[kind]
    for sf, sr in dirs:
        f, r = ff + sf, fr + sr
        while 0 <= f < 8 and 0 <= r < 8:
            if (f, r) == (tf, tr):
                return True
            if board[sq(f, r)] != '.':
                break
            f, r = f + sf, r + sr
    return False


def attacked(board, target, by_white):
    for s, p in enumerate(board):
        if p == '.' or p.isupper() != by_white:
            continue
        k = p.lower()
        if k == 'p':
            d = 1 if by_white else -1
            if target // 8 - s // 8 == d and abs(target % 8 - s % 8) == 1:
                return True
        elif reaches(board, s, target, k):
            return True
    return False


def king_safe_after(board, frm, to, white):
    b = board[:]
    b[to], b[frm] = b[frm], '.'
    king = b.index('K' if white else 'k')
    return not attacked(b, king, not white)


def play_san(board, white, ep, san):
    """Plays the SAN move; returns the new en-passant square."""
    san = san.rstrip('+#!?')
    rank0 = 0 if white else 7
    if san in ('O-O', '0-0', 'O-O-O', '0-0-0'):
        long = san.count('O') + san.count('0') == 3
        k, rk = sq(4, rank0), sq(0 if long else 7, rank0)
        board[k], board[rk] = '.', '.'
        board[sq(2 if long else 6, rank0)] = 'K' if white else 'k'
        board[sq(3 if long else 5, rank0)] = 'R' if white else 'r'
        return None
    promo = None
    m = re.match(r'^(.*)=?([QRBN])$', san) if san[0].islower() and san[-1] in 'QRBN' else None
    if m:
        san, promo = m.group(1).rstrip('='), m.group(2)
    to = sq(ord(san[-2]) - 97, int(san[-1]) - 1)
    d = 1 if white else -1
    if san[0].islower():  # a pawn
        if 'x' in san:
            frm = sq(ord(san[0]) - 97, to // 8 - d)
            if board[to] == '.':  # en passant
                board[sq(to % 8, to // 8 - d)] = '.'
        else:
            frm = to - 8 * d
            if board[frm] == '.':
                frm -= 8 * d
        piece = board[frm]
        board[frm] = '.'
        board[to] = (promo if white else promo.lower()) if promo else piece
        return (frm + to) // 2 if abs(to - frm) == 16 else None
    kind = san[0].lower()
    hint = san[1:-2].replace('x', '')
    cands = []
    for s, p in enumerate(board):
        if p.lower() != kind or not own(p, white) or not reaches(board, s, to, kind):
            continue
        if any(c.isalpha() and s % 8 != ord(c) - 97 for c in hint):
            continue
        if any(c.isdigit() and s // 8 != int(c) - 1 for c in hint):
            continue
        cands.append(s)
    if len(cands) > 1:
        cands = [s for s in cands if king_safe_after(board, s, to, white)]
    if len(cands) != 1:
        raise ValueError('cannot play ' + san)
    frm = cands[0]
    board[to], board[frm] = board[frm], '.'
    return None


def material(board):
    return sum(VALUES[p.lower()] for p in board if p != '.')


# ---------------------------------------------------------------- reading games

TOKEN = re.compile(r'\{([^}]*)\}|(\d+\.+)|(1-0|0-1|1/2-1/2|\*)|([^\s{}]+)')


def games(paths):
    """Yields (number, tags, movetext) of each game, numbered from 1 in the order
    read; a game played before (the same opening and moves: two engines of the
    same settings, or the same pair with the colours swapped) counts once."""
    index = 0
    seen = set()
    for path in paths:
        tags, text = {}, []
        with open(path, encoding='utf-8', errors='replace') as f:
            lines = f.read().split('\n')
        lines.append('[Event "end"]')
        for line in lines:
            if line.startswith('['):
                if text:
                    body = ' '.join(text)
                    key = (tags.get('FEN'), ' '.join(re.sub(r'\{[^}]*\}', ' ', body).split()))
                    if key not in seen:
                        seen.add(key)
                        index += 1
                        yield index, tags, body
                    tags, text = {}, []
                m = re.match(r'\[(\w+) "(.*)"\]', line)
                if m:
                    tags[m.group(1)] = m.group(2)
            elif line.strip():
                text.append(line)


def positions(paths, held_out, with_moves=False):
    """Yields (material, ply, centipawns, outcome for the mover: 1, 0 or -1)."""
    for index, tags, text in games(paths):
        if (index % 10 == 0) != held_out:
            continue
        result = {'1-0': 1, '0-1': -1, '1/2-1/2': 0}.get(tags.get('Result'))
        if result is None:
            continue
        board, white, ep = parse_fen(tags.get('FEN', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'))
        moves = []
        for m in TOKEN.finditer(text):
            if m.group(4):
                moves.append([m.group(4), None])
            elif m.group(1) is not None and moves:
                moves[-1][1] = m.group(1)
        ply = OPENING_PLIES
        try:
            for san, comment in moves:
                score = comment.split('/')[0].strip() if comment else ''
                if re.match(r'^[+-]?\d+\.\d+$', score):
                    cp = round(float(score) * 100)
                    yield material(board), ply, cp, result if white else -result
                ep = play_san(board, white, ep, san)
                white = not white
                ply += 1
        except (ValueError, IndexError):
            sys.stderr.write('game %d: %s\n' % (index, text[:60]))


def count(paths, held_out):
    cells = {}
    for mat, _, cp, outcome in positions(paths, held_out):
        if abs(cp) > SCORE_MAX:
            continue
        mat = min(max(mat, MAT_MIN), MAT_MAX)
        v = int(round(cp / SCORE_STEP)) * SCORE_STEP
        cell = cells.setdefault((mat, v), [0, 0, 0])
        cell[1 - outcome] += 1  # win, draw, loss
    print('# material score wins draws losses: positions of Quorvil self-play by the mover\'s score')
    for (mat, v) in sorted(cells):
        w, d, l = cells[(mat, v)]
        print(mat, v, w, d, l)


def read_counts(path):
    cells = []
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            mat, v, w, d, l = (int(x) for x in line.split())
            cells.append((mat, v, w, d, l))
    return cells


# ---------------------------------------------------------------- the model

def probabilities(v, a, b):
    win = 1.0 / (1.0 + math.exp(min(700.0, (a - v) / b)))
    loss = 1.0 / (1.0 + math.exp(min(700.0, (a + v) / b)))
    return win, max(1e-9, 1.0 - win - loss), loss


def log_likelihood(cells, a, b):
    if b <= 1.0 or a <= 0.0:
        return -1e300
    total = 0.0
    for v, w, d, l in cells:
        pw, pd, pl = probabilities(v, a, b)
        total += w * math.log(max(pw, 1e-12)) + d * math.log(pd) + l * math.log(max(pl, 1e-12))
    return total


def fit_ab(cells, start=(100.0, 60.0)):
    """The a and b of the greatest likelihood (a plain Nelder-Mead search)."""
    f = lambda p: -log_likelihood(cells, p[0], p[1])
    simplex = [list(start), [start[0] + 20.0, start[1]], [start[0], start[1] + 10.0]]
    values = [f(p) for p in simplex]
    for _ in range(400):
        order = sorted(range(3), key=lambda i: values[i])
        simplex, values = [simplex[i] for i in order], [values[i] for i in order]
        if abs(values[2] - values[0]) < 1e-9 * (1 + abs(values[0])):
            break
        centre = [(simplex[0][k] + simplex[1][k]) / 2 for k in range(2)]
        worst = simplex[2]
        refl = [centre[k] + (centre[k] - worst[k]) for k in range(2)]
        fr = f(refl)
        if fr < values[0]:
            exp_ = [centre[k] + 2 * (centre[k] - worst[k]) for k in range(2)]
            fe = f(exp_)
            simplex[2], values[2] = (exp_, fe) if fe < fr else (refl, fr)
        elif fr < values[1]:
            simplex[2], values[2] = refl, fr
        else:
            contr = [centre[k] + 0.5 * (worst[k] - centre[k]) for k in range(2)]
            fc = f(contr)
            if fc < values[2]:
                simplex[2], values[2] = contr, fc
            else:
                for i in (1, 2):
                    simplex[i] = [simplex[0][k] + 0.5 * (simplex[i][k] - simplex[0][k]) for k in range(2)]
                    values[i] = f(simplex[i])
    best = min(range(3), key=lambda i: values[i])
    return simplex[best]


def polyfit3(xs, ys, ws):
    """Weighted least squares of a cubic: coefficients c0 .. c3 of c0 + c1 x + c2 x^2 + c3 x^3."""
    n = 4
    m = [[0.0] * (n + 1) for _ in range(n)]
    for x, y, w in zip(xs, ys, ws):
        powers = [x ** k for k in range(n)]
        for i in range(n):
            for j in range(n):
                m[i][j] += w * powers[i] * powers[j]
            m[i][n] += w * powers[i] * y
    for col in range(n):  # Gauss-Jordan with partial pivoting
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col:
                factor = m[r][col] / m[col][col]
                m[r] = [m[r][k] - factor * m[col][k] for k in range(n + 1)]
    return [m[i][n] / m[i][i] for i in range(n)]


def poly(c, x):
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]


def fit(cells):
    """a and b per material, then cubics of m = material / 58 through them, weighted by positions."""
    by_mat = {}
    for mat, v, w, d, l in cells:
        by_mat.setdefault(mat, []).append((v, w, d, l))
    xs, as_, bs, ws = [], [], [], []
    for mat in sorted(by_mat):
        group = by_mat[mat]
        n = sum(w + d + l for _, w, d, l in group)
        if n < 200:
            continue
        a, b = fit_ab(group)
        xs.append(mat / MAT_UNIT)
        as_.append(a)
        bs.append(b)
        ws.append(n)
    return polyfit3(xs, as_, ws), polyfit3(xs, bs, ws)


def print_constants(ca, cb):
    print('WdlA %s' % ' '.join('%.3f' % c for c in ca))
    print('WdlB %s' % ' '.join('%.3f' % c for c in cb))


def model_at(ca, cb, mat):
    x = min(max(mat, MAT_MIN), MAT_MAX) / MAT_UNIT
    return poly(ca, x), poly(cb, x)


# ---------------------------------------------------------------- the check

BUCKETS = [-1000, -400, -250, -150, -100, -60, -30, -10, 11, 31, 61, 101, 151, 251, 401, 1001]


def bucket_table(rows, models):
    """rows: (key for the model, v, w, d, l); models: name -> (key, v) -> (pw, pd, pl)."""
    print('| score (cp) | positions | observed W/D/L % | ' + ' | '.join('%s W/D/L %%' % n for n in models) + ' |')
    print('|---|---|---|' + '---|' * len(models))
    totals = {n: 0.0 for n in models}
    for lo, hi in zip(BUCKETS, BUCKETS[1:]):
        obs = [0, 0, 0]
        pred = {n: [0.0, 0.0, 0.0] for n in models}
        for key, v, w, d, l in rows:
            if not (lo <= v < hi):
                continue
            obs = [obs[0] + w, obs[1] + d, obs[2] + l]
            for n, model in models.items():
                p = model(key, v)
                pred[n] = [pred[n][k] + p[k] * (w + d + l) for k in range(3)]
        total = sum(obs)
        if total == 0:
            continue
        cols = ['%.1f / %.1f / %.1f' % tuple(100.0 * pred[n][k] / total for k in range(3)) for n in models]
        print('| %d .. %d | %d | %.1f / %.1f / %.1f | %s |' % (lo, hi - 1, total, *(100.0 * o / total for o in obs), ' | '.join(cols)))
    for key, v, w, d, l in rows:
        for n, model in models.items():
            pw, pd, pl = model(key, v)
            totals[n] += w * math.log(max(pw, 1e-12)) + d * math.log(pd) + l * math.log(max(pl, 1e-12))
    count = sum(w + d + l for _, _, w, d, l in rows)
    print()
    for n in models:
        print('%s: mean log-likelihood %.4f per position (%d positions)' % (n, totals[n] / count, count))


def check(fit_path, held_path):
    cells = read_counts(fit_path)
    ca, cb = fit(cells)
    a0, b0 = fit_ab([(v, w, d, l) for _, v, w, d, l in cells])
    held = read_counts(held_path)
    print_constants(ca, cb)
    print('score alone: a %.1f b %.1f' % (a0, b0))
    print()
    bucket_table(held, {
        'score and material': lambda mat, v: probabilities(v, *model_at(ca, cb, mat)),
        'score alone': lambda mat, v: probabilities(v, a0, b0),
    })


def moves(paths):
    """The move-number model (ply held to 8 .. 160, x = ply / 64), fitted and checked like the material one."""
    def cells_of(held_out):
        cells = {}
        for _, ply, cp, outcome in positions(paths, held_out):
            if abs(cp) > SCORE_MAX:
                continue
            key = min(max(ply, 8), 160)
            v = int(round(cp / SCORE_STEP)) * SCORE_STEP
            cell = cells.setdefault((key, v), [0, 0, 0])
            cell[1 - outcome] += 1
        return [(k, v, *c) for (k, v), c in sorted(cells.items())]
    train, held = cells_of(False), cells_of(True)
    by_key = {}
    for key, v, w, d, l in train:
        by_key.setdefault(key // 4, []).append((v, w, d, l))
    xs, as_, bs, ws = [], [], [], []
    for k in sorted(by_key):
        n = sum(w + d + l for _, w, d, l in by_key[k])
        if n < 200:
            continue
        a, b = fit_ab(by_key[k])
        xs.append((4 * k + 2) / 64.0)
        as_.append(a)
        bs.append(b)
        ws.append(n)
    ca, cb = polyfit3(xs, as_, ws), polyfit3(xs, bs, ws)
    print('move number: WdlA %s' % ' '.join('%.3f' % c for c in ca))
    print('move number: WdlB %s' % ' '.join('%.3f' % c for c in cb))
    bucket_table(held, {'score and move number': lambda ply, v: probabilities(v, poly(ca, ply / 64.0), poly(cb, ply / 64.0))})


def main(argv):
    if len(argv) >= 2 and argv[0] == 'count':
        held = '--held-out' in argv
        count([p for p in argv[1:] if p != '--held-out'], held)
    elif len(argv) == 2 and argv[0] == 'fit':
        print_constants(*fit(read_counts(argv[1])))
    elif len(argv) == 3 and argv[0] == 'check':
        check(argv[1], argv[2])
    elif len(argv) >= 2 and argv[0] == 'moves':
        moves(argv[1:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
