// Zoom of a project window: both views at one scale, the window's layout
// following it, the point under the pointer kept in place.

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "windows/tmdichild.h"

using namespace zeltra;

void TMDIChild::SetZoom(double scale) { SetZoomAt(scale, area_->viewport()->rect().center()); }

void TMDIChild::SetZoomAt(double scale, QPoint at) {
    scale = std::clamp(scale, 1.0 / 16, 16.0);
    if (scale == zoom_) return;
    // The content point under `at`, in picture units beyond the margin.
    const QPointF before(area_->horizontalScrollBar()->value() + at.x(),
                         area_->verticalScrollBar()->value() + at.y());
    const double ratio = scale / zoom_;
    // A drag goes on at the new zoom: the figures it drew stay in the views'
    // lists and are painted at the new scale.
    for (View v : {View::Start, View::End}) {
        ImageView* shown = view(v);
        const bool hadFigures = shown->FiguresInPicture();
        shown->SetScale(scale);
        if (hadFigures && scale != 1.0)
            RefreshPicture(shown, !HasImages()       ? nullptr
                                  : v == View::Start ? StartBmp.get()
                                                     : EndBmp.get());
    }
    zoom_ = scale;
    editor_.SetViewScale(scale);
    const QSize shown = HasImages() ? shownImageSize() : Im_Poc_Obr->size();
    Im_Poc_Obr->move(10, 10);
    Im_Kon_Obr->move(shown.width() + 20, 10);
    if (preview_->Shown())
        content_->setFixedSize(arrangePreview(2 * shown.width() + 30, HasImages() ? ImgWidth : 100,
                                              HasImages() ? ImgHeight : 100));
    else
        content_->setFixedSize(2 * shown.width() + 30, shown.height() + 20);
    area_->ScrollTo(before * ratio, at);
}

void TMDIChild::ZoomIn() { SetZoom(ZoomStepIn(zoom_)); }
void TMDIChild::ZoomOut() { SetZoom(ZoomStepOut(zoom_)); }
void TMDIChild::ZoomActual() { SetZoom(1.0); }

void TMDIChild::ZoomFit() {
    const QSize room = area_->maximumViewportSize();
    const QSize picture = HasImages() ? QSize(ImgWidth, ImgHeight) : QSize(100, 100);
    const double across = double(room.width() - 30) / (2.0 * picture.width());
    const double down = double(room.height() - 20) / picture.height();
    // A hair below the exact fit, so that rounding the shown sizes cannot
    // bring the scroll bars back.
    const double fit = std::floor(std::min(across, down) * 1000) / 1000;
    if (fit > 0) SetZoom(fit);
}
