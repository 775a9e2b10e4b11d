#!/usr/bin/python3
"""Prints a network's evaluation of FEN lines, one a line, for the side to move.

    tools/train/evaluate_fen.py NET.pt|NET.nnue < FENS

Of a checkpoint: the float model's centipawns, to two decimals. Of a network
file: the engine's integer evaluation worked out in Python, for
comparison with the engine's own (check_export.py does both).
"""
import sys

import torch

from model import batch_tensors, load_checkpoint
from netfile import MAGIC, integer_evaluate, read_network
from records import decode, fen_records


def float_evaluations(network, fens):
    batch = batch_tensors(decode(fen_records(fens), network.buckets))
    with torch.no_grad():
        return network(batch).double().numpy()


def integer_evaluations(net, fens):
    return integer_evaluate(net, decode(fen_records(fens), net['buckets']))


def is_network_file(path):
    with open(path, 'rb') as f:
        return f.read(len(MAGIC)) == MAGIC


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: ' + __doc__.strip().splitlines()[2].strip())
    fens = [line.strip() for line in sys.stdin if line.strip()]
    if is_network_file(sys.argv[1]):
        for value in integer_evaluations(read_network(sys.argv[1]), fens):
            print(int(value))
    else:
        network, _ = load_checkpoint(sys.argv[1])
        for value in float_evaluations(network, fens):
            print('%.2f' % value)


if __name__ == '__main__':
    main()
