/*
 * Writes the results of an agreement analysis as CSV in long form: each row holds a table name,
 * two keys, the name of a statistic and its value. writeAgreementCsv walks through the result in a
 * fixed order, prefix() builds the first three fields, and Lines adds the rest and collects the
 * text. The text reaches the sink in large blocks. A failing sink does not interrupt the walk; the
 * failure is remembered and returned at the end.
 */
#include "agreementcsv.h"

#include <string>

using namespace agreement;

namespace {

// Collects rows in memory and hands them to the sink in blocks. finish() must be called last:
// there is no destructor that flushes, so rows still in the buffer would otherwise be lost.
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
        // The second argument tells append where the digits end, so the buffer needs no
        // terminating zero.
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
    // The statistics a methods section reports beside a kappa, in the order of the README.
    void details(const std::string &prefix, const KappaDetails &d, bool weighted)
    {
        // Without weighting the rows for kappa_w are left out altogether, not written empty: 6
        // rows instead of 12.
        if (weighted) {
            number(prefix, "kappa_w", d.weighted.kappa);
            number(prefix, "kappa_w_se", d.weighted.standardError);
            number(prefix, "kappa_w_low", d.weighted.low);
            number(prefix, "kappa_w_high", d.weighted.high);
        }
        number(prefix, "pabak", d.pabak);
        number(prefix, "boot_low", d.bootstrap.kappa.low);
        number(prefix, "boot_high", d.bootstrap.kappa.high);
        if (weighted) {
            number(prefix, "kappa_w_boot_low", d.bootstrap.weighted.low);
            number(prefix, "kappa_w_boot_high", d.bootstrap.weighted.high);
        }
        number(prefix, "z", d.test.z);
        number(prefix, "p", d.test.p);
        number(prefix, "p_holm", d.pHolm);
    }
    void proportion(const std::string &prefix, const std::string &name, const Proportion &p)
    {
        // One proportion becomes three rows, for example sensitivity, sensitivity_low and
        // sensitivity_high.
        number(prefix, name.c_str(), p.value);
        number(prefix, (name + "_low").c_str(), p.low);
        number(prefix, (name + "_high").c_str(), p.high);
    }
    void test(const std::string &prefix, const std::string &name, const ChiSquareTest &t, double pHolm)
    {
        number(prefix, (name + "_stat").c_str(), t.statistic);
        number(prefix, (name + "_df").c_str(), t.df);
        number(prefix, (name + "_p").c_str(), t.p);
        number(prefix, (name + "_p_holm").c_str(), pHolm);
    }
    // Adds neither a separator nor a line end, so the text must bring its own.
    void raw(const char *text) { m_text += text; }
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    void start(const std::string &prefix, const char *statistic)
    {
        // The prefix already ends in a comma. Nothing is quoted here, so keys and statistic names
        // must not contain commas, quotes or line breaks.
        m_text += prefix;
        m_text += statistic;
        m_text += ',';
    }
    void flushIfFull()
    {
        // Checked after a whole row, so a block may run somewhat past 65536 bytes but does not cut
        // a row in two.
        if (m_text.size() >= (1u << 16))
            flush();
    }
    void flush()
    {
        // After the first failure the sink is not called again. The text is dropped all the same,
        // which keeps the buffer from growing while the remaining rows are still made.
        if (m_ok && !m_text.empty())
            m_ok = m_sink(m_text.data(), m_text.size());
        m_text.clear();
    }

    // Only a reference: the sink must outlive this object.
    const CsvSink &m_sink;
    std::string m_text;
    bool m_ok = true;
};

std::string prefix(const char *table, const std::string &first, const std::string &second)
{
    // prefix("combinations", "0", "1") gives "combinations,0,1,"; a count n of 40 then completes
    // the row "combinations,0,1,n,40".
    return std::string(table) + ',' + first + ',' + second + ',';
}

} // namespace

