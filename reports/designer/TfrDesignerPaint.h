#pragma once

// Painting the design surface: the page (background, grid, views, margins
// and columns), kept as an image and made again only when the page changed,
// and the shapes that follow the mouse, drawn over it at every paint.

#include "platform/print/PrintCanvas.h"
#include "reports/designer/TfrDesignerForm.h"

namespace orv::reports::designer {

void DrawDesignPage(TfrDesignerForm& form, platform::print::TPrintCanvas& canvas, int width, int height);
// The page drawn again only within the region and where the selected views
// lie now; views above maxIndex are left as they are. Gives the number of
// views drawn.
int DrawDesignPagePart(TfrDesignerForm& form, platform::print::TPrintCanvas& canvas, int width, int height,
                       int maxIndex, const std::vector<TfrRectI>& region);
// Every view of the shown page drawn once where nothing shows, so that each
// has its layout before the page is first painted.
void MeasureAllViews(TfrDesignerForm& form);
// The shapes that follow the mouse, exclusive-or over the page image.
void DrawDesignFeedback(TfrDesignerForm& form, platform::print::TPrintImage& image);

// The page image and the shapes over it, as the surface shows them.
class TfrSurfaceImage
{
public:
    explicit TfrSurfaceImage(TfrDesignerForm& form) : m_form(form) {}
    // The picture of the surface at its current state.
    platform::print::TPrintImage& Compose();
    int Width() const;
    int Height() const;
    int PageImagesMade() const { return m_made; }
    // Times only parts of the page image were drawn again.
    int RegionsRedrawn() const { return m_regions; }
    // Views drawn by the last drawing of the page image, whole or in part.
    int ViewsDrawn() const { return m_viewsDrawn; }
    // The page as drawn so far, without the shapes over it.
    platform::print::TPrintImage* PageImage() { return m_page.get(); }

private:
    TfrDesignerForm& m_form;
    std::unique_ptr<platform::print::TPrintImage> m_page, m_shown;
    int m_version = -1;
    int m_made = 0;
    int m_regions = 0;
    int m_viewsDrawn = 0;
};

} // namespace orv::reports::designer
