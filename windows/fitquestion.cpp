/*
 * Puts together the Czech question about a picture whose size differs from the project's and
 * passes the current UserDialogs' answer back to the caller unchanged.
 */
#include "windows/fitquestion.h"

#include <QFileInfo>

#include "windows/facesuggester.h"
#include "windows/userdialogs.h"

namespace zeltra {

std::optional<Fit> AskHowToFit(const QString& file, QSize picture, QSize project, QWidget* parent) {
    // Each arg call fills the lowest marker still left, so the calls must stand in the order %1 to
    // %6. The sixth is the line about fitting by faces; without face finding an empty text takes
    // its place and the marker disappears.
    const QString question =
        QStringLiteral(
            "Obrázek „%1“ má %2 × %3 pixelů, projekt %4 × %5. Jak ho přizpůsobit velikosti "
            "projektu?\n\nOříznout: zvětšit nebo zmenšit tak, aby pokryl celou plochu, a oříznout "
            "přesahy.\nDoplnit: vejde se celý, zbytek se doplní černou.\nRoztáhnout: "
            "roztáhnout na rozměry projektu.%6")
            .arg(QFileInfo(file).fileName())
            .arg(picture.width())
            .arg(picture.height())
            .arg(project.width())
            .arg(project.height())
            .arg(FaceSuggester::Available()
                     ? QStringLiteral("\nPodle obličejů: zmenšit nebo zvětšit, otočit a posunout "
                                      "tak, aby obličej ležel na obličeji počátečního obrázku.")
                     : QString());
    return UserDialogs::Current().AskFit(question, parent);
}

}  // namespace zeltra
