#pragma once

// The filter dialog (create a filter, or edit its title, visual class and
// translations) and the filter pane (its items and their stored values for
// a chosen group link and user). The database work is in Filters.

#include "config/rules/Filters.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Frame.h"

#include <memory>
#include <string>

namespace orv::platform::data {
class TDataSource;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TButton;
class TComboBox;
class TEdit;
class TPageControl;
class TStatusBar;
class TTabSheet;
} // namespace orv::platform::ui
namespace orv::objects {
class TSysTranslateScroll;
}

namespace orv::config::rules {

class TfmEditFilter : public core::TfmT2Def
{
    ORV_CLASS(TfmEditFilter, core::TfmT2Def)

public:
    explicit TfmEditFilter(platform::component::TComponent* owner);
    ~TfmEditFilter() override;

    // New mode empties the fields (the caller puts the table into edTable);
    // edit mode reads the filter.
    void Prepare(int filterId, bool isNew);
    int FilterID() const { return m_filterId; }
    void btOKClick();

    platform::ui::TPageControl* pc = nullptr;
    platform::ui::TTabSheet* tsGeneral = nullptr;
    platform::ui::TTabSheet* tsTranslate = nullptr;
    platform::ui::TEdit* edTable = nullptr;
    platform::ui::TEdit* edTitle = nullptr;
    platform::ui::TComboBox* cbClass = nullptr;
    platform::ui::TEdit* edHardCode = nullptr;
    objects::TSysTranslateScroll* Translate = nullptr;
    platform::ui::TButton* btOK = nullptr;
    platform::ui::TButton* btCancel = nullptr;

protected:
    void DoShow() override;
    void DoHide() override;
    bool DoKeyDown(int& key, platform::ui::TShiftState shift) override;

private:
    // Something was typed since Prepare.
    bool Typed() const;
    // Esc or the title bar's X with something typed: "Save data changes?"
    // Yes saves as OK does (a refused save keeps the dialog), No drops it,
    // Cancel keeps the dialog. True when it may close.
    bool SaveOrDropTyped();

    int m_filterId = -1;
    bool m_new = false;
    bool m_dropped = false; // the Cancel button was pressed
    std::string m_shownTitle;
    std::string m_shownClass;
};

// The one filter dialog, made on first use and reused.
TfmEditFilter& FilterDialog();
// Creates a filter for the table ("" for a shared one); the new id, or 0
// when cancelled.
int CreateFilter(const std::string& tableName);
// Edits a filter's title, class and translations; true on "&OK".
bool EditFilter(int filterId);
// Both in the table tree's form: filterId -1 creates a filter for the table
// ("" for a shared one); true on "&OK" with the saved id and title.
bool EditFilterDialog(int filterId, const std::string& tableName, int& savedId, std::string& title);

class TfrConfigFilter : public platform::ui::TFrame, public core::IUnsavedWork
{
    ORV_CLASS(TfrConfigFilter, platform::ui::TFrame)

public:
    explicit TfrConfigFilter(platform::component::TComponent* owner);
    ~TfrConfigFilter() override;

    void ShowFilter(int filterId);
    void HideFilter();
    TFilterItems& Items() { return *m_items; }

    // The host's status bar: panel 0 "FILTER", panel 1 the filter's title.
    platform::ui::TStatusBar* StatusBar = nullptr;
    platform::ui::TCustomForm* HostForm = nullptr;

    platform::ui::TComboBox* cbGroup = nullptr;
    platform::ui::TComboBox* cbUser = nullptr;
    platform::grid::TDBGrid* grid = nullptr;

    // The "Group" or "User" choice changed: the items are read again.
    void cbGroupChange();
    // Another node is chosen: the item being typed is posted; one the
    // database refuses is said and kept in edit, and false is given.
    bool PostOrSay();
    // Closing the program: the item being typed is posted, or asked about
    // when the database refuses it.
    bool SaveOrDropUnsavedWork() override;

private:
    void gridEditButtonClick(const std::string& field);

    std::unique_ptr<TFilterItems> m_items;
    platform::data::TDataSource* DataSource2 = nullptr;
};

} // namespace orv::config::rules
