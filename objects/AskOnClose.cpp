/*
 * Keeps a form from closing over unsaved input. The constructor wraps the cancel button's click,
 * the form's key-down and its close query, and chains each to the handler already set. Remember
 * takes a snapshot of the controls' contents through TypedControls, for ControlsChanged to compare
 * against. The close query lets the form go when the cancel button dropped the input, the result
 * is OK or a save is running, and otherwise asks whether to save.
 */
#include "objects/AskOnClose.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <charconv>
#include <utility>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;
using component::ObjectAs;

TAskOnClose::TAskOnClose(TCustomForm& form, TButton& cancel, std::function<bool()> typed,
                         std::function<bool()> save)
    : m_form(form), m_typed(std::move(typed)), m_save(std::move(save))
{
    // Esc goes to the question, not to the button that drops.
    cancel.SetCancel(false);
    cancel.SetFocusOnClick(false);
    // The handler already set runs after the drop flag is raised, so MayClose lets this close
    // through without asking; with no handler, the button just closes the form.
    auto clicked = cancel.OnClick.GetHandler();
    cancel.OnClick.Set([this, clicked](component::TObject* sender) {
        m_dropped = true;
        if (clicked)
            clicked(sender);
        else
            m_form.Close();
    });
    auto keyDown = form.OnKeyDown.GetHandler();
    form.OnKeyDown.Set([this, keyDown](component::TObject* sender, int& key, TShiftState shift) {
        if (keyDown)
            keyDown(sender, key, shift);
        // An earlier handler sees the key first and can zero it to keep Esc for itself; otherwise
        // a bare Esc is swallowed and becomes Close, which runs the close query below.
        if (key == VK_ESCAPE && shift == 0) {
            key = 0;
            m_form.Close();
        }
    });
    auto query = form.OnCloseQuery.GetHandler();
    form.OnCloseQuery.Set([this, query](component::TObject* sender, bool& canClose) {
        if (query)
            query(sender, canClose);
        // Since && short-circuits, a refusal from the earlier query stands and MayClose is not
        // called at all.
        canClose = canClose && MayClose();
    });
}

void TAskOnClose::Remember()
{
    // Starting afresh also clears a drop flag left over from before.
    m_shown = TypedControls(m_form);
    m_dropped = false;
}

bool TAskOnClose::ControlsChanged() const { return TypedControls(m_form) != m_shown; }

bool TAskOnClose::MayClose()
{
    // The flag is read and cleared at each close query, so one click of the cancel button skips
    // the question for one close only.
    const bool dropped = std::exchange(m_dropped, false);
    // m_asking is true while m_save runs, so a close that the save itself starts goes through
    // instead of asking again.
    if (m_asking || dropped || m_form.ModalResult() == mrOk)
        return true;
    return SaveOrDrop();
}

bool TAskOnClose::SaveOrDrop()
{
    bool typed = false;
    // If m_typed throws, Guarded returns false and the form stays open.
    if (!Guarded([&] { typed = m_typed(); }))
        return false;
    if (!typed)
        return true;
    // Yes closes only when the save ran without throwing and returned true; No closes without
    // saving; Cancel or any other result keeps the form open.
    switch (TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel)) {
    case mrYes: {
        bool mayClose = false;
        m_asking = true;
        const bool ran = Guarded([&] { mayClose = m_save(); });
        m_asking = false;
        return ran && mayClose;
    }
    case mrNo: return true;
    default: return false;
    }
}

namespace {

void AddTyped(const TWinControl& root, std::string& out)
{
    for (const TControl* c : root.ControlList()) {
        if (ObjectAs<TEdit>(c) || ObjectAs<TMemo>(c))
            out += c->Text();
        else if (const auto* date = ObjectAs<TDateTimePicker>(c)) {
            char buf[32];
            out.append(buf, std::to_chars(buf, buf + sizeof buf, date->DateTime()).ptr);
        }
        else if (const auto* combo = ObjectAs<TComboBox>(c))
            out += std::to_string(combo->ItemIndex()) + ':' + combo->Text();
        else if (const auto* check = ObjectAs<TCheckBox>(c))
            out += check->Checked() ? '1' : '0';
        else if (const auto* radio = ObjectAs<TRadioButton>(c))
            out += radio->Checked() ? '1' : '0';
        // Every control ends with a 0x1F separator, even one that adds no text. Values cannot run
        // together this way ("ab"+"c" differs from "a"+"bc"), and adding or removing a control
        // changes the string.
        out += '\x1f';
        // Children follow their parent's separator, so nested panels are walked depth-first.
        if (const auto* w = ObjectAs<TWinControl>(c))
            AddTyped(*w, out);
    }
}

} // namespace

std::string TypedControls(const TWinControl& root)
{
    std::string out;
    AddTyped(root, out);
    return out;
}

} // namespace orv::objects
