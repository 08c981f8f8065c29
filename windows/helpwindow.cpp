/*
 * Shows a fixed Czech help text in a text browser, with a picture computed at run time. The
 * constructor has FieldPicture paint the picture, stores it in the browser's document and then
 * sets the text that refers to it. FieldPicture is static and keeps no state, so it needs no
 * window.
 */
#include "windows/helpwindow.h"

#include <QPainter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zeltra {

namespace {

// The name in the img tag must stay the same as the resource name in the constructor, or the
// picture is not found. Menu names and keys are plain text here, so a change to a command has to
// be repeated by hand.
const char* const kHelpHtml = R"(
<h2>Zeltra – nápověda</h2>
<p>Obrázek se deformuje podle <b>párů čar</b>: každá čára na počátečním obrázku
říká, kam se má posunout odpovídající čára na koncovém obrázku. Morphing
postupně přechází od jednoho obrázku ke druhému.</p>

<h3>Nástroje</h3>
<ul>
<li><b>Zadávání (F2)</b> – tažením na počátečním obrázku nakreslíte nový pár;
stejná čára se objeví i na koncovém obrázku.</li>
<li><b>Úprava (F3)</b> – tažením za koncový bod ho posunete, tažením za čáru
posunete celou čáru (se Shiftem na obou obrázcích).</li>
<li><b>Mazání (F4)</b> – klepnutím na čáru smažete její pár.</li>
<li>Pravé tlačítko na čáře otevře parametry toho páru.</li>
<li>Vektory &gt; Kopírovat čáru do druhého obrázku: čára vybraných párů z
obrázku, nad kterým byl naposledy ukazatel, se zkopíruje na druhý obrázek.</li>
</ul>

<h3>Parametry A, B a P</h3>
<p><img src="pole.png"><br>
Vliv jedné čáry: světlejší místo je čárou ovlivněno silněji.</p>
<ul>
<li><b>A</b> – dosah: čím menší, tím pevněji drží body těsně u čáry; větší A
deformaci zjemní a rozprostře.</li>
<li><b>B</b> – útlum: jak rychle slábne vliv čáry se vzdáleností; větší B ho
omezí na blízké okolí.</li>
<li><b>P</b> – váha délky: při 0 mají všechny čáry stejnou váhu, větší P dává
přednost dlouhým čarám.</li>
</ul>
<p>Dialog parametrů upravuje vybrané páry, jeden pár (pravé tlačítko) nebo
výchozí hodnoty pro nové páry; jeho nadpis říká, co právě mění.</p>

<h3>Směr čáry</h3>
<p>Čára má začátek (kroužek) a konec. Když je čára na koncovém obrázku
nakreslená obráceně, okolí čáry se otočí o půl otáčky. Kreslete proto
odpovídající čáry vždy stejným směrem.</p>

<h3>Postup morphingu dvou obličejů</h3>
<ol>
<li>Načtěte počáteční a koncový obrázek (Soubor).</li>
<li>Jde-li o dva různé lidi, zvolte Vektory &gt; Zarovnat koncový obrázek podle
obličejů (u obrázku jiné velikosti tlačítko Podle obličejů): koncový obrázek
se zmenší nebo zvětší, otočí a posune tak, aby obličej ležel na obličeji
počátečního obrázku.</li>
<li>Vektory &gt; Navrhnout páry z obličejů, nebo nakreslete páry ručně: obrys
tváře, obočí, oči, nos a ústa. Liší-li se obličeje velikostí, návrh se nejdřív
zeptá, zda koncový obrázek zarovnat.</li>
<li>Na koncovém obrázku posuňte čáry na odpovídající místa (Úprava, šipky).</li>
<li>Sledujte náhled morphingu a upravte páry, které nesedí.</li>
<li>Spusť &gt; Morphing vytvoří snímky nebo video.</li>
</ol>

<h3>Průměr obličejů</h3>
<p>Spusť &gt; Průměr oken… zprůměruje počáteční obrázky všech otevřených oken
podle počátečních čar jejich párů: v každém okně musí být stejné páry ve
stejném pořadí (například načtené vektory) a obrázky stejné velikosti.
Tvar průměru je průměr čar, barvy průměr obrázků na něj deformovaných.</p>

<h3>Klávesy</h3>
<table cellspacing="4">
<tr><td>F1</td><td>tato nápověda</td></tr>
<tr><td>F2, F3, F4</td><td>zadávání, úprava, mazání</td></tr>
<tr><td>Ctrl+klepnutí</td><td>přidá pár do výběru nebo ho z výběru odebere</td></tr>
<tr><td>Ctrl+A</td><td>vybere všechny páry</td></tr>
<tr><td>Esc</td><td>zruší tažení, jinak výběr; během výpočtu ho přeruší</td></tr>
<tr><td>Delete</td><td>smaže vybrané páry</td></tr>
<tr><td>šipky</td><td>posunou vybraný bod nebo vybrané čáry o pixel (se Shiftem o 10)</td></tr>
<tr><td>Ctrl++, Ctrl+-</td><td>přiblížit, oddálit</td></tr>
<tr><td>Ctrl+0, Ctrl+9</td><td>skutečná velikost, přizpůsobit oknu</td></tr>
<tr><td>Alt+Backspace, Ctrl+Y</td><td>zpět, znovu</td></tr>
<tr><td>z</td><td>zahodí právě tažený nový pár</td></tr>
</table>
)";

}  // namespace

