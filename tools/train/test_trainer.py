"""The trainer's tests, run by hand (they need torch, so `make test` does not):

    /usr/bin/python3 -m unittest tools/train/test_trainer.py
"""
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402
import torch  # noqa: E402

import check_export  # noqa: E402
from dataset import BLOCK_RECORDS, Dataset  # noqa: E402
from loss import fit_scale  # noqa: E402
from model import Network, batch_tensors, save_checkpoint  # noqa: E402
from netfile import (HEADER, QA, QB, fnv1a, integer_evaluate, quantisation_bound,  # noqa: E402
                     read_network, truncating_divide, write_network)
from records import RECORD, decode, encode_record, fen_records, parse_fen  # noqa: E402

START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
# Black to move, every kind once, nothing symmetric: Ra1 Ke1 Pb2 Bg7 / Ke8 Qd5 Nh3.
ODD = '4k3/6B1/8/3q4/8/7n/1P6/R3K3 b - - 3 40'
# Its record written out by hand: squares 0, 4, 9, 23, 35, 54, 60 hold R K P n q B k.
ODD_RECORD = (struct.pack('<Q', sum(1 << s for s in (0, 4, 9, 23, 35, 54, 60))) +
              bytes([0x53, 0x70, 0x2A, 0x0B] + [0] * 12) +
              struct.pack('<hBBHBB', -250, 0, 1, 79, 3, 0))


