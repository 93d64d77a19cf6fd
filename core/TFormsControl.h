#pragma once

#include "platform/component/ClassInfo.h"

#include <string>
#include <vector>

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::core {

class TfmT2Def;

// The registry of open working windows. It hands out a hidden spare window
// of a class for reuse, tells its subclass (the main window's tab bar) when
// windows show, hide, activate or change caption, and reads and writes
// window placements as "Left\Top\Width\Height\Maximized".
class TFormsControl
{
public:
    TFormsControl();
    virtual ~TFormsControl();
    TFormsControl(const TFormsControl&) = delete;
    TFormsControl& operator=(const TFormsControl&) = delete;

    TfmT2Def* ActiveForm() const { return m_activeForm; }
    void SetActiveForm(TfmT2Def* form) { m_activeForm = form; }
    // Every live base form in creation order (not owned).
    const std::vector<TfmT2Def*>& Forms() const { return m_forms; }

    // A hidden, enabled window of exactly formClass that the registry made
    // earlier, else a new application-owned one; not shown yet.
    TfmT2Def* FindOrCreateForm(const platform::component::TClassInfo* formClass);
    template <class T> T* FindOrCreateForm() { return static_cast<T*>(FindOrCreateForm(T::StaticClass())); }

    std::string GetFormPlacement(platform::ui::TCustomForm* form) const;
    // Missing or empty items keep the current values. A text with an item
    // that is no number (a damaged setting) moves nothing: the window keeps
    // its default place, and the stored text stays until the window saves
    // a good one. Returns whether the text was applied.
    bool ApplyFormPlacement(platform::ui::TCustomForm* form, const std::string& placement);
    // Item Index of a stored placement text; Fallback when the item is
    // missing, empty or no number.
    static int PlacementItem(const std::string& placement, int index, int fallback);

    virtual void FormShown(TfmT2Def* form) {}
    virtual void FormHidden(TfmT2Def* form) {}
    virtual void CaptionChanged(TfmT2Def* form) {}
    virtual void FormActivated(TfmT2Def* form) {}

private:
    friend class TfmT2Def;
    void Add(TfmT2Def* form);
    void Remove(TfmT2Def* form);

    TfmT2Def* m_activeForm = nullptr;
    std::vector<TfmT2Def*> m_forms;
};

// The process's registry; set by its constructor, cleared by its destructor.
TFormsControl* FormsControl();

} // namespace orv::core