// A pixel's weight is (len^p / (a + d))^b, with d its distance to the segment, divided by the
// weight at d = 0. The length cancels out in that quotient and leaves (a / (a + d))^b, so p does
// not change the picture beyond rounding. With a = 30 and b = 1.2 a pixel 30 away gets 0.5^1.2,
// about 0.44. Both a and w must be above zero, as a and the length are divisors.
QImage HelpWindow::FieldPicture(int w, int h, double a, double b, double p) {
    QImage img(w, h, QImage::Format_RGB32);
    // The line across the middle, from left to right.
    const double px = w * 0.3, py = h * 0.5, qx = w * 0.7, qy = h * 0.5;
    const double len = std::hypot(qx - px, qy - py);
    const double top = std::pow(std::pow(len, p) / a, b);  // the weight on the line
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 holds one 32-bit QRgb per pixel, which the cast relies on; another format
        // would need another way of writing the row.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The distance to the segment.
            const double t =
                std::clamp(((x - px) * (qx - px) + (y - py) * (qy - py)) / (len * len), 0.0, 1.0);
            // t is the pixel's projection on the line, 0 at the start and 1 at the end; its clamp
            // makes pixels beyond an end measure to that end. At 240 x 120 the line runs from (72,
            // 60) to (168, 60), so pixel (40, 60) gets t = 0 instead of -1/3, and d = 32.
            const double d = std::hypot(x - (px + t * (qx - px)), y - (py + t * (qy - py)));
            const double weight = std::pow(std::pow(len, p) / (a + d), b) / top;
            // The clamp keeps v within 0 to 255 even for a negative b, where the weight grows away
            // from the line. On the line v is 255 and the colour (63, 127, 255).
            const int v = static_cast<int>(std::clamp(weight, 0.0, 1.0) * 255.0);
            row[x] = qRgb(v / 4, v / 2, v);
        }
    }
    // The line is painted after the loop, which writes every pixel and would cover it.
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 80, 60), 2));
    painter.drawLine(QPointF(px, py), QPointF(qx, qy));
    // The circle marks the start of the line, as the help text's section on direction says.
    painter.drawEllipse(QPointF(px, py), 4, 4);
    // An arrowhead at Q for the direction.
    painter.drawLine(QPointF(qx, qy), QPointF(qx - 8, qy - 5));
    painter.drawLine(QPointF(qx, qy), QPointF(qx - 8, qy + 5));
    return img;
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HelpWindow");
    setWindowTitle(QStringLiteral("Nápověda"));
    resize(560, 640);
    Text = new QTextBrowser(this);
    Text->setObjectName("HelpText");
    // A click on a link must not make the browser leave the help text.
    Text->setOpenLinks(false);
    // The name is a key into the document's resources, not a path on disk; the picture is stored
    // before setHtml so that it is there when the text is laid out.
    Text->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pole.png")),
                                  FieldPicture(240, 120, 30, 1.2, 0.5));
    Text->setHtml(QString::fromUtf8(kHelpHtml));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
}

}  // namespace zeltra
