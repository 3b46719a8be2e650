#include "inputreader.h"

#include "longworkbook.h"

#include "valuetext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

QString layoutHint()
{
    return QCoreApplication::translate("Workbook", "An input workbook is an .xlsx file with a header in row 1, the patient IDs in column A from row 2 "
              "and each patient's HbA1c values (mmol/mol) from column B onward.");
}

// Percent of the whole open spent loading the sheet; the rest goes to reading the patients.
constexpr int kLoadShare = 90;

// 2^53: below it every whole number has a double of its own.
constexpr double kExactWholeLimit = 9007199254740992.0;

// Rows a thread reads at a time: about a tenth of a millisecond of work, small enough that the
// cells of the rows done are let go soon after the records take their place.
constexpr qint32 kBlockRows = 256;
// Below this many rows starting threads costs more than they save.
constexpr qint32 kParallelRows = 16384;
// How often the calling thread looks at the others (progress, cells to let go) while it waits.
constexpr std::chrono::milliseconds kWaitInterval{10};

bool isBlankId(const xlsx::Document &document, qint32 row)
{
    return document.read(row, 1).toString().trimmed().isEmpty();
}

// Threads that run one job beside the calling thread. The destructor joins them, so that none
// outlives what the job works on, whichever way the caller leaves.
class Helpers
{
public:
    Helpers() = default;
    Helpers(const Helpers &) = delete;
    Helpers &operator=(const Helpers &) = delete;
    ~Helpers() { joinAll(); }

    // Starts up to count threads running job; fewer when the system gives no more, as the
    // threads that run (the caller's among them) take over the work of those that could not start.
    void start(unsigned count, const std::function<void()> &job)
    {
        failures_.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            try {
                threads_.emplace_back([this, job, i] {
                    try {
                        job();
                    } catch (...) {
                        failures_[i] = std::current_exception();
                    }
                    {
                        const std::lock_guard<std::mutex> lock(mutex_);
                        ++finished_;
                    }
                    finishedChanged_.notify_one();
                });
            } catch (const std::system_error &) {
                break;
            }
        }
    }

    // Waits at most kWaitInterval; true once every started thread has finished.
    bool waitForAll()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return finishedChanged_.wait_for(lock, kWaitInterval, [this] { return finished_ == threads_.size(); });
    }

    // Joins all and passes on the first failure among them.
    void join()
    {
        joinAll();
        for (const std::exception_ptr &failure : failures_) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }

private:
    void joinAll()
    {
        for (std::thread &thread : threads_)
            thread.join();
        threads_.clear();
    }

    std::vector<std::thread> threads_;
    std::vector<std::exception_ptr> failures_;
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    size_t finished_ = 0;
};

unsigned helperCount()
{
    return std::max(1u, std::thread::hardware_concurrency()) - 1;
}

// countPatients: the first rows on the calling thread and, when they hold no blank ID, the
// rest on several threads, in blocks of rows searched in order; no block past the first blank
// found is started.
qint32 countPatientsInBlocks(const xlsx::Document &document)
{
    for (qint32 row = 2; row < 2 + kParallelRows; ++row) {
        if (isBlankId(document, row))
            return row - 2;
    }
    std::atomic<qint64> nextBlock{0};
    std::atomic<qint64> firstBlank{std::numeric_limits<qint64>::max()};
    const auto search = [&] {
        for (;;) {
            const qint64 first = 2 + kParallelRows + nextBlock.fetch_add(1, std::memory_order_relaxed) * kBlockRows;
            if (first > firstBlank.load(std::memory_order_relaxed))
                return;
            for (qint64 row = first; row < first + kBlockRows; ++row) {
                if (isBlankId(document, qint32(row))) {
                    qint64 known = firstBlank.load(std::memory_order_relaxed);
                    while (row < known && !firstBlank.compare_exchange_weak(known, row, std::memory_order_relaxed)) {
                    }
                    break;
                }
            }
        }
    };
    Helpers helpers;
    helpers.start(helperCount(), search);
    search();
    while (!helpers.waitForAll()) {
    }
    helpers.join();
    return qint32(firstBlank.load() - 2);
}

void readRecord(const xlsx::Document &document, qint32 index, PatientRecord *record)
{
    record->values = readPatientValues(document, index);
    record->id = readPatientId(document, index + 2);
    record->idealKvadrant = -1;
}

