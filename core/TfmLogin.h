#pragma once

#include "platform/ui/Form.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
}
namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
} // namespace orv::platform::ui

namespace orv::core {

// Where a kept login password lives: a store protected for the current user
// (a desktop keyring). With none, passwords are never kept.
class IPasswordStore
{
public:
    virtual ~IPasswordStore() = default;
    virtual std::string Read() = 0;
    virtual void Write(const std::string& password) = 0;
    virtual void Remove() = 0;
};

// The store in use; none by default.
IPasswordStore* PasswordStore();
void SetPasswordStore(std::unique_ptr<IPasswordStore> store);

// The login dialog: database path, user, password, SQL role and character
// set, preset from the registry and the ini files, which may also hide or
// disable each row. With no row left to type in, it logs in at once.
class TfmLogin : public platform::ui::TForm
{
    ORV_CLASS(TfmLogin, platform::ui::TForm)

public:
    TfmLogin(platform::component::TComponent* owner, platform::db::TIBDatabase& db);
    ~TfmLogin() override;

    // True when the database is connected, false when the user cancelled.
    static bool Execute(platform::db::TIBDatabase& db);

    enum TRow { rowDataBase, rowUser, rowPassword, rowSQLRole, rowCharSet, RowCount };
    struct TLoginRow
    {
        platform::ui::TLabel* Label;
        platform::ui::TWinControl* Field;
    };

    platform::ui::TComboBox* edPath;
    platform::ui::TEdit* edName;
    platform::ui::TEdit* edPassword;
    platform::ui::TEdit* edSQLRole;
    platform::ui::TEdit* edCharSet;
    platform::ui::TCheckBox* cbSavePass;
    // Why a preset was not taken (a password in a file others can read);
    // shown between the rows and the buttons only when there is a reason.
    platform::ui::TLabel* lbNotice;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    const TLoginRow& Row(TRow row) const { return m_rows[row]; }
    // The field that takes the focus; none means a silent login.
    platform::ui::TWinControl* FocusField() const { return m_focusField; }
    // Connects with the fields, then records the user and the recent paths.
    void OkClick();

    // The registry key shared with the installer.
    static constexpr const char* RegistryKey = "\\SOFTWARE\\Orvenda";
    // Where preset warnings go (standard error unless replaced).
    static std::function<void(const std::string&)>& Warning();
    // The user file's folder: the current folder when it holds "user.ini",
    // else the data folder (platform::os::DataFolder).
    static std::string PresetFolder();

private:
    void CreateControls();
    void ReadRegistry();
    void ReadIni();
    void ApplyIni(const std::string& fileName, bool shared);
    void Restack();
    void ChooseFocus();
    void SaveRegistry();

    platform::db::TIBDatabase& m_db;
    std::array<TLoginRow, RowCount> m_rows{};
    platform::ui::TWinControl* m_focusField = nullptr;
    std::vector<std::string> m_notices;
};

} // namespace orv::core
