"""The engine's network file: writing it, reading it back, and its integers.

All little-endian: a 48-byte header, then the payload.

    offset  type      field
    0       char[8]   "TARNOKNN"
    8       uint32    format version, 1
    12      uint32    inputs, 768
    16      uint32    H, hidden values a view
    20      uint32    B, output buckets
    24      uint32    activation: 1 clipped ReLU, 2 squared clipped ReLU
    28      uint32    QA, the feature transformer's scale, 255
    32      uint32    QB, the output weights' scale, 64
    36      uint32    SCALE, centipawns of a raw output of 1.0, 400
    40      uint32    payload bytes
    44      uint32    FNV-1a (32 bits) of the payload

    payload: int16 featureWeights[768][H]   round(float * QA)
             int16 featureBias[H]           round(float * QA)
             int16 outputWeights[B][2H]     round(float * QB), side to move's H first
             int32 outputBias[B]            round(float * QA * QB)

The engine's evaluation in integers, for each view's accumulator acc (the
bias plus the active features' rows, int16) and c(x) = min(max(x, 0), QA):
    squared: sum = sum_i c(acc_us[i])^2 w[i] + c(acc_them[i])^2 w[H + i]  (int32)
             cp  = (sum / QA + outputBias) * SCALE / (QA * QB)
    clipped: sum = sum_i c(acc_us[i]) w[i] + c(acc_them[i]) w[H + i]
             cp  = (sum + outputBias) * SCALE / (QA * QB)
each division truncating toward zero. With the trainer's bounds (feature
weights and biases |q| <= 505, output weights |q| <= 64) no int16
accumulator (33 terms) and no int32 sum (512 * 255^2 * 64 < 2^31) overflows,
and a clipped value times a weight fits an int16 (255 * 64), as the SIMD paths
use it.
"""
import struct

import numpy as np
import torch

from model import ACTIVATIONS, SCALE
from records import FEATURES

MAGIC = b'TARNOKNN'
VERSION = 1
QA, QB = 255, 64
HEADER = struct.Struct('<8s10I')
assert HEADER.size == 48
INT32 = 2 ** 31


def fnv1a(data):
    """FNV-1a, 32 bits, of some bytes."""
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


def quantise(network):
    """The network file's integer arrays of a float network."""
    def rounded(tensor, scale):
        return np.rint(tensor.detach().double().numpy() * scale)

    net = {
        'hidden': network.hidden, 'buckets': network.buckets,
        'activation': ACTIVATIONS[network.activation],
        'feature_weights': rounded(network.features.weight, QA),
        'feature_bias': rounded(network.feature_bias, QA),
        'output_weights': rounded(network.output.weight, QB),
        'output_bias': rounded(network.output.bias, QA * QB),
    }
    for name, limit in (('feature_weights', 2 ** 15), ('feature_bias', 2 ** 15),
                        ('output_weights', 2 ** 15), ('output_bias', INT32)):
        if np.abs(net[name]).max() >= limit:
            raise ValueError('%s out of range of the file\'s integers' % name)
    for name in ('feature_weights', 'feature_bias', 'output_weights'):
        net[name] = net[name].astype(np.int16)
    net['output_bias'] = net['output_bias'].astype(np.int32)
    return net


def payload_bytes(net):
    return b''.join(net[name].astype('<' + net[name].dtype.str[1:]).tobytes()
                    for name in ('feature_weights', 'feature_bias', 'output_weights', 'output_bias'))


def write_network(path, network):
    """Writes a float network as the engine's file; returns its integers."""
    net = quantise(network)
    payload = payload_bytes(net)
    header = HEADER.pack(MAGIC, VERSION, FEATURES, net['hidden'], net['buckets'],
                         net['activation'], QA, QB, SCALE, len(payload), fnv1a(payload))
    with open(path, 'wb') as f:
        f.write(header + payload)
    return net


