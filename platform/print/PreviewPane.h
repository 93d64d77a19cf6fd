#pragma once

// The pages of a preview as they are drawn and paged through: zoom, page
// navigation and find over a source the report layer fills. The preview
// window and the preview control placed on a form both show their pages in
// one of these.

#include "platform/print/PrintCanvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace orv::platform::print {

struct TPreviewRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TPreviewSource
{
public:
    virtual ~TPreviewSource() = default;
    virtual int PageCount() = 0;
    // Page size in page units (the source's pixels at scale 1).
    virtual void PageSize(int index, int& width, int& height) = 0;
    // Draws the page with its top left at (x, y), scaled from page units.
    virtual void DrawPage(int index, TPrintCanvas& canvas, int x, int y, double scale) = 0;
    // The places on the page whose text contains the text.
    virtual std::vector<TPreviewRect> Find(int index, const std::string& text, bool matchCase) = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;
    virtual void LoadFromFile(const std::string& fileName) = 0;
    // The print command: asks for pages and copies, prints; the current page is 1-based.
    virtual void Print(int currentPage) = 0;
    // Whether the pages may be edited; editing one (0-based) answers whether
    // it changed.
    virtual bool CanEditPage() { return false; }
    virtual bool EditPage(int /*index*/) { return false; }
};

enum TPreviewZoomMode { pzmPercent, pzmPageWidth, pzmOnePage, pzmTwoPages };

class TPreviewPane
{
public:
    // A null source shows no pages.
    TPreviewPane(std::shared_ptr<TPreviewSource> source, QWidget* parent);
    ~TPreviewPane();

    // The scrolling area the pages are drawn in; its parent owns it.
    QWidget* Widget() const;
    const std::shared_ptr<TPreviewSource>& Source() const;
    // Shows another source's pages from the first page.
    void SetSource(std::shared_ptr<TPreviewSource> source);

    void SetZoomMode(TPreviewZoomMode mode);
    // Percent; switches to the percent mode.
    void SetZoom(double percent);
    TPreviewZoomMode ZoomMode() const;
    double Zoom() const;
    // The percent shown in the zoom box: the chosen one or the fitted one.
    double ZoomPercent() const;

    int PageCount() const;
    int PageNo() const; // 1-based, 0 without pages
    void GoToPage(int pageNo);
    void First();
    void Prior();
    void Next();
    void Last();

    // Finds from the current page on; the match is shown and marked. False when
    // there is none.
    bool Find(const std::string& text, bool matchCase = false);
    bool FindNext();
    bool HasFound(int& page, TPreviewRect& rect) const;
    const std::string& FindText() const;

    // Pages were changed by the source (loaded, rebuilt): from the first page.
    void Reload();
    // One page was changed in place.
    void Redraw();
    // Lays the pages out again for the area's size (after a resize).
    void Relayout();

    // A key pressed in the pages (Qt key code), as a person would.
    void PressKey(int qtKey);
    // Acts on a key: page keys page, F3 finds again, others go to OnKey.
    // True when it was taken.
    bool TakeKey(int qtKey);

    // The page, the zoom or the number of pages changed.
    std::function<void()> OnChange;
    // A key the pages do not take; true when the owner took it.
    std::function<bool(int qtKey)> OnKey;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orv::platform::print
