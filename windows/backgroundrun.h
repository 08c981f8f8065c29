#pragma once
// A warp or a morph run on a worker thread while the window stays
// responsive. The job reports each row's percentage and each finished frame
// from the worker; the newest of each waits in a mailbox and reaches the
// window on its own thread through a queued call, at most about 40 times a
// second (painting every row or frame would cost more than computing it).
// The last state is always delivered before the run's end is, and so is the
// last percentage of a pass (its 100 %): when the next pass has begun
// before a delivery, the pass's end is delivered first, on its own, and the
// newest percentage at the delivery after it. Passes faster than that show
// their ends and their progress in turn: an end that comes while the one
// before is still on show gives way to the progress.
//
// A cancel is answered at the job's next row: Progress throws Cancelled,
// which the engine passes out unchanged after stopping its own threads.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/progress.h"
#include "model/memorystream.h"

class QTimer;

namespace zeltra {

class BackgroundRun : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Completed, Cancelled, Failed };

    BackgroundRun();
    // Cancels a run still going and waits for it; nothing is delivered then.
    ~BackgroundRun() override;

    // Starts `job` on a worker thread. Throws std::system_error when no
    // thread can be started (nothing has run then).
    void Start(std::function<void(BackgroundRun&)> job);
    bool Running() const { return worker_.joinable(); }
    // Asks the job to stop at its next row; returns at once.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    // Cancels and waits for the worker; nothing more is delivered.
    void Abandon();

    // From the job, on the worker thread. Progress throws Cancelled once a
    // cancel was asked for. Frame copies the frame into the mailbox (only the
    // newest one waiting there is shown); frames that come faster than they
    // can be shown are not copied at all, except the last one of a run.
    void Progress(int percent);
    void Frame(const MemoryStream& frame, bool last);

signals:
    // On the window's thread. `frame` is null when no new frame came since
    // the last delivery; it lives only during the call.
    void Delivered(int percent, const MemoryStream* frame);
    // After the last delivery; the worker has ended. `message` says why a
    // failed run failed.
    void Ended(zeltra::BackgroundRun::Outcome outcome, const QString& message);

private:
    // The worker found the mailbox empty and filled it.
    void post();
    // On the window's thread: hands out the mailbox, or waits for the next
    // delivery time.
    void deliver();
    // Delivers what waits; whether more waits for the next delivery.
    bool flush();
    void finish(Outcome outcome, const QString& message);

    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    bool abandoned_ = false;

    std::mutex mutex_;
    bool posted_ = false;     // a queued delivery is on its way
    int percent_ = -1;        // newest percentage not yet delivered, or -1
    int passEnd_ = -1;        // the last percentage of a pass not yet delivered, or -1
    bool endOnShow_ = false;  // the last delivery was a pass's end
    bool hasFrame_ = false;
    MemoryStream frame_;  // newest frame not yet delivered
    MemoryStream shown_;  // the frame being delivered (swapped out of the mailbox)
    // When the worker last copied a frame (worker thread only).
    std::chrono::steady_clock::time_point frameCopied_{};

    QElapsedTimer sinceDelivery_;
    QTimer* deferred_;
};

}  // namespace zeltra
