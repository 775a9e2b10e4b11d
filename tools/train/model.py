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
import warnings

import numpy as np
import torch
from torch import nn
from torch.nn import functional

warnings.filterwarnings('ignore', message='Sparse CSR tensor support is in beta')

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
        return (self.feature_sums(batch, 'us') + self.feature_bias,
                self.feature_sums(batch, 'them') + self.feature_bias)

    def feature_sums(self, batch, view):
        transposed = batch.get(view + '_transposed')
        if transposed is None or not torch.is_grad_enabled():
            return self.features(batch[view], batch['offsets'])
        return FeatureSum.apply(self.features.weight, batch[view], batch['offsets'], transposed)

    def forward(self, batch):
        """The evaluation in centipawns, side to move's view, of a batch."""
        us, them = self.accumulators(batch)
        us, them = us.clamp(0, 1), them.clamp(0, 1)
        if self.activation == 'screlu':
            us, them = us.square(), them.square()
        # Each half by its own weights: joining the halves first costs more
        # than the whole output layer.
        weight = self.output.weight
        out = us @ weight[:, :self.hidden].t() + them @ weight[:, self.hidden:].t() + self.output.bias
        if self.buckets > 1:
            out = out.gather(1, batch['bucket'].unsqueeze(1))
        return SCALE * out.squeeze(1)

    def clip(self):
        """Keeps the weights within the bounds the engine's integers need."""
        with torch.no_grad():
            self.features.weight.clamp_(-FEATURE_BOUND, FEATURE_BOUND)
            self.feature_bias.clamp_(-FEATURE_BOUND, FEATURE_BOUND)
            self.output.weight.clamp_(-OUTPUT_BOUND, OUTPUT_BOUND)


class FeatureSum(torch.autograd.Function):
    """The feature transformer's sums, with a faster gradient of its weights.

    The gradient of a feature's row is the sum of the gradients of the
    positions that have the feature: the positions' index transposed, a
    sparse matrix of features by positions, times the positions' gradients.
    EmbeddingBag's own backward sorts the indices on every step for that; the
    transposed index is built beforehand instead, beside the decoding.
    """

    @staticmethod
    def forward(ctx, weight, indices, offsets, transposed):
        ctx.transposed = transposed
        return functional.embedding_bag(indices, weight, offsets, mode='sum')

    @staticmethod
    def backward(ctx, gradient):
        return ctx.transposed @ gradient, None, None, None


def transposed_index(features, offsets):
    """A view's features as a sparse matrix of features by positions (CSR)."""
    counts = np.diff(np.append(offsets, len(features)))
    positions = np.repeat(np.arange(len(offsets)), counts)
    # Stable, so that each feature's positions stay ascending; on int16 numpy
    # sorts by radix.
    order = np.argsort(features.astype(np.int16), kind='stable')
    rows = np.zeros(FEATURES + 1, dtype=np.int64)
    np.cumsum(np.bincount(features, minlength=FEATURES), out=rows[1:])
    return torch.sparse_csr_tensor(torch.from_numpy(rows), torch.from_numpy(positions[order]),
                                   torch.ones(len(features)), size=(FEATURES, len(offsets)))


def batch_tensors(decoded, training=False):
    """Torch tensors of a decoded batch (records.decode), for training with
    the transposed indices of both views."""
    batch = {name: torch.from_numpy(values) for name, values in decoded.items()}
    if training:
        for view in ('us', 'them'):
            batch[view + '_transposed'] = transposed_index(decoded[view], decoded['offsets'])
    return batch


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
