#pragma once

#include "platform/ui/Containers.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBSQL;
}
namespace orv::platform::ui {
class TButton;
class TEdit;
class TLabel;
} // namespace orv::platform::ui

namespace orv::objects {

// One row per language other than the session's: the language's name and
// an edit for the title, optionally a second one for an extra text.
class TCustomTranslateScroll : public platform::ui::TScrollBox
{
    ORV_CLASS(TCustomTranslateScroll, platform::ui::TScrollBox)

public:
    struct TRow
    {
        bool Modified = false;
        platform::ui::TEdit* Title = nullptr;
        platform::ui::TEdit* Extra = nullptr;
        int LangID = 0;
        // The edits' own modified state: typing a text back unchanged
        // still counts.
        bool TitleTouched = false;
        bool ExtraTouched = false;
    };

    explicit TCustomTranslateScroll(platform::component::TComponent* owner);
    ~TCustomTranslateScroll() override;

    // Not loaded again; rows and every child control freed.
    void Clear();
    bool Loaded_() const { return m_loaded; }
    int RowCount() const { return m_rowCount; }
    bool AnyModified() const { return m_anyModified; }
    TRow& Row(int i) { return *m_rows.at(static_cast<size_t>(i)); }

protected:
    // Reads the rows from the statement's result (ID, TITLE, LANG_TITLE and,
    // with an extra caption, EXTRA1).
    void FillRows(platform::db::TIBSQL& query, const std::string& extraCaption);
    // Called after every edit change.
    virtual void Changed() {}
    int NextTop() const { return m_top; }
    // Recomputes the modified flags and calls Changed.
    void EditChanged();

private:
    platform::ui::TEdit* AddLabelledEdit(const std::string& caption, const std::string& text, TRow& row,
                                         bool extra);

    std::vector<std::unique_ptr<TRow>> m_rows;
    std::vector<platform::ui::TControl*> m_controls;
    int m_top = 10;
    int m_labelWidth = 90;
    bool m_loaded = false;
    int m_rowCount = 0;
    bool m_anyModified = false;
    bool m_filling = false;
};

// Object titles (KSN$TRANSLATE) with a "&Save" button of its own.
class TObjTranslateScroll : public TCustomTranslateScroll
{
    ORV_CLASS(TObjTranslateScroll, TCustomTranslateScroll)

public:
    explicit TObjTranslateScroll(platform::component::TComponent* owner);

    void Load(platform::db::TIBSQL& readQuery, platform::db::TIBSQL& writeSQL, int langID, int objID);
    void Save();
    // The modified titles' statements, in the transaction of the given
    // statement; the rows stay modified until Saved, after the caller's
    // commit.
    void WriteTitles(platform::db::TIBSQL& write);
    void Saved();
    platform::ui::TButton* SaveButton() const { return m_save; }

protected:
    void Changed() override;

private:
    platform::db::TIBSQL* m_write = nullptr;
    int m_objID = 0;
    platform::ui::TButton* m_save = nullptr;
};

// Titles of metadata rows (KSN$TRANSLATE_SYS, extra text in Extra1); the
// hosting window saves them.
class TSysTranslateScroll : public TCustomTranslateScroll
{
    ORV_CLASS(TSysTranslateScroll, TCustomTranslateScroll)

public:
    explicit TSysTranslateScroll(platform::component::TComponent* owner);

    void GetTitle(int id, std::string& title);
    void LoadTranslations(int id, bool isNew, const std::string& extraCaption);
    void SaveTranslations(const std::string& tableName, int id);
};

} // namespace orv::objects
