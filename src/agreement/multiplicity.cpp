/*
 * Corrects p-values for being tested as one family, ranking them through an index list so that
 * each result lands at its input's position.
 */
#include "multiplicity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace agreement {

std::vector<double> holmAdjusted(const std::vector<double> &p)
{
    std::vector<double> adjusted(p.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<std::size_t> order;
    order.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!std::isnan(p[i]))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    const std::size_t m = order.size();
    double running = 0.0;
    for (std::size_t rank = 0; rank < m; ++rank) {
        const double scaled = std::min(1.0, double(m - rank) * p[order[rank]]);
        // The running maximum keeps results in the order of the p-values: 0.01, 0.03, 0.04 scale
        // to 0.03, 0.06, 0.04, and the last is lifted to 0.06.
        running = std::max(running, scaled);
        adjusted[order[rank]] = running;
    }
    return adjusted;
}

} // namespace agreement
