#pragma once

// A preview that sits on a form: the pages of a source, drawn and paged
// through as in the preview window, without a window or tool bar of its
// own. The form's own buttons drive it through Pages().

#include "platform/print/PreviewPane.h"
#include "platform/ui/Control.h"

#include <memory>

namespace orv::platform::print {

class TPreviewControl : public ui::TControl
{
    ORV_CLASS(TPreviewControl, ui::TControl)

public:
    explicit TPreviewControl(component::TComponent* owner);
    ~TPreviewControl() override;

    // Shows a source's pages from the first page; null shows none.
    void SetSource(std::shared_ptr<TPreviewSource> source);
    TPreviewPane& Pages() const { return *m_pages; }

private:
    std::unique_ptr<TPreviewPane> m_pages;
};

} // namespace orv::platform::print