def random_position(rng):
    """A position with both kings and some other pieces on random squares."""
    squares = rng.permutation(64)
    pieces = {int(squares[0]): 5, int(squares[1]): 11}
    for square in squares[2:2 + rng.integers(0, 31)]:
        code = int(rng.integers(0, 12))
        if code % 6 == 5 or (code % 6 == 0 and square // 8 in (0, 7)):
            continue
        pieces[int(square)] = code
    return pieces, int(rng.integers(0, 2))


def material_records(count, rng):
    """Random positions scored by material for the side to move, results to match."""
    values = [100, 300, 300, 500, 900, 0]
    data = []
    for _ in range(count):
        pieces, side = random_position(rng)
        balance = sum(values[c % 6] * (1 if c // 6 == side else -1) for c in pieces.values())
        won = rng.random() < 1 / (1 + np.exp(-balance / 300))
        data.append(encode_record(pieces, side, score=balance, result=2 if won else 0))
    return np.frombuffer(b''.join(data), dtype=RECORD)


def random_network(activation, seed, buckets=1):
    torch.manual_seed(seed)
    network = Network(hidden=64, buckets=buckets, activation=activation)
    with torch.no_grad():
        network.features.weight.normal_(0, 0.15)
        network.feature_bias.uniform_(-0.2, 0.8)
        network.output.weight.uniform_(-1, 1)
        network.output.bias.uniform_(-0.5, 0.5)
    network.clip()
    network.eval()
    return network


class RecordTest(unittest.TestCase):
    def test_start_position_features(self):
        # Own pieces first: pawns a2-h2, knights b1 g1, bishops c1 f1, rooks
        # a1 h1, queen d1, king e1, then the other side's, seen the same way.
        own = list(range(8, 16)) + [65, 70, 130, 133, 192, 199, 259, 324]
        other = list(range(432, 440)) + [505, 510, 570, 573, 632, 639, 699, 764]
        decoded = decode(fen_records([START]))
        self.assertEqual(sorted(decoded['us']), own + other)
        self.assertEqual(sorted(decoded['them']), own + other)
        self.assertEqual(list(decoded['offsets']), [0])

    def test_odd_position_record_and_features(self):
        pieces, side = parse_fen(ODD)
        self.assertEqual(encode_record(pieces, side, -250, 0, 79, 3), ODD_RECORD)
        start = encode_record(*parse_fen(START), score=31, result=2)
        records = np.frombuffer(start + ODD_RECORD + start, dtype=RECORD)
        decoded = decode(records, buckets=4)
        self.assertEqual(list(decoded['offsets']), [0, 32, 39])
        us, them = decoded['us'][32:39], decoded['them'][32:39]
        # Black's view first: own Nh3 Qd5 Ke8 seen from Black (h6 d4 e1), then
        # White's Pb2 Bg7 Ra1 Ke1 flipped (b7 g2 a8 e8).
        self.assertEqual(sorted(us), [111, 283, 324, 433, 526, 632, 764])
        self.assertEqual(sorted(them), [9, 182, 192, 324, 471, 675, 764])
        self.assertEqual(list(decoded['score']), [31, -250, 31])
        self.assertEqual(list(decoded['result']), [1, 0, 1])
        self.assertEqual(list(decoded['bucket']), [3, 0, 3])  # (32 - 2) * 4 // 32, (7 - 2) * 4 // 32

    def test_bad_records_refused(self):
        for fen in ('8/8/8/8/8/8/8 w - - 0 1', '9/8/8/8/8/8/8/8 w - - 0 1', 'k7/8/8/8/8/8/8/7K x'):
            with self.assertRaises(ValueError, msg=fen):
                parse_fen(fen)
        bad = bytearray(ODD_RECORD)
        bad[8] = 0x5E  # piece code 14
        with self.assertRaises(ValueError):
            decode(np.frombuffer(bytes(bad), dtype=RECORD))


class DatasetTest(unittest.TestCase):
    def test_every_record_once_an_epoch(self):
        with tempfile.TemporaryDirectory() as directory:
            os.mkdir(os.path.join(directory, 'more'))
            ids, at = [], 0
            for name, count in (('a.bin', 5 * BLOCK_RECORDS + 100), ('more/b.bin', 3000),
                                ('more/c.bin', 0)):
                with open(os.path.join(directory, name), 'wb') as f:
                    for i in range(count):
                        f.write(encode_record({4: 5, 60: 11}, 0, ply=at + i))
                    if name == 'a.bin':
                        f.write(b'\0' * 7)  # a record still being written
                ids += range(at, at + count)
                at += count
            paths = [os.path.join(directory, 'a.bin'), os.path.join(directory, 'more')]
            data = Dataset(paths, validation_fraction=0.2, seed=5)
            self.assertEqual(data.training_count + data.validation_count, len(ids))
            self.assertEqual(len(data.validation_blocks), 2)  # 0.2 of 9 blocks
            held = np.concatenate(list(data.validation_batches(512, 2048)))['ply']
            epochs = []
            for seed in (1, 2):
                batches = list(data.training_batches(1000, 2048, np.random.default_rng(seed)))
                self.assertTrue(all(len(b) == 1000 for b in batches[:-1]))
                trained = np.concatenate(batches)['ply']
                self.assertEqual(sorted(np.concatenate([trained, held])), ids)
                epochs.append(trained)
            self.assertFalse(np.array_equal(epochs[0], epochs[1]))
            again = Dataset(paths, validation_fraction=0.2, seed=5)
            self.assertTrue(np.array_equal(again.validation_blocks, data.validation_blocks))


class ModelTest(unittest.TestCase):
    def test_transposed_index_gives_embedding_bags_gradient(self):
        rng = np.random.default_rng(6)
        records = np.frombuffer(b''.join(encode_record(*random_position(rng)) for _ in range(300)),
                                dtype=RECORD)
        gradients = []
        for training in (False, True):
            network = random_network('screlu', 9)
            batch = batch_tensors(decode(records), training)
            network(batch).square().sum().backward()
            gradients.append([p.grad for p in network.parameters()])
        for plain, transposed in zip(*gradients):
            self.assertTrue(torch.allclose(plain, transposed, rtol=1e-4, atol=1e-3))
        self.assertGreater(gradients[1][0].abs().sum(), 0)


class ScaleTest(unittest.TestCase):
    def test_fit_finds_the_scale_of_the_results(self):
        rng = np.random.default_rng(3)
        scores = rng.normal(0, 400, 200000)
        results = (rng.random(len(scores)) < 1 / (1 + np.exp(-scores / 180))).astype(float)
        scale, _ = fit_scale(scores, results)
        self.assertAlmostEqual(scale, 180, delta=10)


class NetworkFileTest(unittest.TestCase):
    def test_checksum_of_known_strings(self):
        self.assertEqual(fnv1a(b''), 0x811C9DC5)
        self.assertEqual(fnv1a(b'a'), 0xE40C292C)
        self.assertEqual(fnv1a(b'foobar'), 0xBF9CF968)

    def test_header_and_payload_read_back(self):
        network = random_network('screlu', 1)
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, 'net.nnue')
            written = write_network(path, network)
            with open(path, 'rb') as f:
                data = f.read()
            fields = HEADER.unpack_from(data)
            payload = 2 * (768 * 64 + 64 + 128) + 4
            self.assertEqual(fields[:10], (b'TARNOKNN', 1, 768, 64, 1, 2, 255, 64, 400, payload))
            self.assertEqual(len(data), 48 + payload)
            self.assertEqual(fields[10], fnv1a(data[48:]))
            net = read_network(path)
            first = struct.unpack_from('<h', data, 48 + 2 * 5)[0]  # feature 0, value 5
            self.assertEqual(first, round(network.features.weight[0, 5].item() * QA))
            self.assertEqual(net['output_bias'][0], round(network.output.bias[0].item() * QA * QB))
            for name in ('feature_weights', 'feature_bias', 'output_weights', 'output_bias'):
                self.assertTrue(np.array_equal(net[name], written[name]), name)
            self.assertLessEqual(np.abs(net['feature_weights']).max(), 505)
            self.assertLessEqual(np.abs(net['output_weights']).max(), 64)
            damaged = bytearray(data)
            damaged[1000] ^= 1
            with open(path, 'wb') as f:
                f.write(damaged)
            with self.assertRaises(ValueError):
                read_network(path)

    def test_integer_division_truncates_toward_zero(self):
        self.assertEqual(list(truncating_divide(np.array([-7, 7, -8, -1, 0]), 2)), [-3, 3, -4, 0, 0])

    def test_integers_agree_with_the_float_model(self):
        rng = np.random.default_rng(11)
        records = np.frombuffer(b''.join(encode_record(*random_position(rng)) for _ in range(500)),
                                dtype=RECORD)
        for activation, buckets in (('screlu', 1), ('crelu', 1), ('screlu', 4)):
            network = random_network(activation, 2, buckets)
            with tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, 'net.nnue')
                write_network(path, network)
                net = read_network(path)
            decoded = decode(records, buckets)
            batch = batch_tensors(decoded)
            with torch.no_grad():
                floats = network(batch).double().numpy()
            integers = integer_evaluate(net, decoded)
            bounds = quantisation_bound(network, batch)
            difference = np.abs(integers - floats)
            self.assertTrue((difference <= bounds).all(), activation)
            # Not vacuous: the worst difference comes within a tenth of its
            # bound, and the bounds are small beside the evaluations' span.
            self.assertGreater((difference / bounds).max(), 0.1, activation)
            self.assertLess(np.median(bounds), 100, activation)
            self.assertGreater(np.ptp(floats), 2000, activation)

    def test_check_fails_on_a_wrong_engine(self):
        network = random_network('screlu', 4)
        fens = check_export.SAMPLE_POSITIONS
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, 'net.nnue')
            write_network(path, network)
            net = read_network(path)
        right = integer_evaluate(net, decode(fen_records(fens)))
        self.assertTrue(check_export.compare(network, net, fens, right)[1])
        off_by_one = right.copy()
        off_by_one[3] += 1
        self.assertFalse(check_export.compare(network, net, fens, off_by_one)[1])
        # Views swapped: the integers of the position seen from the other side.
        swapped = decode(fen_records(fens))
        swapped['us'], swapped['them'] = swapped['them'], swapped['us']
        self.assertFalse(check_export.compare(network, net, fens,
                                              integer_evaluate(net, swapped))[1])

    def test_check_runs_the_engine_tool(self):
        torch.manual_seed(5)
        network = Network(hidden=32)
        with tempfile.TemporaryDirectory() as directory:
            checkpoint, path = os.path.join(directory, 'net.pt'), os.path.join(directory, 'net.nnue')
            save_checkpoint(checkpoint, network, {'epoch': 1})
            write_network(path, network)
            # A stand-in for the engine's tool: the Python integers, a line each.
            engine = os.path.join(directory, 'network_eval')
            with open(engine, 'w') as f:
                f.write('#!/bin/sh\nexec %s %s "$1"\n' % (sys.executable,
                                                         os.path.join(HERE, 'evaluate_fen.py')))
            os.chmod(engine, 0o755)
            command = [sys.executable, os.path.join(HERE, 'check_export.py'), checkpoint, path,
                       '--engine', engine]
            done = subprocess.run(command, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertIn('0 of 12 answers differ', done.stdout)
            with open(engine, 'w') as f:
                f.write('#!/bin/sh\necho 1\n')
            done = subprocess.run(command, capture_output=True, text=True)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn('1 answers to 12 positions', done.stderr)


class TrainingTest(unittest.TestCase):
    def test_training_learns_and_resumes(self):
        with tempfile.TemporaryDirectory() as directory:
            data = os.path.join(directory, 'data.bin')
            material_records(6000, np.random.default_rng(8)).tofile(data)
            run = os.path.join(directory, 'run')
            command = [sys.executable, os.path.join(HERE, 'train.py'), '--run', run,
                       '--hidden', '32', '--batch-size', '256', '--lr', '0.01', '--threads', '1']
            subprocess.run(command + ['--epochs', '2', data], check=True, capture_output=True)
            subprocess.run(command + ['--epochs', '4', '--resume'], check=True, capture_output=True)
            self.assertEqual(sorted(os.path.basename(p) for p in glob.glob(run + '/epoch-*.pt')),
                             ['epoch-001.pt', 'epoch-002.pt', 'epoch-003.pt', 'epoch-004.pt'])
            with open(os.path.join(run, 'run.json')) as f:
                self.assertGreater(json.load(f)['options']['scale'], 100)
            with open(os.path.join(run, 'log.txt')) as f:
                log = f.read()
            self.assertIn('resumed from', log)
            losses = [float(line.split()[5]) for line in log.splitlines() if line.startswith('epoch')]
            self.assertEqual(len(losses), 4)
            self.assertLess(losses[3], losses[0])  # validation loss


if __name__ == '__main__':
    unittest.main()
