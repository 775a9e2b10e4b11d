"""Training data on disk: files of records, read in shuffled chunks.

The files are mapped, not read: only the chunk being trained on is in
memory, as raw records, and only the batch being trained on is decoded. The
records are cut into blocks of consecutive records (a game's positions sit
together in a file); a fixed, seeded choice of blocks is held out for
validation, so that a held-out game is seldom also trained on, and each epoch
visits the other blocks in a new order, a chunk of many blocks at a time,
shuffled within the chunk.
"""
import glob
import os
import sys

import numpy as np

from records import RECORD, RECORD_BYTES

BLOCK_RECORDS = 1024


def data_files(paths):
    """The data files named: files as they are, directories as their *.bin."""
    files = []
    for path in paths:
        if os.path.isdir(path):
            found = sorted(glob.glob(os.path.join(path, '*.bin')))
            if not found:
                raise ValueError('no *.bin in ' + path)
            files += found
        elif os.path.isfile(path):
            files.append(path)
        else:
            raise ValueError('no such file or directory: ' + path)
    return files


class Dataset:
    """The records of some files, split into training and validation blocks."""

    def __init__(self, paths, validation_fraction=0.05, seed=1):
        self.files = data_files(paths)
        self.maps, blocks = [], []
        for path in self.files:
            size = os.path.getsize(path)
            count = size // RECORD_BYTES
            if size % RECORD_BYTES:
                # A file still being appended to may end in part of a record.
                print('%s: %d bytes after the last whole record left out' %
                      (path, size % RECORD_BYTES), file=sys.stderr)
            if count == 0:
                continue
            records = np.memmap(path, dtype=RECORD, mode='r', shape=(count,))
            index = len(self.maps)
            self.maps.append(records)
            blocks += [(index, start, min(start + BLOCK_RECORDS, count))
                       for start in range(0, count, BLOCK_RECORDS)]
        if not blocks:
            raise ValueError('no records in ' + ' '.join(self.files))
        self.blocks = np.array(blocks, dtype=np.int64)
        order = np.random.default_rng(seed).permutation(len(blocks))
        held = int(round(validation_fraction * len(blocks)))
        if validation_fraction > 0 and len(blocks) > 1:
            held = min(max(held, 1), len(blocks) - 1)
        self.validation_blocks = np.sort(order[:held])
        self.training_blocks = np.sort(order[held:])
        self.training_count = self._count(self.training_blocks)
        self.validation_count = self._count(self.validation_blocks)

    def _count(self, chosen):
        return int((self.blocks[chosen, 2] - self.blocks[chosen, 1]).sum())

    def _read(self, chosen):
        parts = [np.asarray(self.maps[f][start:stop])
                 for f, start, stop in self.blocks[chosen]]
        return np.concatenate(parts) if parts else np.empty(0, dtype=RECORD)

    def training_batches(self, batch_size, chunk_records, rng):
        """One epoch of shuffled record batches (the last one may be short)."""
        order = rng.permutation(self.training_blocks)
        per_chunk = max(1, chunk_records // BLOCK_RECORDS)
        left = np.empty(0, dtype=RECORD)
        for first in range(0, len(order), per_chunk):
            chunk = self._read(order[first:first + per_chunk])
            chunk = np.concatenate([left, chunk[rng.permutation(len(chunk))]])
            whole = len(chunk) // batch_size * batch_size
            for start in range(0, whole, batch_size):
                yield chunk[start:start + batch_size]
            left = chunk[whole:]
        if len(left):
            yield left

    def validation_batches(self, batch_size, chunk_records):
        """The held-out records in order, batch by batch."""
        per_chunk = max(1, chunk_records // BLOCK_RECORDS)
        for first in range(0, len(self.validation_blocks), per_chunk):
            chunk = self._read(self.validation_blocks[first:first + per_chunk])
            for start in range(0, len(chunk), batch_size):
                yield chunk[start:start + batch_size]

    def sample_training(self, count, rng):
        """About count training records from blocks chosen at random."""
        blocks = max(1, count // BLOCK_RECORDS)
        chosen = rng.permutation(self.training_blocks)[:blocks]
        return self._read(np.sort(chosen))
