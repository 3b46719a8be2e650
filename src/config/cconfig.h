#pragma once

#include <SimpleIni.h>

#include <QtGlobal>

// The one settings store of the process, over config.ini in the working directory.
// Loaded once at the first instance() call; every change is written to the file at once.
class CConfig
{
public:
    static CConfig *instance();

    int status() const;

    quint64 convergenceMethod() const;
    quint64 varianceMethod() const;
    quint64 useMedian() const;
    quint64 offsetCount() const;
    quint64 showInfo() const;
    // [Time] Axis: 0 the visit number (also when absent), 1 years since the first visit; the
    // words "visit" and "years" read as 0 and 1.
    quint64 timeAxis() const;
    // "Include"/"MinVisits": patients with fewer values are not classified. Absent, 0, below 0 or
    // not a number: every patient is classified.
    quint64 minimumVisits() const;

    // Result 0 on success, SI_FILE (-3) when config.ini cannot be written; the values set stay
    // in memory either way.
    SI_Error writeDefaults();
    void saveValues(qint32 convergence, qint32 variance, qint32 median, qint32 offset, qint32 show);
    // Sets "Include"/"MinVisits" in memory, for the next save. A file without the key keeps
    // without it while the count is 0, its meaning when absent, so that files written before the
    // setting existed keep their layout.
    void setMinimumVisits(qint32 count);
    SI_Error save();
    // Sets [Time] Axis to the decimal text of axis and saves.
    void saveTimeAxis(qint32 axis);

    // The conversion every getter applies to the number read from the file: truncation toward
    // zero, -1 and below wrapping around modulo 2^64, and 2^63 for NaN, infinities and numbers
    // of 2^64 or more.
    static quint64 toCount(double value);

    // When false, the store never writes config.ini: loading repairs values in memory only and
    // save() leaves the file alone (and reports success). The batch command uses this. Call
    // before the first instance().
    static void setWritable(bool writable);

    // Forgets the instance, so that the next instance() loads config.ini again (for tests).
    static void resetInstance();

private:
    CConfig();

    quint64 value(const char *section, const char *key) const;
    // The number as read from the file, before toCount.
    double number(const char *section, const char *key) const;

    CSimpleIniA m_document;
    int m_status = 0;
};
