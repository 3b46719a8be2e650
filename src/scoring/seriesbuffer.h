#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// Scratch space for the working copy of one series. Series of the usual lengths (a few dozen
// measurements) stay on the stack, so scoring a registry does not allocate once per patient.
class SeriesBuffer
{
public:
    explicit SeriesBuffer(std::size_t size) : m_size(size)
    {
        if (size > m_inline.size()) {
            m_heap.resize(size);
            m_data = m_heap.data();
        } else {
            m_data = m_inline.data();
        }
    }
    SeriesBuffer(const SeriesBuffer &) = delete;
    SeriesBuffer &operator=(const SeriesBuffer &) = delete;

    double *begin() { return m_data; }
    double *end() { return m_data + m_size; }
    double &operator[](std::size_t i) { return m_data[i]; }
    std::size_t size() const { return m_size; }

private:
    std::array<double, 64> m_inline;
    std::vector<double> m_heap;
    double *m_data = nullptr;
    std::size_t m_size = 0;
};

// Median of count values that are already in ascending order; count must be at least 1.
inline double medianOfSorted(const double *sorted, std::size_t count)
{
    if (count % 2 == 1)
        return sorted[(count - 1) / 2];
    return (sorted[count / 2 - 1] + sorted[count / 2]) * 0.5;
}

// Median of count values in any order, reordering them; count must be at least 1 and no value NaN.
// Gives the same number as sorting and taking the middle, at linear cost.
inline double medianInPlace(double *values, std::size_t count)
{
    const std::size_t upper = count / 2;
    std::nth_element(values, values + upper, values + count);
    if (count % 2 == 1)
        return values[upper];
    const double lower = *std::max_element(values, values + upper);
    return (lower + values[upper]) * 0.5;
}

inline bool containsNaN(const double *first, const double *last)
{
    for (; first != last; ++first) {
        if (std::isnan(*first))
            return true;
    }
    return false;
}
