#include "agreementcsv.h"

#include <string>

using namespace agreement;

namespace {

class Lines
{
public:
    explicit Lines(const CsvSink &sink) : m_sink(sink) {}

    void count(const std::string &prefix, const char *statistic, qint64 value)
    {
        start(prefix, statistic);
        m_text += std::to_string(value);
        m_text += '\n';
        flushIfFull();
    }
    void number(const std::string &prefix, const char *statistic, double value)
    {
        start(prefix, statistic);
        char digits[32];
        m_text.append(digits, formatCsvDouble(digits, value));
        m_text += '\n';
        flushIfFull();
    }
    void kappa(const std::string &prefix, const KappaStatistics &k)
    {
        count(prefix, "n", k.n);
        number(prefix, "agreement", k.agreement);
        number(prefix, "kappa", k.kappa);
        number(prefix, "kappa_se", k.standardError);
        number(prefix, "kappa_low", k.low);
        number(prefix, "kappa_high", k.high);
    }
    void raw(const char *text) { m_text += text; }
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    void start(const std::string &prefix, const char *statistic)
    {
        m_text += prefix;
        m_text += statistic;
        m_text += ',';
    }
    void flushIfFull()
    {
        if (m_text.size() >= (1u << 16))
            flush();
    }
    void flush()
    {
        if (m_ok && !m_text.empty())
            m_ok = m_sink(m_text.data(), m_text.size());
        m_text.clear();
    }

    const CsvSink &m_sink;
    std::string m_text;
    bool m_ok = true;
};

std::string prefix(const char *table, const std::string &first, const std::string &second)
{
    return std::string(table) + ',' + first + ',' + second + ',';
}

} // namespace

bool writeAgreementCsv(const MethodAgreement &result, const CsvSink &sink)
{
    Lines out(sink);
    out.raw(kAgreementCsvHeader);
    for (int c1 = 0; c1 < kCombinationCount; ++c1) {
        for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2)
            out.kappa(prefix("combinations", std::to_string(c1), std::to_string(c2)), result.combinationPair(c1, c2));
    }
    for (int c = 0; c < kCombinationCount; ++c)
        out.kappa(prefix("ideal", std::to_string(c), "ideal"), result.ideal[std::size_t(c)].statistics);
    for (int c = 0; c < kCombinationCount; ++c) {
        const std::string row = prefix("confusion", std::to_string(c), "ideal");
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) {
                const std::string statistic = 'q' + std::to_string(i) + '_' + std::to_string(j);
                out.count(row, statistic.c_str(), result.ideal[std::size_t(c)].confusion[std::size_t((i - 1) * 4 + (j - 1))]);
            }
        }
    }
    for (int a = 0; a < kMeasures; ++a) {
        for (int b = a + 1; b < kMeasures; ++b) {
            const std::string row = prefix("measures", measureKey(a), measureKey(b));
            const RankCorrelation &r = result.measurePair(a, b);
            out.count(row, "n", r.n);
            out.number(row, "spearman", r.rho);
        }
    }
    for (int m = 0; m < kProgramMeasures; ++m)
        out.kappa(prefix("measure_ideal", measureKey(m), "ideal"), result.measureIdeal[std::size_t(m)]);
    return out.finish();
}
