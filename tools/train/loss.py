"""What the network is fitted to, and the scale K that joins scores to results.

Centipawns become an expected result through sigmoid(cp / K). K is fitted
first, once, from the data: the K with which the search's own scores best
predict the games' results (least squared error), a one-dimensional fit.
The network is then fitted, on the same scale, to a blend of the two:

    target = lambda * sigmoid(score / K) + (1 - lambda) * result
    loss   = mean |sigmoid(network cp / K) - target| ** power

Squared error (power 2) is the measure the fit of K uses too, so K is the
right scale for it.
"""
import math

import numpy as np
import torch

K_LOW, K_HIGH = 20.0, 5000.0


def fit_scale(scores, results):
    """The K that minimises mean (sigmoid(score / K) - result)^2.

    A golden-section search on log K over [K_LOW, K_HIGH]; the error is
    unimodal in K for any data in which higher scores win more often.
    """
    scores = np.asarray(scores, dtype=np.float64)
    results = np.asarray(results, dtype=np.float64)

    def error(log_k):
        predicted = 1 / (1 + np.exp(-scores / math.exp(log_k)))
        return float(np.mean((predicted - results) ** 2))

    low, high = math.log(K_LOW), math.log(K_HIGH)
    ratio = (math.sqrt(5) - 1) / 2
    a, b = high - ratio * (high - low), low + ratio * (high - low)
    error_a, error_b = error(a), error(b)
    while high - low > 1e-5:
        if error_a < error_b:
            high, b, error_b = b, a, error_a
            a = high - ratio * (high - low)
            error_a = error(a)
        else:
            low, a, error_a = a, b, error_b
            b = low + ratio * (high - low)
            error_b = error(b)
    best = (low + high) / 2
    return math.exp(best), error(best)


def blended_target(score, result, scale, score_weight):
    """The expected result the network is fitted to (tensors)."""
    return score_weight * torch.sigmoid(score / scale) + (1 - score_weight) * result


def fit_loss(network_cp, target, scale, power):
    """Mean |sigmoid(network_cp / K) - target| ** power."""
    error = torch.sigmoid(network_cp / scale) - target
    return error.square().mean() if power == 2 else error.abs().pow(power).mean()
