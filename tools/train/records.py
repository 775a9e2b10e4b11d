"""The training-position record and its decoding into the network's inputs.

A data file is a plain run of 32-byte records, little-endian, no header; the
self-play tool appends to it, so files may simply be concatenated.

    offset  type       field
    0       uint64     occupied squares, bit s for square s (a1 = 0, h1 = 7, a8 = 56)
    8       uint8[16]  the pieces on the occupied squares in ascending square
                       order, two a byte, the first of a pair in the low nibble:
                       colour * 6 + kind (kind 0 pawn, 1 knight, 2 bishop,
                       3 rook, 4 queen, 5 king; colour 0 White, 1 Black);
                       unused nibbles 0
    24      int16      the search's score in centipawns, for the side to move
    26      uint8      the game's result for the side to move: 0 lost, 1 drawn, 2 won
    27      uint8      side to move: 0 White, 1 Black
    28      uint16     game ply of the position
    30      uint8      plies since the last capture or pawn move (at most 255)
    31      uint8      0, reserved

The network sees a position twice, once from each side's view. A piece is
feature (relative * 6 + kind) * 64 + square' of a view: relative 0 for the
view's own pieces and 1 for the other side's, square' the square itself in
White's view and the square with its ranks flipped (square ^ 56) in Black's,
so that both sides see their own pieces the same way up. The side to move's
view always comes first.
"""
import struct

import numpy as np

RECORD_BYTES = 32
FEATURES = 768
MAX_PIECES = 32

RECORD = np.dtype([
    ('occupied', '<u8'),
    ('pieces', 'u1', (16,)),
    ('score', '<i2'),
    ('result', 'u1'),
    ('side', 'u1'),
    ('ply', '<u2'),
    ('quiet_plies', 'u1'),
    ('reserved', 'u1'),
])
assert RECORD.itemsize == RECORD_BYTES

PIECE_LETTERS = 'PNBRQKpnbrqk'  # index = colour * 6 + kind


def parse_fen(fen):
    """The pieces {square: colour * 6 + kind} and the side to move (0, 1) of a FEN."""
    fields = fen.split()
    if len(fields) < 2 or fields[1] not in ('w', 'b'):
        raise ValueError('not a FEN: ' + fen)
    ranks = fields[0].split('/')
    if len(ranks) != 8:
        raise ValueError('not eight ranks: ' + fen)
    pieces = {}
    for row, text in enumerate(ranks):
        rank, file = 7 - row, 0
        for ch in text:
            if ch.isdigit():
                file += int(ch)
            elif ch in PIECE_LETTERS and file < 8:
                pieces[rank * 8 + file] = PIECE_LETTERS.index(ch)
                file += 1
            else:
                raise ValueError('bad rank %r in %s' % (text, fen))
        if file != 8:
            raise ValueError('rank %r is not eight squares: %s' % (text, fen))
    if len(pieces) > MAX_PIECES:
        raise ValueError('more than 32 pieces: ' + fen)
    return pieces, 0 if fields[1] == 'w' else 1


def encode_record(pieces, side, score=0, result=1, ply=0, quiet_plies=0):
    """The 32 bytes of a record; pieces as parse_fen gives them."""
    occupied, nibbles = 0, []
    for square in sorted(pieces):
        occupied |= 1 << square
        nibbles.append(pieces[square])
    nibbles += [0] * (MAX_PIECES - len(nibbles))
    packed = bytes(nibbles[i] | nibbles[i + 1] << 4 for i in range(0, MAX_PIECES, 2))
    return (struct.pack('<Q', occupied) + packed +
            struct.pack('<hBBHBB', score, result, side, ply, min(quiet_plies, 255), 0))


def fen_records(fens):
    """A record array of FEN lines (score and result left at 0 and a draw)."""
    data = b''.join(encode_record(*parse_fen(fen)) for fen in fens)
    return np.frombuffer(data, dtype=RECORD)


def output_bucket(piece_count, buckets):
    """The output bucket of positions with so many pieces."""
    return (piece_count - 2) * buckets // MAX_PIECES


def decode(records, buckets=1):
    """The network's inputs of a record array, vectorised.

    Returns a dict of numpy arrays: 'us' and 'them', the flat feature indices
    (int64) of the side to move's and the other side's view, record after
    record; 'offsets', where each record's features start in both (both views
    have a feature for every piece); 'score' (float32 centipawns), 'result'
    (float32: 0, 0.5, 1 for the side to move) and 'bucket' (int64).
    """
    n = len(records)
    occupied = records['occupied'].astype('<u8').view(np.uint8).reshape(n, 8)
    on = np.unpackbits(occupied, axis=1, bitorder='little').astype(bool)
    counts = on.sum(axis=1)
    if n and counts.max() > MAX_PIECES:
        raise ValueError('a record with more than 32 pieces')
    row, square = np.nonzero(on)  # rows in order, squares ascending in each
    offsets = np.zeros(n, dtype=np.int64)
    np.cumsum(counts[:-1], out=offsets[1:])
    rank = np.arange(len(row)) - offsets[row]
    packed = records['pieces']
    nibbles = np.empty((n, MAX_PIECES), dtype=np.uint8)
    nibbles[:, 0::2] = packed & 15
    nibbles[:, 1::2] = packed >> 4
    code = nibbles[row, rank].astype(np.int64)
    if (code >= 12).any():
        raise ValueError('a record with a piece code above 11')
    if ((records['side'] > 1) | (records['result'] > 2)).any():
        raise ValueError('a record with a bad side to move or result')
    colour, kind = code // 6, code % 6
    square = square.astype(np.int64)
    white = code * 64 + square
    black = ((1 - colour) * 6 + kind) * 64 + (square ^ 56)
    black_to_move = records['side'][row] == 1
    return {
        'us': np.where(black_to_move, black, white),
        'them': np.where(black_to_move, white, black),
        'offsets': offsets,
        'score': records['score'].astype(np.float32),
        'result': records['result'].astype(np.float32) / 2,
        'bucket': output_bucket(counts, buckets).astype(np.int64),
    }
