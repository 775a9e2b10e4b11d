#!/usr/bin/python3
"""Fits the evaluation network to self-play records.

    tools/train/train.py --run DIR [options] DATA...
    tools/train/train.py --run DIR --resume [--epochs N] [--threads N]

DATA are record files or directories of *.bin. DIR (outside the repository)
gets run.json (the options, K and the data), log.txt (a line an epoch) and a
checkpoint an epoch, epoch-NNN.pt, from which --resume goes on with the same
options and data (it may set a new number of epochs).
"""
import argparse
import json
import os
import queue
import re
import sys
import threading
import time

import numpy as np
import torch

from dataset import Dataset
from loss import K_HIGH, K_LOW, blended_target, fit_loss, fit_scale
from model import Network, batch_tensors, load_checkpoint, save_checkpoint
from records import decode

# Stored with the run; --resume takes them from there.
RUN_OPTIONS = ('data', 'hidden', 'buckets', 'activation', 'batch_size', 'lr', 'lr_step',
               'lr_gamma', 'score_weight', 'power', 'validation', 'chunk', 'seed',
               'scale', 'scale_sample')


def options():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument('data', nargs='*', help='record files or directories of *.bin')
    parser.add_argument('--run', required=True, help='the run\'s directory')
    parser.add_argument('--resume', action='store_true',
                        help='go on from the run\'s last checkpoint, with its options')
    parser.add_argument('--epochs', type=int, default=20, help='epochs in all (20)')
    parser.add_argument('--threads', type=int, default=3, help='torch threads (3)')
    parser.add_argument('--hidden', type=int, default=256, help='H, hidden values a view (256)')
    parser.add_argument('--buckets', type=int, default=1, help='output buckets by piece count (1)')
    parser.add_argument('--activation', choices=('screlu', 'crelu'), default='screlu',
                        help='squared clipped ReLU (default) or clipped ReLU')
    parser.add_argument('--batch-size', type=int, default=16384, help='positions a step (16384)')
    parser.add_argument('--lr', type=float, default=1e-3, help='Adam\'s first learning rate (0.001)')
    parser.add_argument('--lr-step', type=int, default=8,
                        help='epochs between drops of the learning rate (8)')
    parser.add_argument('--lr-gamma', type=float, default=0.3,
                        help='factor of each drop (0.3)')
    parser.add_argument('--lambda', dest='score_weight', type=float, default=0.75,
                        help='weight of the search\'s score in the target, the rest is '
                             'the game\'s result (0.75)')
    parser.add_argument('--power', type=float, default=2.0,
                        help='power of the error in the loss (2, squared error)')
    parser.add_argument('--validation', type=float, default=0.05,
                        help='part of the data held out (0.05)')
    parser.add_argument('--chunk', type=int, default=1 << 20,
                        help='records in memory at a time, shuffled together (1048576)')
    parser.add_argument('--seed', type=int, default=1, help='seed of the split, order and start')
    parser.add_argument('--scale', type=float, default=None,
                        help='K, centipawns of the sigmoid; fitted from the data when not given')
    parser.add_argument('--scale-sample', type=int, default=4_000_000,
                        help='records the fit of K reads (4000000)')
    args = parser.parse_args()
    run_file = os.path.join(args.run, 'run.json')
    if args.resume:
        if not os.path.exists(run_file):
            parser.error('no run to resume in ' + args.run)
        with open(run_file) as f:
            stored = json.load(f)['options']
        for name in RUN_OPTIONS:
            setattr(args, name, stored[name])
    elif not args.data:
        parser.error('no data given')
    elif os.path.exists(run_file):
        parser.error(args.run + ' holds a run already: --resume it or choose another directory')
    return args


def prefetched(batches, depth=4):
    """The items of an iterator, produced ahead on a thread of their own."""
    items = queue.Queue(depth)
    end = object()

    def produce():
        try:
            for item in batches:
                items.put(item)
        except BaseException as error:  # raised again on the consuming side
            items.put(error)
        items.put(end)

    threading.Thread(target=produce, daemon=True).start()
    while True:
        item = items.get()
        if item is end:
            return
        if isinstance(item, BaseException):
            raise item
        yield item


def tensor_batches(records_batches, args, training=False):
    for records in records_batches:
        batch = batch_tensors(decode(records, args.buckets), training)
        batch['target'] = blended_target(batch['score'], batch['result'],
                                         args.scale, args.score_weight)
        yield batch


