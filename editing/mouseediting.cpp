// Mouse editing of line pairs on the two views of a project window: a state
// machine over Mode, driven by presses, moves and releases.

#include "project/tmdichild.h"

using namespace zeltra;

void TMDIChild::Im_Poc_ObrMouseDown(Qt::MouseButton button, int, int) {
    if (button == Qt::LeftButton && Mode == emNoImage) LoadStartImage();
}
void TMDIChild::Im_Poc_ObrMouseMove(int, int) {}
void TMDIChild::Im_Poc_ObrMouseUp(Qt::MouseButton, int, int) {}

void TMDIChild::Im_Kon_ObrMouseDown(Qt::MouseButton button, int, int) {
    if (button == Qt::LeftButton && Mode == emNoImage) LoadStartImage();
}
void TMDIChild::Im_Kon_ObrMouseMove(int, int) {}
void TMDIChild::Im_Kon_ObrMouseUp(Qt::MouseButton, int, int) {}
