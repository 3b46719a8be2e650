#include "cconfig.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cmath>
#ifdef Q_OS_UNIX
#include <locale.h>
#endif
#include <string>

namespace {

CConfig *g_instance = nullptr;
bool g_writable = true;

const char kFileName[] = "config.ini";

struct RangeCheck
{
    const char *section;
    const char *key;
    quint64 maximum;
    const char *reset;
};

// The order matters: it is the order in which a damaged file gets repaired.
const RangeCheck kRangeChecks[] = {
    {"Info", "Show", 1, "1"},
    {"Method", "Convergence", 2, "0"},
    {"Method", "Variance", 2, "0"},
    {"Result", "Median", 1, "1"},
    {"Time", "Axis", 1, "0"},
};

}

quint64 CConfig::toCount(double value)
{
    constexpr double kTwoTo64 = 18446744073709551616.0;
    constexpr quint64 kOutOfRange = quint64(1) << 63;

    if (!std::isfinite(value))
        return kOutOfRange;
    const double whole = std::trunc(value);
    if (whole >= kTwoTo64)
        return kOutOfRange;
    if (whole >= 0)
        return static_cast<quint64>(whole);
    // Negative counts wrap around modulo 2^64. fmod is exact, and its result lies in (-2^64, 0],
    // so its magnitude always fits; the wrap itself is done in unsigned arithmetic.
    const double magnitude = -std::fmod(whole, kTwoTo64);
    return quint64(0) - static_cast<quint64>(magnitude);
}

CConfig *CConfig::instance()
{
    if (!g_instance)
        g_instance = new CConfig;
    return g_instance;
}

CConfig::CConfig()
{
    // SimpleIni sizes its buffer from the end position of the stream, which for a folder is
    // LONG_MAX: anything but a file counts as unreadable before it gets that far.
    const QFileInfo info(QString::fromLatin1(kFileName));
    if ((info.exists() && !info.isFile()) || m_document.LoadFile(kFileName) < 0) {
        m_status = -1;
        return;
    }

    for (const RangeCheck &check : kRangeChecks) {
        if (value(check.section, check.key) > check.maximum) {
            m_document.SetValue(check.section, check.key, check.reset);
            m_status = -2;
        }
    }

    if (m_status == -2)
        save();
    m_status = 0;
}

quint64 CConfig::value(const char *section, const char *key) const
{
    return toCount(number(section, key));
}

double CConfig::number(const char *section, const char *key) const
{
#ifdef Q_OS_UNIX
    // strtod follows LC_NUMERIC, which QCoreApplication takes from the user's environment; the
    // file is the same whatever the user's language, so its numbers are read with a point.
    static const locale_t cNumeric = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(cNumeric);
    const double number = m_document.GetDoubleValue(section, key, 0);
    uselocale(previous);
    return number;
#else
    return m_document.GetDoubleValue(section, key, 0);
#endif
}

int CConfig::status() const { return m_status; }
quint64 CConfig::convergenceMethod() const { return value("Method", "Convergence"); }
quint64 CConfig::varianceMethod() const { return value("Method", "Variance"); }
quint64 CConfig::useMedian() const { return value("Result", "Median"); }
quint64 CConfig::offsetCount() const { return value("Variable", "Skip"); }
quint64 CConfig::showInfo() const { return value("Info", "Show"); }

quint64 CConfig::timeAxis() const
{
    // The batch command names the axes visit and years; a file edited by hand may do the same.
    const QString text = QString::fromLatin1(m_document.GetValue("Time", "Axis", "")).trimmed();
    if (text.compare(QLatin1String("years"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("visit"), Qt::CaseInsensitive) == 0)
        return 0;
    return value("Time", "Axis");
}

void CConfig::saveTimeAxis(qint32 axis)
{
    m_document.SetValue("Time", "Axis", std::to_string(axis).c_str());
    save();
}

quint64 CConfig::minimumVisits() const
{
    // A count below 0 would wrap around to one that no series reaches and leave every patient
    // unclassified; like a count that is not a number, it means no minimum.
    const double count = number("Include", "MinVisits");
    return std::isfinite(count) && count >= 0 ? toCount(count) : 0;
}

void CConfig::setMinimumVisits(qint32 count)
{
    if (count == 0 && !m_document.GetValue("Include", "MinVisits", nullptr))
        return;
    m_document.SetValue("Include", "MinVisits", std::to_string(count).c_str());
}

SI_Error CConfig::writeDefaults()
{
    m_document.SetMultiKey(false);
    m_document.SetValue("Method", "Convergence", "0");
    m_document.SetValue("Method", "Variance", "0");
    m_document.SetValue("Result", "Median", "1");
    m_document.SetValue("Variable", "Skip", "3");
    m_document.SetValue("Info", "Show", "1");
    return save();
}

void CConfig::saveValues(qint32 convergence, qint32 variance, qint32 median, qint32 offset,
                         qint32 show)
{
    m_document.SetValue("Method", "Convergence", std::to_string(convergence).c_str());
    m_document.SetValue("Method", "Variance", std::to_string(variance).c_str());
    m_document.SetValue("Result", "Median", std::to_string(median).c_str());
    m_document.SetValue("Variable", "Skip", std::to_string(offset).c_str());
    m_document.SetValue("Info", "Show", std::to_string(show).c_str());
    save();
}

SI_Error CConfig::save()
{
    if (!g_writable)
        return SI_OK;

    std::string text;
    const SI_Error rc = m_document.Save(text, false);
    if (rc < 0)
        return rc;

    // The new text goes to a temporary file beside config.ini and replaces it only once it is
    // complete, so a full disk or a crash never leaves the user with a truncated file. A file
    // that may not be written is left alone; in a folder without room for a temporary file the
    // file is written in place, as it is the only way to keep the settings.
    QSaveFile file(QString::fromLatin1(kFileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return SI_FILE;
    const qint64 size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.commit())
        return SI_FILE;
    return SI_OK;
}

void CConfig::setWritable(bool writable) { g_writable = writable; }

void CConfig::resetInstance()
{
    delete g_instance;
    g_instance = nullptr;
}
