#pragma once

// Small helpers that lay the designer's dialogs out control by control.

#include "core/AskOnClose.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::reports::designer::kit {

using namespace platform::ui;

template <class T>
T* Put(TForm* form, TWinControl* parent, const std::string& name, int x, int y, int w, int h)
{
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    c->SetBounds(x, y, w, h);
    return c;
}

inline TLabel* Label(TForm* f, TWinControl* p, const std::string& name, const std::string& caption, int x, int y,
                     int w = 90)
{
    auto* l = Put<TLabel>(f, p, name, x, y, w, 17);
    l->SetCaption(caption);
    return l;
}

inline TEdit* Edit(TForm* f, TWinControl* p, const std::string& name, int x, int y, int w = 60)
{
    return Put<TEdit>(f, p, name, x, y, w, 21);
}

inline TCheckBox* Check(TForm* f, TWinControl* p, const std::string& name, const std::string& caption, int x, int y,
                        int w = 220)
{
    auto* c = Put<TCheckBox>(f, p, name, x, y, w, 17);
    c->SetCaption(caption);
    return c;
}

inline TRadioButton* Radio(TForm* f, TWinControl* p, const std::string& name, const std::string& caption, int x,
                           int y, int w = 150)
{
    auto* r = Put<TRadioButton>(f, p, name, x, y, w, 17);
    r->SetCaption(caption);
    return r;
}

inline TGroupBox* Group(TForm* f, const std::string& name, const std::string& caption, int x, int y, int w, int h)
{
    auto* g = Put<TGroupBox>(f, nullptr, name, x, y, w, h);
    g->SetCaption(caption);
    return g;
}

// OK and Cancel at the bottom right of a dialog of the given size.
inline void OkCancel(TForm* f, int width, int height, TButton*& ok, TButton*& cancel)
{
    f->SetBorderStyle(bsDialog);
    f->SetPosition(poScreenCenter);
    f->SetBounds(0, 0, width, height);
    ok = Put<TButton>(f, nullptr, "bOk", width - 170, height - 36, 75, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = Put<TButton>(f, nullptr, "bCancel", width - 88, height - 36, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
}

// X and Esc ask about what was typed (Yes is OK); the Cancel button drops
// it. The dialog calls Remember once it shows what it edits.
inline std::unique_ptr<core::TAskOnClose> AskOnClose(TForm* f, TButton* cancel, std::function<bool()> typed)
{
    return std::make_unique<core::TAskOnClose>(*f, *cancel, std::move(typed), [f] {
        f->SetModalResult(mrOk);
        return true;
    });
}

} // namespace orv::reports::designer::kit
