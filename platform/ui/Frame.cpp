/*
 * Creates a frame on a plain QWidget, 320 by 240 until its bounds are set, with no properties of
 * its own.
 */
#include "platform/ui/Frame.h"

#include <QWidget>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TFrame, TWinControl)

void TFrame::DeclareProperties(TPropertyTable<TFrame>&) {}

TFrame::TFrame(TComponent* owner) : TWinControl(owner)
{
    SetWidget(new QWidget());
    SetBounds(0, 0, 320, 240);
}

} // namespace orv::platform::ui