def validation_loss(network, dataset, args):
    """Mean loss over the held-out records, and that of the search's scores."""
    total = search_total = count = 0
    with torch.no_grad():
        for batch in tensor_batches(dataset.validation_batches(args.batch_size, args.chunk), args):
            n = len(batch['score'])
            total += fit_loss(network(batch), batch['target'], args.scale, args.power).item() * n
            search_total += fit_loss(batch['score'], batch['target'], args.scale,
                                     args.power).item() * n
            count += n
    return (total / count, search_total / count) if count else (float('nan'), float('nan'))


def last_checkpoint(run):
    epochs = [int(m.group(1)) for m in
              (re.fullmatch(r'epoch-(\d+)\.pt', name) for name in os.listdir(run)) if m]
    return os.path.join(run, 'epoch-%03d.pt' % max(epochs)) if epochs else None


def log(run, line):
    print(line, flush=True)
    with open(os.path.join(run, 'log.txt'), 'a') as f:
        f.write(line + '\n')


def start_run(args, dataset):
    """Fits K when not given and writes run.json."""
    os.makedirs(args.run, exist_ok=True)
    args.data = [os.path.abspath(path) for path in args.data]
    fit_error = None
    if args.scale is None:
        sample = dataset.sample_training(args.scale_sample, np.random.default_rng(args.seed))
        args.scale, fit_error = fit_scale(sample['score'], sample['result'] / 2)
        log(args.run, 'K %.1f from %d positions (squared error of the search\'s scores '
            'against the results %.5f)' % (args.scale, len(sample), fit_error))
        if not K_LOW * 1.01 < args.scale < K_HIGH * 0.99:
            log(args.run, 'K at the end of its range: the scores hardly predict the results')
    with open(os.path.join(args.run, 'run.json'), 'w') as f:
        json.dump({'options': {name: getattr(args, name) for name in RUN_OPTIONS},
                   'scale_fit_error': fit_error,
                   'files': dataset.files,
                   'training_positions': dataset.training_count,
                   'validation_positions': dataset.validation_count}, f, indent=2)
        f.write('\n')


def main():
    args = options()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    dataset = Dataset(args.data, args.validation, args.seed)
    network = Network(args.hidden, args.buckets, args.activation)
    optimiser = torch.optim.Adam(network.parameters(), lr=args.lr)
    schedule = torch.optim.lr_scheduler.StepLR(optimiser, args.lr_step, args.lr_gamma)
    epoch = 0
    if args.resume:
        path = last_checkpoint(args.run)
        if path:
            network, checkpoint = load_checkpoint(path)
            optimiser = torch.optim.Adam(network.parameters(), lr=args.lr)
            optimiser.load_state_dict(checkpoint['optimiser'])
            schedule = torch.optim.lr_scheduler.StepLR(optimiser, args.lr_step, args.lr_gamma)
            schedule.load_state_dict(checkpoint['schedule'])
            epoch = checkpoint['epoch']
            log(args.run, 'resumed from %s' % path)
    else:
        start_run(args, dataset)
    log(args.run, '%d training and %d validation positions; K %.1f, lambda %g, power %g, '
        'H %d, %d bucket(s), %s' % (dataset.training_count, dataset.validation_count,
                                     args.scale, args.score_weight, args.power, args.hidden,
                                     args.buckets, args.activation))
    while epoch < args.epochs:
        epoch += 1
        started = time.time()
        rng = np.random.default_rng([args.seed, epoch])
        network.train()
        total = count = 0
        for batch in prefetched(tensor_batches(
                dataset.training_batches(args.batch_size, args.chunk, rng), args, True)):
            loss = fit_loss(network(batch), batch['target'], args.scale, args.power)
            optimiser.zero_grad(set_to_none=True)
            loss.backward()
            optimiser.step()
            network.clip()
            n = len(batch['score'])
            total += loss.item() * n
            count += n
        rate = optimiser.param_groups[0]['lr']
        schedule.step()
        trained = time.time() - started
        network.eval()
        held, search = validation_loss(network, dataset, args)
        save_checkpoint(os.path.join(args.run, 'epoch-%03d.pt' % epoch), network, {
            'epoch': epoch, 'scale': args.scale, 'options': vars(args),
            'optimiser': optimiser.state_dict(), 'schedule': schedule.state_dict()})
        log(args.run, 'epoch %3d  train %.6f  validation %.6f (search %.6f)  lr %.2g  '
            '%.1f s  %.0f positions/s  %s' % (
                epoch, total / max(count, 1), held, search, rate, time.time() - started,
                count / trained, time.strftime('%Y-%m-%d %H:%M:%S')))


if __name__ == '__main__':
    sys.exit(main())
