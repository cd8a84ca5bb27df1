"""Checks the aggregate fit's normal quantile, distribution function and line fit, dumped by
the C++ test, against python's statistics module."""
import statistics
import sys

QUANTILE_ERROR = 4.5e-4
DISTRIBUTION_ERROR = 7.5e-8


def main(path):
    normal = statistics.NormalDist()
    worst_quantile = worst_distribution = 0.0
    xs, ys, fit = [], [], None
    with open(path) as dump:
        for line in dump:
            kind, *values = line.split()
            values = [float(v) for v in values]
            if kind == "q":
                p, q = values
                worst_quantile = max(worst_quantile, abs(q - normal.inv_cdf(p)))
            elif kind == "d":
                x, d = values
                worst_distribution = max(worst_distribution, abs(d - normal.cdf(x)))
            elif kind == "xy":
                xs.append(values[0])
                ys.append(values[1])
            elif kind == "fit":
                fit = values
    slope, intercept = statistics.linear_regression(xs, ys)
    failures = []
    if worst_quantile > QUANTILE_ERROR:
        failures.append(f"quantile off by {worst_quantile}")
    if worst_distribution > DISTRIBUTION_ERROR:
        failures.append(f"distribution function off by {worst_distribution}")
    if fit is None or abs(fit[0] - slope) > 1e-9 or abs(fit[1] - intercept) > 1e-9:
        failures.append(f"line fit {fit} against {slope} {intercept}")
    print(f"quantile {worst_quantile:.3g}, distribution {worst_distribution:.3g}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
