#pragma once

#include <vector>

namespace agreement {

// Holm's (1979) step-down adjustment of a family of p-values: the i-th smallest of the m becomes
// max over j <= i of min(1, (m - j + 1) p_(j)). NaN entries are no test: they stay NaN and do
// not count in m.
std::vector<double> holmAdjusted(const std::vector<double> &p);

} // namespace agreement
