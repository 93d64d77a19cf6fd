/*
 * Builds and runs the modal "New band" dialog. It has 22 radio buttons, one per band kind, laid
 * out in two columns of 11, and OK and Cancel buttons whose modal results end the dialog. A kind's
 * button is enabled only where the caller's vector says so, and the first enabled kind starts
 * checked. ChooseBandKind owns the form for one run, shows it modally, and on OK reads back the
 * index of the checked, enabled button through Chosen.
 */
#include "reports/designer/TfrBandTypesForm.h"

#include "reports/FrEngine.h"

#include "platform/component/PropertyTable.h"
#include "platform/ui/Buttons.h"

#include <memory>

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::TComponent;
using platform::component::TPropertyTable;

ORV_IMPLEMENT_CLASS(TfrBandTypesForm, TForm)

void TfrBandTypesForm::DeclareProperties(TPropertyTable<TfrBandTypesForm>&) {}

TfrBandTypesForm::TfrBandTypesForm(TComponent* owner, const std::vector<bool>& enabled) : TForm(owner)
{
    SetName("frBandTypesForm");
    SetCaption("New band");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Kind k goes to column k / 11 and row k % 11. For example, k = 13 sits in column 1 at x = 202
    // and row 2 at y = 56.
    constexpr int kinds = 22, rows = 11;
    SetBounds(0, 0, 400, 40 + rows * 22 + 40);
    bool checked = false;
    for (int k = 0; k < kinds; ++k) {
        auto* r = new TRadioButton(this);
        r->SetName("RB" + std::to_string(k));
        r->SetParent(this);
        r->SetCaption(BandTypeName(k));
        r->SetBounds(12 + (k / rows) * 190, 12 + (k % rows) * 22, 180, 20);
        // Kinds beyond the end of a shorter vector stay disabled.
        bool on = k < int(enabled.size()) && enabled[size_t(k)];
        r->SetEnabled(on);
        if (on && !checked) {
            r->SetChecked(true);
            checked = true;
        }
        Kinds.push_back(r);
    }
    int y = 20 + rows * 22;
    bOk = new TButton(this);
    bOk->SetName("bOk");
    bOk->SetParent(this);
    bOk->SetCaption("OK");
    bOk->SetDefault(true);
    bOk->SetModalResult(mrOk);
    bOk->SetBounds(230, y, 75, 25);
    bCancel = new TButton(this);
    bCancel->SetName("bCancel");
    bCancel->SetParent(this);
    bCancel->SetCaption("Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetBounds(312, y, 75, 25);
    // With no enabled kind nothing got checked, so OK stays disabled and only Cancel can close the
    // dialog.
    bOk->SetEnabled(checked);
}

std::optional<int> TfrBandTypesForm::Chosen() const
{
    // Buttons were pushed in kind order, so the index returned is the band kind code.
    for (size_t k = 0; k < Kinds.size(); ++k)
        if (Kinds[k]->Checked() && Kinds[k]->Enabled())
            return int(k);
    return std::nullopt;
}

std::optional<int> ChooseBandKind(const std::vector<bool>& enabled)
{
    // The form has no owner; the unique_ptr frees it when the function returns, after Chosen has
    // read it.
    auto form = std::make_unique<TfrBandTypesForm>(nullptr, enabled);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->Chosen();
}

} // namespace orv::reports::designer
