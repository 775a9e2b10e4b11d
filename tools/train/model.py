"""The float network the trainer fits, and its checkpoints.

Each view's accumulator is the feature transformer's bias plus the sum of
the rows of the view's active features (one transformer, shared by both
views); each of its H values goes through the activation, clamp to [0, 1]
and square (or only clamp), and the output layer reads the side to move's H
values and then the other side's. Its raw output times SCALE is centipawns.
Output buckets by piece count are there for later; one bucket for now.

The weights are kept where the engine's integers can hold them (the network
file's README section): feature weights and biases within +-1.98, output
weights within +-1.
"""
import os

import torch
from torch import nn

from records import FEATURES

SCALE = 400
FEATURE_BOUND = 1.98
OUTPUT_BOUND = 1.0
ACTIVATIONS = {'crelu': 1, 'screlu': 2}  # the network file's codes


class Network(nn.Module):
    def __init__(self, hidden=256, buckets=1, activation='screlu'):
        super().__init__()
        if activation not in ACTIVATIONS:
            raise ValueError('activation is one of ' + ', '.join(ACTIVATIONS))
        self.hidden, self.buckets, self.activation = hidden, buckets, activation
        self.features = nn.EmbeddingBag(FEATURES, hidden, mode='sum')
        self.feature_bias = nn.Parameter(torch.empty(hidden))
        self.output = nn.Linear(2 * hidden, buckets)
        # About 25 pieces on the board: accumulators start near 0.25 with a
        # spread of about 0.3, most of them inside the activation's range.
        with torch.no_grad():
            self.features.weight.normal_(0, 0.06)
            self.feature_bias.fill_(0.25)
            self.output.weight.uniform_(-0.05, 0.05)
            self.output.bias.zero_()

    def shape(self):
        return {'hidden': self.hidden, 'buckets': self.buckets, 'activation': self.activation}

    def accumulators(self, batch):
        us = self.features(batch['us'], batch['offsets']) + self.feature_bias
        them = self.features(batch['them'], batch['offsets']) + self.feature_bias
        return us, them

    def forward(self, batch):
        """The evaluation in centipawns, side to move's view, of a batch."""
        us, them = self.accumulators(batch)
        active = torch.cat([us, them], dim=1).clamp(0, 1)
        if self.activation == 'screlu':
            active = active.square()
        out = self.output(active)
        if self.buckets > 1:
            out = out.gather(1, batch['bucket'].unsqueeze(1))
        return SCALE * out.squeeze(1)

    def clip(self):
        """Keeps the weights within the bounds the engine's integers need."""
        with torch.no_grad():
            self.features.weight.clamp_(-FEATURE_BOUND, FEATURE_BOUND)
            self.feature_bias.clamp_(-FEATURE_BOUND, FEATURE_BOUND)
            self.output.weight.clamp_(-OUTPUT_BOUND, OUTPUT_BOUND)


def batch_tensors(decoded):
    """Torch tensors of a decoded batch (records.decode)."""
    return {name: torch.from_numpy(values) for name, values in decoded.items()}


def save_checkpoint(path, network, state):
    """Writes the network and the run's state (optimiser, epoch, ...) atomically."""
    temporary = path + '.part'
    torch.save({'shape': network.shape(), 'network': network.state_dict(), **state}, temporary)
    os.replace(temporary, path)


def load_checkpoint(path):
    """The network of a checkpoint, and the whole checkpoint."""
    checkpoint = torch.load(path, map_location='cpu')
    network = Network(**checkpoint['shape'])
    network.load_state_dict(checkpoint['network'])
    network.eval()
    return network, checkpoint
