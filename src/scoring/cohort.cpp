#include "cohort.h"

#include "convergence.h"
#include "variability.h"

#include <QSemaphore>
#include <QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

namespace {

// Patients scored as one item of the pool: about a millisecond of work, so that a cancel takes
// effect promptly while handing out the next slice costs next to nothing.
constexpr int kSlicePatients = 1024;
// Below this many patients, handing the work to other threads costs more than it saves.
constexpr int kParallelFrom = 20000;
// How long the calling thread waits for the next slice to finish before it reports anyway.
constexpr int kReportIntervalMs = 20;

using Progress = std::function<bool(int percent)>;

int percentOf(int done, int count)
{
    return count == 0 ? 100 : static_cast<int>(static_cast<qint64>(std::min(done, count)) * 100 / count);
}

bool scoreOnThisThread(const QVector<PatientRecord> &records, quint64 offset, PatientScores *output,
                       const Progress &report)
{
    const int count = records.size();
    for (int first = 0; first < count; first += kSlicePatients) {
        const int last = std::min(count, first + kSlicePatients);
        for (int i = first; i < last; ++i)
            output[i] = scorePatient(records.at(i), offset);
        if (!report(percentOf(last, count)))
            return false;
    }
    return true;
}

struct Slice
{
    int first;
    int last;
};

// Cancels what is left of the pool's work (nothing once all is done) and waits for the slices that
// run, on every way out, an exception on the calling thread included, so that no slice outlives the
// records and the output it works on.
class FinishOnExit
{
public:
    explicit FinishOnExit(QFuture<void> *future) : m_future(future) {}
    FinishOnExit(const FinishOnExit &) = delete;
    FinishOnExit &operator=(const FinishOnExit &) = delete;
    ~FinishOnExit()
    {
        m_future->cancel();
        m_future->waitForFinished();
    }

private:
    QFuture<void> *m_future;
};

// Each slice writes the scores of its own patients into their places of the pre-sized output, so no
// place is written by two threads and the order is that of the records whatever thread scored them.
bool scoreOnPool(const QVector<PatientRecord> &records, quint64 offset, PatientScores *output,
                 const Progress &report)
{
    const int count = records.size();
    std::vector<Slice> slices;
    for (int first = 0; first < count; first += kSlicePatients)
        slices.push_back({first, std::min(count, first + kSlicePatients)});

    const PatientRecord *input = records.constData();
    // One release per slice done, so that the calling thread reports as the work goes on without
    // an event loop of its own.
    QSemaphore sliceDone;
    std::mutex failureMutex;
    std::exception_ptr failure;
    // An exception inside the pool would reach the caller as Qt's QUnhandledException; keep the
    // first one as it was thrown (std::bad_alloc above all) and pass it on.
    const auto scoreSlice = [&](const Slice &slice) {
        try {
            for (int i = slice.first; i < slice.last; ++i)
                output[i] = scorePatient(input[i], offset);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
        sliceDone.release();
    };
    const auto failed = [&] {
        const std::lock_guard<std::mutex> lock(failureMutex);
        return static_cast<bool>(failure);
    };

    QFuture<void> future = QtConcurrent::map(slices, scoreSlice);
    bool cancelled = false;
    {
        const FinishOnExit finish(&future);
        const int sliceCount = static_cast<int>(slices.size());
        int slicesDone = 0;
        while (slicesDone < sliceCount && !failed()) {
            if (sliceDone.tryAcquire(1, kReportIntervalMs))
                ++slicesDone;
            if (!report(percentOf(slicesDone * kSlicePatients, count))) {
                cancelled = true;
                break;
            }
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return !cancelled;
}

} // namespace

PatientScores scorePatient(const PatientRecord &record, quint64 offset)
{
    PatientScores result;
    result.id = record.id;
    result.convergence = convergenceTriple(record.values);
    result.variability = variabilityTriple(record.values, offset);
    return result;
}

bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, QVector<PatientScores> *scores,
                   const Progress &progress)
{
    const auto report = [&progress](int percent) { return !progress || progress(percent); };
    if (!report(0))
        return false;
    QVector<PatientScores> output(records.size());
    const bool done = records.size() >= kParallelFrom
                          ? scoreOnPool(records, offset, output.data(), report)
                          : scoreOnThisThread(records, offset, output.data(), report);
    if (!done || !report(100))
        return false;
    *scores = std::move(output);
    return true;
}