def read_network(path):
    """The integers of a network file, after checking its header and checksum."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < HEADER.size:
        raise ValueError(path + ': shorter than the header')
    (magic, version, inputs, hidden, buckets, activation,
     qa, qb, scale, size, checksum) = HEADER.unpack_from(data)
    if magic != MAGIC or version != VERSION:
        raise ValueError(path + ': not a network file of version 1')
    if (inputs, qa, qb, scale) != (FEATURES, QA, QB, SCALE) or activation not in (1, 2):
        raise ValueError(path + ': inputs, scales or activation not the trainer\'s')
    expected = 2 * (FEATURES * hidden + hidden + buckets * 2 * hidden) + 4 * buckets
    payload = data[HEADER.size:]
    if size != expected or len(payload) != size:
        raise ValueError('%s: payload of %d bytes (header says %d, H and B say %d)'
                         % (path, len(payload), size, expected))
    if fnv1a(payload) != checksum:
        raise ValueError(path + ': checksum does not match the payload')
    net = {'hidden': hidden, 'buckets': buckets, 'activation': activation}
    at = 0
    for name, dtype, shape in (('feature_weights', '<i2', (FEATURES, hidden)),
                               ('feature_bias', '<i2', (hidden,)),
                               ('output_weights', '<i2', (buckets, 2 * hidden)),
                               ('output_bias', '<i4', (buckets,))):
        count = int(np.prod(shape))
        net[name] = np.frombuffer(payload, dtype=dtype, count=count, offset=at).reshape(shape)
        at += count * np.dtype(dtype).itemsize
    return net


def truncating_divide(a, b):
    """a / b rounded toward zero, as C++ divides integers (b > 0)."""
    return np.where(a >= 0, a // b, -((-a) // b))


def integer_accumulators(net, decoded):
    """Both views' int16 accumulators of a decoded batch, as int64 arrays."""
    weights = net['feature_weights'].astype(np.int64)
    offsets = decoded['offsets']
    counts = np.diff(np.append(offsets, len(decoded['us'])))
    if (counts == 0).any():
        raise ValueError('a position without pieces')
    views = []
    for view in ('us', 'them'):
        acc = np.add.reduceat(weights[decoded[view]], offsets, axis=0)
        acc += net['feature_bias'].astype(np.int64)
        if np.abs(acc).max() >= 2 ** 15:
            raise ValueError('an accumulator beyond int16')
        views.append(acc)
    return views


def integer_evaluate(net, decoded):
    """The engine's integer evaluation (centipawns) of a decoded batch."""
    us, them = integer_accumulators(net, decoded)
    weights = net['output_weights'].astype(np.int64)[decoded['bucket']]
    bias = net['output_bias'].astype(np.int64)[decoded['bucket']]
    active = np.clip(np.concatenate([us, them], axis=1), 0, QA)
    if net['activation'] == ACTIVATIONS['screlu']:
        total = (active * active * weights).sum(axis=1)
        total = truncating_divide(total, QA)
    else:
        total = (active * weights).sum(axis=1)
    return truncating_divide((total + bias) * SCALE, QA * QB)


def quantisation_bound(network, batch, sigmas=6.0):
    """How far the engine's integers may stray from the float model, per position.

    Rounding a weight to the file's grid errs by at most half a step, and
    the errors of different weights are unrelated: taken as uniform noise,
    each rounded value carries a variance of step^2 / 12. An accumulator of
    n pieces adds n + 1 rounded values, variance (n + 1) / (12 QA^2), and an
    output weight w_i carries 1 / (12 QB^2). To first order the output (raw,
    before SCALE) moves by sum_i f'(a_i) w_i d_i + f(a_i) e_i, f the
    activation, so its variance is

        (n + 1) / (12 QA^2) * sum_i (f'(a_i) w_i)^2 + 1 / (12 QB^2) * sum_i f(a_i)^2

    (f' = 2 c for the squared activation, 1 for the clipped one, taken for
    every value within `sigmas` deviations of the clamp, since the integer may
    sit on the other side of its edge). The bound is SCALE times `sigmas`
    standard deviations of that, plus the mean of the squared activation's
    second-order term (at most the accumulator's variance times sum |w_i| over
    the same values), plus what the truncating divisions lose: under one step
    of 1 / (QA QB) for sum / QA, half a step for the rounded output bias, and
    under one centipawn at the end.
    """
    with torch.no_grad():
        us, them = network.accumulators(batch)
        accumulators = torch.cat([us, them], dim=1).double()
        weights = network.output.weight.double()[batch['bucket']]
        pieces = torch.diff(torch.cat([batch['offsets'], torch.tensor([len(batch['us'])])]))
        accumulator_variance = ((pieces.double() + 1) / (12 * QA * QA)).unsqueeze(1)
        margin = sigmas * accumulator_variance.sqrt()
        near = ((accumulators > -margin) & (accumulators < 1 + margin)).double()
        clipped = accumulators.clamp(0, 1)
        squared = network.activation == 'screlu'
        slope = (2 * clipped if squared else torch.ones_like(clipped)) * near
        value = clipped.square() if squared else clipped
        variance = ((accumulator_variance * (slope * weights).square()).sum(dim=1) +
                    value.square().sum(dim=1) / (12 * QB * QB))
        raw = sigmas * variance.sqrt()
        if squared:
            raw += (accumulator_variance * weights.abs() * near).sum(dim=1)
        raw += 1.5 / (QA * QB)
        return (SCALE * raw + 1.0).numpy()

