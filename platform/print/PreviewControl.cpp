/*
 * Puts a TPreviewPane on a form: the constructor makes the pane with no parent, gives its widget
 * to the control and sets a default size of 300 by 200. SetSource passes the source straight to
 * the pane.
 */
#include "platform/print/PreviewControl.h"

#include <QWidget>

namespace orv::platform::print {

ORV_IMPLEMENT_CLASS_NO_PROPS(TPreviewControl, ui::TControl)

TPreviewControl::TPreviewControl(component::TComponent* owner)
    : ui::TControl(owner), m_pages(std::make_unique<TPreviewPane>(nullptr, nullptr))
{
    SetWidget(m_pages->Widget());
    SetBounds(0, 0, 300, 200);
}

TPreviewControl::~TPreviewControl() = default;

void TPreviewControl::SetSource(std::shared_ptr<TPreviewSource> source) { m_pages->SetSource(std::move(source)); }

} // namespace orv::platform::print
