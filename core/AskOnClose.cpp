/*
 * Makes a window that edits data ask before it closes. The constructor wraps three handlers: the
 * Cancel button's click, the form's key handler and the form's close query. Each handler that was
 * set earlier is kept and runs first. Remember takes a snapshot of every control's typed value,
 * keyed by the control's pointer, and ControlsChanged compares the current values with that
 * snapshot. A close reaches MayClose through the close query. The window may go at once after a
 * Cancel click, after an OK modal result or while a save is running; otherwise SaveOrDrop asks the
 * question.
 */
#include "core/AskOnClose.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <charconv>
#include <utility>

namespace orv::core {

using namespace orv::platform;
using namespace orv::platform::ui;
using component::ObjectAs;

namespace {

// What a person can type or choose in one control (an edit, memo, combo,
// check or radio box, a date), as a text; "" for other controls.
std::string TypedValue(const TControl& control)
{
    const TControl* c = &control;
    if (ObjectAs<TEdit>(c) || ObjectAs<TMemo>(c))
        return c->Text();
    if (const auto* date = ObjectAs<TDateTimePicker>(c)) {
        char buf[32];
        // The pointer that to_chars returns marks the end of the characters it wrote, so the
        // string holds exactly those characters.
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, date->DateTime()).ptr);
    }
    // Index and text are taken together, so picking another item with the same text counts as a
    // change, and so does typing in the edit part.
    if (const auto* combo = ObjectAs<TComboBox>(c))
        return std::to_string(combo->ItemIndex()) + ':' + combo->Text();
    if (const auto* check = ObjectAs<TCheckBox>(c))
        return check->Checked() ? "1" : "0";
    if (const auto* radio = ObjectAs<TRadioButton>(c))
        return radio->Checked() ? "1" : "0";
    return {};
}

// Every control on root, depth first, with its typed value.
void ForEachTyped(const TWinControl& root, const std::function<void(const TControl&, std::string)>& f)
{
    for (const TControl* c : root.ControlList()) {
        f(*c, TypedValue(*c));
        // A container is reported first and then entered, so controls on nested panels are
        // included.
        if (const auto* w = ObjectAs<TWinControl>(c))
            ForEachTyped(*w, f);
    }
}

} // namespace

TAskOnClose::TAskOnClose(TCustomForm& form, TButton& cancel, std::function<bool()> typed,
                         std::function<bool()> save)
    : m_form(form), m_typed(std::move(typed)), m_save(std::move(save))
{
    // Esc goes to the question, not to the button that drops.
    cancel.SetCancel(false);
    cancel.SetFocusOnClick(false);
    auto clicked = cancel.OnClick.GetHandler();
    cancel.OnClick.Set([this, clicked](component::TObject* sender) {
        // The flag is set before the earlier handler runs, because that handler may close the form
        // itself and the close query must already see the drop.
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
        if (key == VK_ESCAPE && shift == 0) {
            // Clearing the key ends the handling of Esc; the close then goes through the close
            // query and its question.
            key = 0;
            m_form.Close();
        }
    });
    auto query = form.OnCloseQuery.GetHandler();
    form.OnCloseQuery.Set([this, query](component::TObject* sender, bool& canClose) {
        if (query)
            query(sender, canClose);
        // Short-circuit: when an earlier query has already refused, MayClose is not called at all.
        canClose = canClose && MayClose();
    });
}

void TAskOnClose::Remember()
{
    m_shown.clear();
    ForEachTyped(m_form, [this](const TControl& c, std::string value) { m_shown.emplace(&c, std::move(value)); });
    // A Cancel click from before the window showed does not carry over.
    m_dropped = false;
}

bool TAskOnClose::ControlsChanged() const
{
    bool changed = false;
    ForEachTyped(m_form, [&](const TControl& c, const std::string& value) {
        const auto shown = m_shown.find(&c);
        // Controls that are not in the snapshot are skipped.
        changed = changed || (shown != m_shown.end() && shown->second != value);
    });
    return changed;
}

bool TAskOnClose::MayClose()
{
    // The drop flag is used once and is cleared whatever the answer.
    const bool dropped = std::exchange(m_dropped, false);
    // m_asking is true only while m_save runs from the question, so a close that the save makes
    // itself passes without a second question.
    if (m_asking || dropped || m_form.ModalResult() == mrOk)
        return true;
    return SaveOrDrop();
}

bool TAskOnClose::SaveOrDrop()
{
    bool typed = false;
    // When Guarded reports that m_typed did not run through, the window stays open.
    if (!Guarded([&] { typed = m_typed(); }))
        return false;
    if (!typed)
        return true;
    switch (TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel)) {
    case mrYes: {
        bool mayClose = false;
        m_asking = true;
        const bool ran = Guarded([&] { mayClose = m_save(); });
        m_asking = false;
        return ran && mayClose;
    }
    case mrNo: return true;
    // Cancel, or any other dialog result, keeps the window.
    default: return false;
    }
}

} // namespace orv::core
