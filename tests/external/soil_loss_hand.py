#!/usr/bin/env python3
# Hand computation of the soil loss of one uniform segment from the published relations only:
# the steepness factor S = 10.8 sin(theta) + 0.03 below 9 % (16.8 sin(theta) - 0.50 from 9 %),
# the length factor (lambda / 72.6)^m, and the loss of a day K x EI x LS x C x ponding x ridge.
# Reads the library's dump (days, annual soil loss, length, steepness, then one line a day with
# EI, K, C, ponding, ridge, m, detachment and soil loss, and optionally the rill term of the
# exponent) and compares within 0.5 %. With the rill term the exponent is the published
# m = beta / (1 + beta), beta = rill term x (sin(theta) / 0.0896) / (3 sin(theta)^0.8 + 0.56),
# and the library's m is compared with it.
import math
import sys

TOLERANCE = 0.005


def steepness_factor(percent):
    s = math.sin(math.atan(percent / 100.0))
    return 10.8 * s + 0.03 if percent < 9 else 16.8 * s - 0.50


def length_exponent(percent, rill_term):
    s = math.sin(math.atan(percent / 100.0))
    beta = rill_term * (s / 0.0896) / (3 * s ** 0.8 + 0.56)
    return beta / (1 + beta)


def main(path):
    head, days_rows = {}, []
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "day":
                days_rows.append([float(x) for x in parts[1:]])
            else:
                head[parts[0]] = float(parts[1])
    days, length, percent = int(head["days"]), head["length"], head["steepness"]
    if len(days_rows) != days or days <= 0:
        print("expected %d days, read %d" % (days, len(days_rows)))
        return 1
    expected = actual = 0.0
    failures = []
    for d, row in enumerate(days_rows):
        ei, k, c, ponding, ridge, m, detach, loss = row[:8]
        if len(row) > 8:
            published = length_exponent(percent, row[8])
            if abs(m - published) > TOLERANCE * published:
                failures.append("day %d: exponent %.9g, published %.9g" % (d, m, published))
            m = published
        ls = steepness_factor(percent) * (length / 72.6) ** m
        if ei > 0:
            day = k * ei * ls * c * ponding * ridge
            expected += day
            if abs(loss - day) > TOLERANCE * day:
                failures.append("day %d: loss %.9g, by hand %.9g" % (d, loss, day))
        actual += loss
    if abs(actual - expected) > TOLERANCE * expected:
        failures.append("sum of the losses %.9g, by hand %.9g" % (actual, expected))
    annual = expected * 365 / days
    if abs(head["annual"] - annual) > TOLERANCE * annual:
        failures.append("annual %.9g, by hand %.9g" % (head["annual"], annual))
    for failure in failures[:10]:
        print(failure)
    if not failures:
        print("sum %.9g over %d days, annual %.9g t/ac/yr: within 0.5 %%" % (expected, days, annual))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
