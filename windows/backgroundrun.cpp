#include "windows/backgroundrun.h"

#include <QTimer>
#include <exception>
#include <new>
#include <utility>

#include "model/error.h"

namespace zeltra {

namespace {
// Deliveries at most this often: smooth to the eye, negligible for the run.
constexpr int kDeliveryMs = 25;
}  // namespace

BackgroundRun::BackgroundRun() : deferred_(new QTimer(this)) {
    deferred_->setSingleShot(true);
    connect(deferred_, &QTimer::timeout, this, &BackgroundRun::deliver);
}

BackgroundRun::~BackgroundRun() { Abandon(); }

void BackgroundRun::Abandon() {
    // Stays set, so calls already queued by the worker find it and emit nothing.
    abandoned_ = true;
    deferred_->stop();
    Cancel();
    if (worker_.joinable()) worker_.join();
}

void BackgroundRun::Start(std::function<void(BackgroundRun&)> job) {
    cancelled_.store(false, std::memory_order_relaxed);
    sinceDelivery_.start();
    worker_ = std::thread([this, job = std::move(job)] {
        Outcome outcome = Outcome::Completed;
        QString message;
        try {
            job(*this);
        } catch (const Cancelled&) {
            outcome = Outcome::Cancelled;
        } catch (const Error& e) {
            outcome = Outcome::Failed;
            message = QString::fromLocal8Bit(e.what());
        } catch (const std::bad_alloc&) {
            outcome = Outcome::Failed;
            message = QStringLiteral("Out of memory");
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            message = QString::fromLocal8Bit(e.what());
        }
        // Queued behind the last delivery; dropped if this object is gone.
        QMetaObject::invokeMethod(
            this, [this, outcome, message] { finish(outcome, message); }, Qt::QueuedConnection);
    });
}

void BackgroundRun::Progress(int percent) {
    if (cancelled_.load(std::memory_order_relaxed)) throw Cancelled{};
    std::lock_guard lock(mutex_);
    // A percentage below the one waiting begins a new pass: the waiting one
    // ended the last pass and is kept to be shown. Several passes ended
    // between two deliveries show as one end.
    if (percent_ >= 0 && percent < percent_) passEnd_ = percent_;
    percent_ = percent;
    post();
}

void BackgroundRun::Frame(const MemoryStream& frame, bool last) {
    // A big frame costs milliseconds to copy; one the eye never gets to see
    // is not worth them.
    const auto now = std::chrono::steady_clock::now();
    // With frames at 0, 10, 20 and 30 ms, those at 10 and 20 are dropped before the lock is taken.
    if (!last && now - frameCopied_ < std::chrono::milliseconds(kDeliveryMs)) return;
    frameCopied_ = now;
    std::lock_guard lock(mutex_);
    // Reuses the mailbox's memory: no allocation per frame.
    frame_.Vector().assign(frame.Bytes().begin(), frame.Bytes().end());
    hasFrame_ = true;
    post();
}

// Call with mutex_ held, since posted_ is shared with flush.
void BackgroundRun::post() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(this, &BackgroundRun::deliver, Qt::QueuedConnection);
}

void BackgroundRun::deliver() {
    // If the last delivery was 10 ms ago, the timer gets 15 ms; posted_ stays true meanwhile, so
    // new reports only overwrite the mailbox.
    const qint64 wait = kDeliveryMs - sinceDelivery_.elapsed();
    if (wait > 0) {
        if (!deferred_->isActive()) deferred_->start(static_cast<int>(wait));
        return;
    }
    flush();
}

bool BackgroundRun::flush() {
    if (abandoned_) return false;
    deferred_->stop();
    int percent;
    bool frame;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (passEnd_ >= 0 && !endOnShow_) {
            // The pass's end now, the newest percentage at the next
            // delivery; the frame (the pass's result) goes with its end.
            percent = std::exchange(passEnd_, -1);
            more = percent_ >= 0;
            endOnShow_ = true;
        } else {
            passEnd_ = -1;
            percent = std::exchange(percent_, -1);
            endOnShow_ = false;
        }
        posted_ = more;
        frame = std::exchange(hasFrame_, false);
        if (frame) std::swap(frame_, shown_);
    }
    sinceDelivery_.start();
    if (more) deferred_->start(kDeliveryMs);
    if (percent >= 0 || frame) emit Delivered(percent, frame ? &shown_ : nullptr);
    return more;
}

void BackgroundRun::finish(Outcome outcome, const QString& message) {
    if (abandoned_) return;
    if (worker_.joinable()) worker_.join();
    // A pass's end and the last state, both.
    while (flush()) {
    }
    emit Ended(outcome, message);
}

}  // namespace zeltra
