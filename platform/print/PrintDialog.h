#pragma once

// The print dialog: printer, which pages ("1,3-5", "2-"), odd or even pages,
// copies and collate. Tests answer it in advance, as other dialogs.

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::print {

class TPrintDialog
{
public:
    enum TRange { prAll, prCurrent, prPages };
    TPrintDialog();
    ~TPrintDialog();

    // In: the defaults; out: the choice. False when cancelled.
    bool Execute(int pageCount, int currentPage);

    int PrinterIndex = 0;
    TRange Range = prAll;
    std::string Pages;
    int Copies = 1;
    bool Collate = true;
    int OddEven = 0; // 0 all, 1 odd, 2 even
    // The page list the choice stands for: "" all pages, else "1,3-5".
    std::string PageList() const;

    // The controls, for an answer to set as a person would.
    void SetPrinter(int index);
    void SetRange(TRange range);
    void SetPagesText(const std::string& text);
    void SetCopies(int copies);
    void SetCollate(bool on);
    void SetOddEven(int selector);

    // The next dialog calls this instead of waiting: it sets the controls and
    // answers OK (true) or Cancel.
    static void Answer(std::function<bool(TPrintDialog&)> answer);

private:
    int m_currentPage = 1;
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orv::platform::print
