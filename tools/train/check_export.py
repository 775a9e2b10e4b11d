#!/usr/bin/python3
"""Checks the engine's evaluation of an exported network against the float model.

    tools/train/check_export.py NET.pt NET.nnue [--fens FILE] [--engine PATH | --simulate]

Runs the engine's `network_eval NET.nnue` (build/network_eval unless
--engine names another) on some positions, FEN lines on its standard input
and an integer evaluation a line on its output, and compares each answer
with
  - the float model of the checkpoint NET.pt: they may differ by the
    rounding of the weights, within a bound worked out for each position
    (netfile.quantisation_bound);
  - the engine's integer evaluation worked out in Python from NET.nnue:
    the integers are the same, so these must be equal.
Fails (exit 1) when either does not hold. --simulate puts the Python
integers in the engine's place, to check the export alone. The positions
are a dozen of all phases, or the FEN lines of FILE.
"""
import argparse
import os
import subprocess
import sys

import numpy as np

from evaluate_fen import float_evaluations
from model import ACTIVATIONS, batch_tensors, load_checkpoint
from netfile import integer_evaluate, quantisation_bound, read_network
from records import decode, fen_records

SAMPLE_POSITIONS = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1',
    'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
    'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
    'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
    'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8',
    '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
    '8/pp3k2/2p5/8/5PP1/8/P4K2/8 b - - 0 40',
    '4k3/6B1/8/3q4/8/7n/1P6/R3K3 b - - 3 40',
    '8/5k2/8/3n4/8/2R5/5K2/8 w - - 10 70',
    '8/8/8/4k3/8/8/3QK3/8 b - - 0 60',
    '8/8/4k3/8/8/3K4/8/8 w - - 0 80',
]

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE_TOOL = os.path.join(ROOT, 'build', 'network_eval')


def engine_evaluations(engine, network_file, fens):
    """The engine tool's integer evaluation of each FEN line."""
    if not os.path.exists(engine):
        sys.exit('%s not found: build it, name another with --engine, or --simulate' % engine)
    done = subprocess.run([engine, network_file], input=''.join(fen + '\n' for fen in fens),
                          capture_output=True, text=True, timeout=120)
    lines = done.stdout.split()
    if done.returncode != 0 or len(lines) != len(fens):
        sys.exit('%s %s: exit %d, %d answers to %d positions\n%s' % (
            engine, network_file, done.returncode, len(lines), len(fens), done.stderr))
    try:
        return np.array([int(line) for line in lines], dtype=np.int64)
    except ValueError:
        sys.exit('%s: an answer that is not an integer:\n%s' % (engine, done.stdout))


def compare(network, net, fens, engine_values):
    """Report lines and whether the engine's values pass both checks."""
    if (net['hidden'], net['buckets'], net['activation']) != (
            network.hidden, network.buckets, ACTIVATIONS[network.activation]):
        return ['the network file has another shape than the checkpoint'], False
    decoded = decode(fen_records(fens), network.buckets)
    floats = float_evaluations(network, fens)
    bounds = quantisation_bound(network, batch_tensors(decoded))
    integers = integer_evaluate(net, decoded)
    lines = ['%9s %9s %7s %7s  %s' % ('float', 'engine', 'python', 'bound', 'position')]
    for fen, f, e, i, b in zip(fens, floats, engine_values, integers, bounds):
        flag = '' if abs(e - f) <= b and e == i else '  <-'
        lines.append('%9.2f %9d %7d %7.1f  %s%s' % (f, e, i, b, fen, flag))
    difference = np.abs(engine_values - floats)
    worst = int(np.argmax(difference / bounds))
    mismatches = int((engine_values != integers).sum())
    lines.append('largest difference from the float model %.2f cp (bound there %.1f); '
                 'largest against its bound: %.2f of %.1f cp at position %d'
                 % (difference.max(), bounds[np.argmax(difference)], difference[worst],
                    bounds[worst], worst + 1))
    lines.append('%d of %d answers differ from the Python integers' % (mismatches, len(fens)))
    return lines, bool((difference <= bounds).all() and mismatches == 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument('checkpoint', help='the trainer\'s checkpoint (.pt)')
    parser.add_argument('network_file', help='the network file exported from it')
    parser.add_argument('--fens', help='a file of FEN lines to use instead of the sample')
    parser.add_argument('--engine', default=ENGINE_TOOL, help='the engine\'s network_eval')
    parser.add_argument('--simulate', action='store_true',
                        help='compare the Python integers instead of the engine\'s')
    args = parser.parse_args()
    fens = SAMPLE_POSITIONS
    if args.fens:
        with open(args.fens) as f:
            fens = [line.strip() for line in f if line.strip()]
    network, _ = load_checkpoint(args.checkpoint)
    net = read_network(args.network_file)
    if args.simulate:
        values = integer_evaluate(net, decode(fen_records(fens), net['buckets']))
    else:
        values = engine_evaluations(args.engine, args.network_file, fens)
    lines, passed = compare(network, net, fens, values)
    print('\n'.join(lines))
    print('passed' if passed else 'FAILED')
    return 0 if passed else 1


if __name__ == '__main__':
    sys.exit(main())
