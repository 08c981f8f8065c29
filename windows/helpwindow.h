#pragma once
// The help window (F1): the tools, what A, B and P do with a picture of one
// line's field, the direction of a line, the way to a face morph, and the
// keys, in Czech. Not modal: it stays open beside the work.

#include <QDialog>
#include <QImage>

class QTextBrowser;

namespace zeltra {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* Text;

    // The weight of one line over a small picture (brighter: stronger), the
    // line drawn on it with its direction; a, b and p as for a pair.
    static QImage FieldPicture(int w, int h, double a, double b, double p);
};

}  // namespace zeltra
