#include "core/TFormsControl.h"

#include "core/KsHelpers.h"
#include "core/TfmT2Def.h"
#include "platform/base/Exception.h"
#include "platform/ui/Application.h"

#include <algorithm>

using namespace orv::platform;
using namespace orv::platform::ui;

namespace orv::core {

namespace {
TFormsControl* g_formsControl = nullptr;
}

TFormsControl* FormsControl()
{
    return g_formsControl;
}

TFormsControl::TFormsControl()
{
    g_formsControl = this;
}

TFormsControl::~TFormsControl()
{
    if (g_formsControl == this)
        g_formsControl = nullptr;
}

void TFormsControl::Add(TfmT2Def* form)
{
    m_forms.push_back(form);
}

void TFormsControl::Remove(TfmT2Def* form)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
    if (m_activeForm == form)
        m_activeForm = nullptr;
}

TfmT2Def* TFormsControl::FindOrCreateForm(const component::TClassInfo* formClass)
{
    for (TfmT2Def* f : m_forms) {
        // A window closed for good is still here until its release is
        // handled; it is no spare.
        if (f->ClassType() == formClass && f->Enabled() && !f->Visible() && f->MadeByRegistry() && !f->Releasing()) {
            f->AfterFindOrCreate();
            return f;
        }
    }
    if (!formClass->InheritsFrom(TfmT2Def::StaticClass()))
        throw base::Exception("Class " + formClass->Name() + " is not a working window");
    // A failing constructor propagates; the base constructor's registration
    // is undone by the destructor on the way out.
    component::TObject* obj = formClass->CreateInstance(&Application());
    auto* form = static_cast<TfmT2Def*>(obj);
    form->SetMadeByRegistry(true);
    form->AfterFindOrCreate();
    return form;
}

std::string TFormsControl::GetFormPlacement(TCustomForm* form) const
{
    TRect r = form->NormalBounds();
    return std::to_string(r.Left) + "\\" + std::to_string(r.Top) + "\\" + std::to_string(r.Width()) + "\\" +
           std::to_string(r.Height()) + "\\" + (form->WindowState() == wsMaximized ? "1" : "0");
}

int TFormsControl::PlacementItem(const std::string& placement, int index, int fallback)
{
    try {
        return GetPathInt(placement, index, fallback);
    } catch (const base::Exception&) {
        return fallback;
    }
}

bool TFormsControl::ApplyFormPlacement(TCustomForm* form, const std::string& placement)
{
    bool applied = true;
    int items[5] = {form->Left(), form->Top(), form->Width(), form->Height(), 0};
    try {
        for (int i = 0; i < 5; ++i)
            items[i] = GetPathInt(placement, i, items[i]);
    } catch (const base::Exception&) {
        // Half a damaged placement could put the window off screen: all of
        // it is passed over.
        applied = false;
    }
    if (applied) {
        form->SetBounds(items[0], items[1], items[2], items[3]);
        if (items[4] != 0)
            form->SetWindowState(wsMaximized);
    }
    if (auto* base = component::ObjectAs<TfmT2Def>(form)) {
        // The move and size messages caused above come first; then the flag clears.
        base->ClearPlacementChanged();
        PostMessage(base->Handle(), WM_USER + 1);
    }
    return applied;
}

} // namespace orv::core
