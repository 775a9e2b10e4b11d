#!/usr/bin/python3
"""Writes a checkpoint's network as the engine's network file.

    tools/train/export.py CHECKPOINT.pt|RUN_DIR NET.nnue

A run directory stands for its last checkpoint. The weights are rounded to
the file's integers (netfile.py has the layout); the file is read back and
its checksum checked before the command says it is done.
"""
import os
import sys

import numpy as np

from netfile import QA, QB, read_network, write_network
from model import load_checkpoint
from train import last_checkpoint


def checkpoint_path(path):
    if os.path.isdir(path):
        found = last_checkpoint(path)
        if not found:
            sys.exit(path + ': no checkpoint')
        return found
    return path


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: ' + __doc__.strip().splitlines()[2].strip())
    source, target = checkpoint_path(sys.argv[1]), sys.argv[2]
    network, checkpoint = load_checkpoint(source)
    written = write_network(target, network)
    net = read_network(target)
    for name in ('feature_weights', 'feature_bias', 'output_weights', 'output_bias'):
        assert np.array_equal(net[name], written[name]), name
    at_bound = np.mean(np.abs(net['feature_weights']) >= round(1.98 * QA))
    print('%s: epoch %d of %s, H %d, %d bucket(s), %d bytes; %.2f%% of the feature weights '
          'at their bound, output weights within %d of %d' % (
              target, checkpoint['epoch'], source, net['hidden'], net['buckets'],
              os.path.getsize(target), 100 * at_bound,
              np.abs(net['output_weights']).max(), QB))


if __name__ == '__main__':
    main()
