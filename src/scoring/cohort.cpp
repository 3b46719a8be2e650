#include "cohort.h"

#include "convergence.h"
#include "variability.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Patients a thread scores between two looks at the cancel flag: about a millisecond of work, so
// a cancel stops every thread promptly while taking the next slice costs next to nothing.
constexpr std::size_t kScoringSlice = 1024;
// Below this many patients, starting threads costs more than they save.
constexpr int kParallelFrom = 20000;
// How often the calling thread reports progress once it has no slice left and waits.
constexpr std::chrono::milliseconds kWaitReportInterval{20};

// One scoring of a cohort shared by its threads. Each thread takes the next contiguous slice of
// patients and writes their scores into the matching places of the pre-sized output, so no place
// is written by two threads and the order is that of the records whatever thread scored them.
class ScoringRun
{
public:
    ScoringRun(const PatientRecord *records, PatientScores *output, std::size_t count, quint64 offset,
               TimeAxis axis)
        : m_records(records), m_output(output), m_count(count), m_offset(offset), m_axis(axis)
    {
    }

    // Scores one slice; false when there is none left or the run was stopped.
    bool scoreSlice()
    {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        const std::size_t first = m_next.fetch_add(kScoringSlice, std::memory_order_relaxed);
        if (first >= m_count)
            return false;
        const std::size_t last = std::min(m_count, first + kScoringSlice);
        for (std::size_t i = first; i < last; ++i)
            m_output[i] = scorePatient(m_records[i], m_offset, m_axis);
        m_done.fetch_add(last - first, std::memory_order_relaxed);
        return true;
    }

    void work(std::exception_ptr *failure)
    {
        try {
            while (scoreSlice()) {
            }
        } catch (...) {
            *failure = std::current_exception();
            stop();
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_finished;
        }
        m_finishedChanged.notify_one();
    }

    // Waits until all started workers are finished or the interval has passed; true when finished.
    bool waitForWorkers(std::size_t started)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_finishedChanged.wait_for(lock, kWaitReportInterval,
                                          [&] { return m_finished == started; });
    }

    void stop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    int percentDone() const
    {
        const std::size_t done = std::min(m_done.load(std::memory_order_relaxed), m_count);
        return m_count == 0 ? 100 : static_cast<int>(done * 100 / m_count);
    }

private:
    const PatientRecord *const m_records;
    PatientScores *const m_output;
    const std::size_t m_count;
    const quint64 m_offset;
    const TimeAxis m_axis;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_done{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    std::size_t m_finished = 0;
};

// Stops and joins the workers on every way out, an exception on the calling thread included, so
// that none outlives the records and the output it works on.
class Workers
{
public:
    explicit Workers(ScoringRun *run) : m_run(run) {}
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;
    ~Workers()
    {
        if (!m_threads.empty()) {
            m_run->stop();
            joinAll();
        }
    }

    // Starts up to count workers; fewer when the system has no more threads to give, as the
    // threads that run take over the slices of those that could not start.
    void start(std::size_t count)
    {
        m_failures.resize(count);
        m_threads.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            try {
                m_threads.emplace_back(&ScoringRun::work, m_run, &m_failures[i]);
            } catch (const std::system_error &) {
                break;
            }
        }
    }

    std::size_t started() const { return m_threads.size(); }

    // Joins all workers and passes on the first failure among them.
    void join()
    {
        joinAll();
        for (const std::exception_ptr &failure : m_failures) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }

private:
    void joinAll()
    {
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    ScoringRun *m_run;
    std::vector<std::thread> m_threads;
    std::vector<std::exception_ptr> m_failures;
};

} // namespace

PatientScores scorePatient(const PatientRecord &record, quint64 offset)
{
    return scorePatient(record, offset, TimeAxis::Visit);
}

PatientScores scorePatient(const PatientRecord &record, quint64 offset, TimeAxis axis)
{
    PatientScores result;
    result.id = record.id;
    result.convergence = convergenceTriple(record, axis);
    result.variability = variabilityTriple(record.values, offset);
    return result;
}

bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, QVector<PatientScores> *scores,
                   const std::function<bool(int percent)> &progress)
{
    return scorePatients(records, offset, TimeAxis::Visit, scores, progress);
}

bool scorePatientsOn(unsigned threadCount, const QVector<PatientRecord> &records, quint64 offset,
                     QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress)
{
    return scorePatientsOn(threadCount, records, offset, TimeAxis::Visit, scores, progress);
}

bool scorePatients(const QVector<PatientRecord> &records, quint64 offset, TimeAxis axis,
                   QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress)
{
    unsigned threadCount = 1;
    if (records.size() >= kParallelFrom)
        threadCount = std::max(1u, std::thread::hardware_concurrency());
    return scorePatientsOn(threadCount, records, offset, axis, scores, progress);
}

bool scorePatientsOn(unsigned threadCount, const QVector<PatientRecord> &records, quint64 offset, TimeAxis axis,
                     QVector<PatientScores> *scores, const std::function<bool(int percent)> &progress)
{
    const auto report = [&progress](int percent) { return !progress || progress(percent); };
    if (!report(0))
        return false;
    const std::size_t count = static_cast<std::size_t>(records.size());
    QVector<PatientScores> output(records.size());
    // Taken here, on this thread: data() of a shared vector would copy it, and the workers must
    // only ever see the one array.
    ScoringRun run(records.constData(), output.data(), count, offset, axis);
    {
        Workers workers(&run);
        const std::size_t slices = (count + kScoringSlice - 1) / kScoringSlice;
        const std::size_t helpers = std::min<std::size_t>(std::max(threadCount, 1u) - 1, slices);
        workers.start(helpers);
        // The calling thread scores slices too and reports between them; once none is left it
        // waits for the others, still reporting, so that a cancel is seen while they finish.
        while (run.scoreSlice()) {
            if (!report(run.percentDone()))
                run.stop();
        }
        while (workers.started() > 0 && !run.waitForWorkers(workers.started())) {
            if (!run.stopped() && !report(run.percentDone()))
                run.stop();
        }
        workers.join();
    }
    if (run.stopped() || !report(100))
        return false;
    *scores = std::move(output);
    return true;
}
