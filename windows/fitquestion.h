#pragma once
// The question asked when a picture of another size than the project's is
// to become its end image: how to bring it to the project's size.

#include <QSize>
#include <QString>
#include <optional>

#include "model/outputsettings.h"

class QWidget;

namespace zeltra {

// Asks through UserDialogs::AskFit, naming the file and both sizes;
// nothing when the user cancelled.
std::optional<Fit> AskHowToFit(const QString& file, QSize picture, QSize project, QWidget* parent);

}  // namespace zeltra