// The records of the first count patients, read in blocks of rows on several threads. A block
// is started only within a window of blocks past the first one not yet done, and whichever
// thread completes that one lets the cells of the rows done go: a thread held up cannot leave
// the cells of the whole sheet beside the records. The calling thread reports progress (from
// firstPercent to 100). False when progress asked to stop: all threads have stopped then.
bool readRecordsInBlocks(xlsx::Document &document, PatientRecord *records, qint32 count, int firstPercent,
                         const ProgressCallback &progress)
{
    const qint32 blocks = (count + kBlockRows - 1) / kBlockRows;
    const unsigned helperThreads = std::min<unsigned>(helperCount(), unsigned(blocks - 1));
    const qint32 window = 2 * qint32(helperThreads + 1);
    std::atomic<qint32> nextBlock{0};
    std::atomic<qint32> rowsDone{0};
    std::mutex mutex;
    std::condition_variable releasedChanged;
    // Under mutex: the blocks done, and the count of those before the first not done.
    std::vector<bool> blockDone(size_t(blocks), false);
    qint32 released = 0;
    bool stop = false;

    int lastPercent = -1;
    const auto report = [&] {
        const int percent = firstPercent + int(qint64(rowsDone.load(std::memory_order_relaxed)) * (100 - firstPercent) / count);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        if (progress && !progress(percent)) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            releasedChanged.notify_all();
        }
    };
    // caller: the calling thread, which reports progress while it waits.
    const auto readBlocks = [&](bool caller) {
        for (;;) {
            const qint32 block = nextBlock.fetch_add(1, std::memory_order_relaxed);
            if (block >= blocks)
                return;
            {
                std::unique_lock<std::mutex> lock(mutex);
                while (!stop && block >= released + window) {
                    if (!caller) {
                        releasedChanged.wait(lock);
                        continue;
                    }
                    releasedChanged.wait_for(lock, kWaitInterval);
                    lock.unlock();
                    report();
                    lock.lock();
                }
                if (stop)
                    return;
            }
            try {
                const qint32 first = block * kBlockRows;
                const qint32 last = std::min(count, first + kBlockRows);
                for (qint32 i = first; i < last; ++i)
                    readRecord(document, i, &records[i]);
                rowsDone.fetch_add(last - first, std::memory_order_relaxed);
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    stop = true;
                }
                releasedChanged.notify_all();
                throw;
            }
            bool advanced = false;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                blockDone[size_t(block)] = true;
                while (released < blocks && blockDone[size_t(released)]) {
                    ++released;
                    advanced = true;
                }
                // The records now hold what these rows held; no thread reads them again.
                if (advanced)
                    document.discardRowsBefore(2 + std::min(count, released * kBlockRows));
            }
            if (advanced)
                releasedChanged.notify_all();
            if (caller)
                report();
        }
    };

    report();
    if (stop)
        return false;
    Helpers helpers;
    helpers.start(helperThreads, [&] { readBlocks(false); });
    readBlocks(true);
    while (!helpers.waitForAll())
        report();
    helpers.join();
    const std::lock_guard<std::mutex> lock(mutex);
    return !stop;
}

} // namespace

qint32 countPatients(const xlsx::Document &document)
{
    qint32 row = 2;
    while (!document.read(row, 1).toString().trimmed().isEmpty())
        ++row;
    return row - 2;
}

QVector<double> readPatientValues(const xlsx::Document &document, qint32 index)
{
    const int row = index + 2;
    std::vector<double> buffer;
    buffer.reserve(1000);
    for (int column = 2;; ++column) {
        // Qt also turns the texts "nan" and "inf" (and numbers too large for a double) into
        // non-finite values; such a cell is text that is not a number, and so ends the series.
        bool ok = false;
        double x = document.read(row, column).toDouble(&ok);
        if (!ok || !std::isfinite(x))
            x = 0;
        if (x == 0)
            break;
        if (buffer.size() == buffer.capacity())
            buffer.reserve(buffer.size() + 100);
        buffer.push_back(x);
    }
    return QVector<double>(buffer.cbegin(), buffer.cend());
}

QString readPatientId(const xlsx::Document &document, qint32 row)
{
    const QVariant cell = document.read(row, 1);
    // A number's shortest text turns hospital numbers such as 20000000 into "2e+07". A whole
    // number that a double holds exactly reads as its digits, as the sheet shows it.
    if (cell.userType() == QMetaType::Double) {
        const double value = cell.toDouble();
        if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExactWholeLimit)
            return QString::number(qint64(value));
    }
    return xlsx::cellText(cell);
}

bool readPatients(const QString &fileName, QVector<PatientRecord> *records, QString *message,
                  const ProgressCallback &progress, InputSheet *sheet)
{
    const QString shownName = QFileInfo(fileName).fileName();
    auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    auto cancelled = [&] { return fail(QCoreApplication::translate("Workbook", "Opening “%1” was cancelled.").arg(shownName)); };

    xlsx::Document document(fileName, [&](int percent) {
        return !progress || progress(percent * kLoadShare / 100);
    });
    if (!document.isLoaded()) {
        if (document.wasCancelled())
            return cancelled();
        return fail(QCoreApplication::translate("Workbook", "Cannot open “%1”. %2 %3").arg(shownName, document.errorString(), layoutHint()));
    }

    if (isLongForm(document)) {
        if (sheet) {
            sheet->name = document.sheetName();
            sheet->activeTab = document.activeTabName();
            sheet->isActiveTab = document.readsActiveTab();
            sheet->longForm = true;
        }
        return fail(QCoreApplication::translate("Workbook", "The sheet “%1” of “%2” holds one HbA1c measurement per row, as a "
                                                            "laboratory exports it, not one patient per row. Import it with "
                                                            "File > Import laboratory export.")
                        .arg(document.sheetName(), shownName));
    }

    const qint32 count = countPatientsInBlocks(document);
    if (count == 0) {
        return fail(QCoreApplication::translate("Workbook", "“%1” holds no patients: cell A2 of its sheet “%2” holds no patient ID. %3")
                        .arg(shownName, document.sheetName(), layoutHint()));
    }

    QVector<PatientRecord> read(count);
    // Many patients are read on several cores, a few on this thread alone.
    if (count >= kParallelRows) {
        if (!readRecordsInBlocks(document, read.data(), count, kLoadShare, progress))
            return cancelled();
    } else {
        for (qint32 i = 0; i < count; ++i) {
            if (i % 4096 == 0) {
                if (progress && !progress(kLoadShare + int(qint64(i) * (100 - kLoadShare) / count)))
                    return cancelled();
                // The records now hold what the rows above held: let the cells go as the records grow.
                document.discardRowsBefore(i + 2);
            }
            readRecord(document, i, &read[i]);
        }
    }
    if (progress && !progress(100))
        return cancelled();
    if (records)
        *records = std::move(read);
    if (sheet) {
        sheet->name = document.sheetName();
        sheet->activeTab = document.activeTabName();
        sheet->isActiveTab = document.readsActiveTab();
    }
    return true;
}
