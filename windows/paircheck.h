#pragma once
// "Kontrola párů…" for one project window: what the batch tool's check
// measures (engine/pairquality), on a worker thread with progress, told in
// the window's words. The landmark errors need the face module: the model
// is the one the face suggestions load (once per program run); without dlib
// at build time the report says they were not measured.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "engine/pairquality.h"
#include "model/project.h"
#include "windows/backgroundrun.h"

namespace zeltra {

// What the check found: the measures, and the landmark errors where faces
// were found on both pictures (otherwise why not, in words).
struct PairCheckResult {
    PairQuality quality;
    std::optional<LandmarkErrors> landmarks;
    QString noLandmarks;
};

// The report as the window shows it, one measure a line.
QString PairCheckText(const PairCheckResult& result);

class PairCheck : public QObject {
    Q_OBJECT
public:
    explicit PairCheck(QObject* parent = nullptr);
    ~PairCheck() override;

    bool Running() const { return run_ != nullptr; }
    // Starts on copies of the project's pictures, pairs and output settings
    // (both pictures and a pair needed: Error otherwise, nothing started).
    // Returns at once; throws when no thread can be started.
    void Start(const Project& p);
    // Stops a check still going and waits for it; nothing is told.
    void Abandon();

signals:
    void Progress(int percent);
    void Checked(const QString& report);
    void Failed(const QString& message);

private:
    std::unique_ptr<BackgroundRun> run_;
    std::shared_ptr<PairCheckResult> result_;
};

}  // namespace zeltra