bool writeAgreementCsv(const MethodAgreement &result, const CsvSink &sink)
{
    Lines out(sink);
    out.raw(kAgreementCsvHeader);
    for (int c1 = 0; c1 < kCombinationCount; ++c1) {
        // Starting above c1 writes each pair once, with the smaller number first, and leaves out a
        // combination paired with itself.
        for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2)
            out.kappa(prefix("combinations", std::to_string(c1), std::to_string(c2)), result.combinationPair(c1, c2));
    }
    for (int c = 0; c < kCombinationCount; ++c)
        out.kappa(prefix("ideal", std::to_string(c), "ideal"), result.ideal[std::size_t(c)].statistics);
    for (int c = 0; c < kCombinationCount; ++c) {
        const std::string row = prefix("confusion", std::to_string(c), "ideal");
        for (int i = 1; i <= 4; ++i) {
            for (int j = 1; j <= 4; ++j) {
                // to_string returns a std::string, so the + joins text and does not add to the
                // character code: q2_3 for i = 2 and j = 3.
                const std::string statistic = 'q' + std::to_string(i) + '_' + std::to_string(j);
                // The 4 by 4 table is stored row by row, while i and j count from 1: i = 2 and j =
                // 3 read element 1 * 4 + 2 = 6.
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

    // Everything after this line came later: the rows above keep their order and values, so that
    // a script reading them by position goes on working.
    const std::string bootstrap = prefix("bootstrap", "", "");
    // The two empty keys keep the number of columns the same: the row starts
    // "bootstrap,,,replicates,".
    out.count(bootstrap, "replicates", result.bootstrapReplicates);
    out.count(bootstrap, "seed", qint64(result.bootstrapSeed));
    for (int c1 = 0; c1 < kCombinationCount; ++c1) {
        for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2) {
            const std::string row = prefix("combinations", std::to_string(c1), std::to_string(c2));
            // Uses the same three keys as the kappa rows further up, so a reader can join them;
            // the statistic names differ, so no row appears twice.
            out.details(row, result.combinationPairDetails(c1, c2), true);
            // The yes or no is written as 1 or 0, so the value column stays numeric.
            out.count(row, "shares_axis", sharesAxis(c1, c2) ? 1 : 0);
        }
    }
    for (int c = 0; c < kCombinationCount; ++c)
        out.details(prefix("ideal", std::to_string(c), "ideal"), result.ideal[std::size_t(c)].details, true);
    for (int c = 0; c < kCombinationCount; ++c) {
        for (int q = 1; q <= 4; ++q) {
            const std::string row = prefix("quadrant", std::to_string(c), std::to_string(q));
            // The second key is the quadrant number from 1 to 4, stored at index q - 1.
            const QuadrantAccuracy &a = result.ideal[std::size_t(c)].quadrants[std::size_t(q - 1)];
            out.proportion(row, "sensitivity", a.sensitivity);
            out.proportion(row, "specificity", a.specificity);
            out.proportion(row, "ppv", a.ppv);
            out.proportion(row, "npv", a.npv);
        }
    }
    for (int c = 0; c < kCombinationCount; ++c) {
        for (int q = 1; q <= 4; ++q) {
            const std::string row = prefix("prevalence", std::to_string(c), std::to_string(q));
            const CategoryTable &t = result.ideal[std::size_t(c)].prevalence[std::size_t(q - 1)];
            out.number(row, "prevalence_index", t.prevalenceIndex);
            out.number(row, "bias_index", t.biasIndex);
        }
    }
    for (int c = 0; c < kCombinationCount; ++c) {
        const IdealAgreement &ideal = result.ideal[std::size_t(c)];
        const std::string row = prefix("tests", std::to_string(c), "ideal");
        // Each test gives four rows, for example bowker_stat, bowker_df, bowker_p and
        // bowker_p_holm. The adjusted p value is held beside the test, not in it, and so is passed
        // separately.
        out.test(row, "bowker", ideal.bowker, ideal.bowkerPHolm);
        out.test(row, "stuart_maxwell", ideal.stuartMaxwell, ideal.stuartMaxwellPHolm);
    }
    for (int a = 0; a < kMeasures; ++a) {
        for (int b = a + 1; b < kMeasures; ++b) {
            const std::string row = prefix("measures", measureKey(a), measureKey(b));
            // One index serves both arrays below, so they must be filled in the order that
            // pairIndex defines.
            const int index = pairIndex(a, b, kMeasures);
            const CorrelationInference &inference = result.measureInference[std::size_t(index)];
            out.number(row, "spearman_low", inference.low);
            out.number(row, "spearman_high", inference.high);
            out.number(row, "p", inference.p);
            out.number(row, "p_holm", result.measurePHolm[std::size_t(index)]);
        }
    }
    // These details are written without the weighted kappa, unlike those of the combinations.
    for (int m = 0; m < kProgramMeasures; ++m)
        out.details(prefix("measure_ideal", measureKey(m), "ideal"), result.measureIdealDetails[std::size_t(m)], false);
    // Sends the last, partly filled block; the result is false if the sink failed at any point.
    return out.finish();
}
