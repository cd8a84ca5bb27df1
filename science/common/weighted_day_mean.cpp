// The weighted mean of a daily series, days without a value left out.
#include "science/common/weighted_day_mean.h"

#include "framework/util/text_helpers.h"
#include "science/common/constants.h"

// Gathers weighted and plain sums in one pass, so the fallback needs no second: values 2 and 4
// weighted 1 and 3 give 14 / 4 = 3.5, unweighted 3. Days beyond the weights' end weigh 0.
double WeightedDayMean(const std::vector<double>& weights, const std::vector<double>& values) {
    double total = 0, weighted = 0, plain = 0;
    int count = 0;
    for (size_t d = 0; d < values.size(); ++d) {
        if (values[d] == kNoValueFloat) continue;
        const double w = d < weights.size() && weights[d] > kZeroBelow ? weights[d] : 0;
        total += w;
        weighted += w * values[d];
        plain += values[d];
        ++count;
    }
    if (count == 0) return kNoValueFloat;
    return total < 1e-6 ? plain / count : weighted / total;
}
