#pragma once

// Synthetic registry cohorts. Every patient is generated from the seed and its own index alone, so
// the generator and the reference writer produce the very same IDs and series without passing a
// file between them. Only integer arithmetic and exact double operations are used, so a seed gives
// the same cohort on every platform and standard library.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cohort {

constexpr std::uint64_t kDefaultSeed = 20261218;
constexpr int kFullLength = 24;
constexpr double kLowest = 30.0;
constexpr double kHighest = 120.0;

class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // splitmix64: small, fast and defined to the bit.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Approximately normal with mean 0 and standard deviation 1 (Irwin-Hall of four uniforms,
    // scaled): no libm call whose last bit could differ between platforms.
    double normal()
    {
        const double sum = uniform() + uniform() + uniform() + uniform();
        return (sum - 2.0) * 1.7320508075688772;
    }

private:
    std::uint64_t m_state;
};

struct Patient
{
    std::string id;
    std::vector<double> values;
};

inline std::string patientId(std::uint64_t index)
{
    char text[32];
    std::snprintf(text, sizeof text, "P%07llu", static_cast<unsigned long long>(index + 1));
    return text;
}

// Patient index of a cohort: about 1 in 200 has a single value, about 1 in 70 a short series of
// 2 to 5 values, everybody else 24. Values walk from a start between 40 and 90 with a drift of the
// patient's own, reflect at 30 and 120, and are rounded to 0.1 mmol/mol as a laboratory reports them.
inline void makePatient(std::uint64_t seed, std::uint64_t index, Patient *patient)
{
    Random random(seed ^ (index * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL));
    patient->id = patientId(index);
    patient->values.clear();

    const double kind = random.uniform();
    int length = kFullLength;
    if (kind < 0.005)
        length = 1;
    else if (kind < 0.02)
        length = 2 + static_cast<int>(random.next() % 4);

    double value = 40.0 + 50.0 * random.uniform();
    const double drift = -0.6 + 0.9 * random.uniform();
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            value += drift + 3.0 * random.normal();
        if (value < kLowest)
            value = 2.0 * kLowest - value;
        if (value > kHighest)
            value = 2.0 * kHighest - value;
        if (value < kLowest)
            value = kLowest;
        const double rounded = std::round(value * 10.0) / 10.0;
        patient->values.push_back(rounded);
    }
}

// What the cohort's data take when held in memory: 8 bytes per value and 2 bytes per ID character
// (UTF-16), without any container overhead.
struct Size
{
    std::uint64_t patients = 0;
    std::uint64_t values = 0;
    std::uint64_t idCharacters = 0;
    std::uint64_t longest = 0;
    std::uint64_t dataBytes() const { return values * 8 + idCharacters * 2; }
};

inline void account(const Patient &patient, Size *size)
{
    ++size->patients;
    size->values += patient.values.size();
    size->idCharacters += patient.id.size();
    if (patient.values.size() > size->longest)
        size->longest = patient.values.size();
}

} // namespace cohort
