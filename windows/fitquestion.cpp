#include "windows/fitquestion.h"

#include <QFileInfo>

#include "windows/userdialogs.h"

namespace zeltra {

std::optional<Fit> AskHowToFit(const QString& file, QSize picture, QSize project, QWidget* parent) {
    const QString question =
        QStringLiteral(
            "Obrázek „%1“ má %2 × %3 pixelů, projekt %4 × %5. Jak ho přizpůsobit velikosti "
            "projektu?\n\nOříznout: zvětšit nebo zmenšit tak, aby pokryl celou plochu, a oříznout "
            "přesahy.\nDoplnit: vejde se celý, zbytek se doplní černou.\nRoztáhnout: "
            "roztáhnout na rozměry projektu.")
            .arg(QFileInfo(file).fileName())
            .arg(picture.width())
            .arg(picture.height())
            .arg(project.width())
            .arg(project.height());
    return UserDialogs::Current().AskFit(question, parent);
}

}  // namespace zeltra
