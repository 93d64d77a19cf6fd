#pragma once

// The preview window of prepared pages: a tool bar over the pages (zoom,
// page navigation, find), open and save of prepared files, print. The pages
// come from a source the report layer fills; the window only shows them.

#include "platform/print/PreviewPane.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::print {

// Tool-bar buttons, by bit as reports store them.
enum : unsigned { pvZoom = 1, pvLoad = 2, pvSave = 4, pvPrint = 8, pvFind = 16, pvHelp = 32, pvExit = 64 };

class TPreviewWindow
{
public:
    explicit TPreviewWindow(std::shared_ptr<TPreviewSource> source);
    ~TPreviewWindow();

    void SetCaption(const std::string& caption);
    // Shows the tool-bar buttons whose bits are set.
    void SetButtons(unsigned buttons);
    bool ButtonVisible(unsigned button) const;
    std::string Caption() const;
    void Show();
    // Runs until the window is closed.
    void ShowModal();
    void Close();
    bool Visible() const;
    void Resize(int width, int height);
    // Called once the window was closed by any means.
    std::function<void()> OnClose;

    void SetZoomMode(TPreviewZoomMode mode);
    // Percent; switches to the percent mode.
    void SetZoom(double percent);
    TPreviewZoomMode ZoomMode() const;
    double Zoom() const;

    int PageCount() const;
    int PageNo() const; // 1-based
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

    // Open and save through the file pickers.
    void OpenFile();
    void SaveFile();
    void Print();
    // The edit command, offered when the source allows it: the current page
    // is edited while the window stands aside.
    bool EditOffered() const;
    void EditPage();
    // Pages were changed by the source (loaded, rebuilt).
    void Reload();

    // A key pressed in the window (Qt key code), as a person would.
    void PressKey(int qtKey);

    // A picture of the window as shown.
    void SavePng(const std::string& fileName);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orv::platform::print
