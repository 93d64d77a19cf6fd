/*
 * Fills in a database's connection parameters and opens it. The constructor builds the five rows
 * and takes the user name, the database list and any kept password from the registry. The shared
 * and the user's ini presets then override text, visibility and enablement, and finally the
 * visible rows are packed and a focus field is chosen. Execute shows the dialog only when some
 * field is usable; otherwise it logs in at once. OkClick opens the database and saves the name,
 * the path list and the password choice only when the open succeeds.
 */
#include "core/TfmLogin.h"

#include "platform/base/Exception.h"
#include "platform/base/StringList.h"
#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/db/IBDatabase.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include <cstdio>

using namespace orv::platform::base;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;
using orv::platform::db::TIBDatabase;
using orv::platform::os::TIniFile;
using orv::platform::os::TRegistry;

namespace orv::core {

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmLogin, TForm)

namespace {

// A function-local static, created on first use. SetPasswordStore replaces it, and a null store
// hides the keep-password option.
std::unique_ptr<IPasswordStore>& Store()
{
    static std::unique_ptr<IPasswordStore> store;
    return store;
}

// Designed positions: the first row's top and the distance between rows.
constexpr int FirstRowTop = 12;
// ButtonsTop is 12 + 5 × 30 + 8 = 170, and DesignedClientHeight is 206.
constexpr int RowStep = 30;
constexpr int ButtonsTop = FirstRowTop + 5 * RowStep + 8;
constexpr int DesignedClientHeight = ButtonsTop + 36;
// The notice line above the buttons: three lines of text and a gap.
constexpr int NoticeHeight = 48;
constexpr int NoticeGap = 8;

// Both arrays follow the row order of the fields built in CreateControls, so index 2 is the
// password row.
const char* const SectionNames[TfmLogin::RowCount] = {"DataBase", "User", "Password", "SQLRole", "CharSet"};
const char* const LabelCaptions[TfmLogin::RowCount] = {"Database", "User", "Password", "SQL Role", "Character set"};

// An ini Boolean: an integer, 0 false; anything that is not a number keeps def.
bool IniBool(const TIniFile& ini, const char* section, const char* key, bool def)
{
    const std::string text = Trim(ini.ReadString(section, key, ""));
    // An optional leading sign is skipped, and a lone sign or empty text keeps def. For example,
    // "007" and "-3" give true, "0" and "+00" give false, and "yes" keeps def.
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (i >= text.size())
        return def;
    bool zero = true;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return def;
        zero = zero && text[i] == '0';
    }
    return !zero;
}

} // namespace

IPasswordStore* PasswordStore() { return Store().get(); }
void SetPasswordStore(std::unique_ptr<IPasswordStore> store) { Store() = std::move(store); }

std::function<void(const std::string&)>& TfmLogin::Warning()
{
    // The returned reference lets callers replace the handler; by default warnings go to standard
    // error.
    static std::function<void(const std::string&)> warning = [](const std::string& text) {
        std::fprintf(stderr, "ovm: %s\n", text.c_str());
    };
    return warning;
}

std::string TfmLogin::PresetFolder()
{
    const std::string current = platform::os::CurrentFolder();
    // A user.ini in the current folder, in any case, makes that folder the preset folder.
    if (platform::os::PathExists(platform::os::FindFileAnyCase(current + "user.ini")))
        return current;
    // The programs' own files live in the data folder, wherever they run.
    return platform::os::DataFolder();
}

TfmLogin::TfmLogin(TComponent* owner, TIBDatabase& db) : TForm(owner), m_db(db)
{
    // The order matters: ini presets override the registry values, and Restack and ChooseFocus
    // need the final visibility and texts.
    CreateControls();
    ReadRegistry();
    ReadIni();
    Restack();
    ChooseFocus();
}

TfmLogin::~TfmLogin() = default;

void TfmLogin::CreateControls()
{
    SetCaption("Database login");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(340);
    SetClientHeight(DesignedClientHeight);

    edPath = new TComboBox(this);
    edName = new TEdit(this);
    edPassword = new TEdit(this);
    edPassword->SetPasswordChar('*');
    edSQLRole = new TEdit(this);
    edCharSet = new TEdit(this);
    TWinControl* fields[RowCount] = {edPath, edName, edPassword, edSQLRole, edCharSet};
    for (int i = 0; i < RowCount; ++i) {
        TWinControl* field = fields[i];
        field->SetParent(this);
        field->SetBounds(110, FirstRowTop + i * RowStep, 220, 22);
        auto* label = new TLabel(this);
        label->SetParent(this);
        label->SetBounds(8, FirstRowTop + i * RowStep + 2, 100, 16);
        label->SetCaption(LabelCaptions[i]);
        label->SetFocusControl(field);
        // Each label names its field as its focus control, so the label's accelerator moves the
        // focus to that field.
        m_rows[i] = {label, field};
    }

    lbNotice = new TLabel(this);
    lbNotice->SetParent(this);
    lbNotice->SetAutoSize(false);
    lbNotice->SetWordWrap(true);
    lbNotice->SetBounds(8, ButtonsTop, 322, NoticeHeight);
    lbNotice->SetVisible(false);

    cbSavePass = new TCheckBox(this);
    cbSavePass->SetParent(this);
    cbSavePass->SetCaption("Keep password");
    cbSavePass->SetBounds(8, ButtonsTop + 4, 140, 18);
    // Offered only where a protected store can keep the password.
    cbSavePass->SetVisible(PasswordStore() != nullptr);

    btOK = new TButton(this);
    btOK->SetParent(this);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->SetBounds(160, ButtonsTop, 80, 26);
    btOK->OnClick.Set([this](TObject*) { OkClick(); });
    btCancel = new TButton(this);
    btCancel->SetParent(this);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btCancel->SetBounds(250, ButtonsTop, 80, 26);
}

void TfmLogin::ReadRegistry()
{
    TRegistry reg;
    reg.OpenKey(RegistryKey, true);
    edName->SetText(reg.ReadString("User Name"));
    // A kept password comes only from the protected store; a clear-text
    // registry value is never read.
    if (IPasswordStore* store = PasswordStore())
        edPassword->SetText(store->Read());
    TStringList paths;
    paths.SetText(reg.ReadString("DataBases"));
    edPath->Items()->SetList(paths);
    if (!paths.Empty())
        edPath->SetText(paths[0]);
    // The box is ticked only when a store exists and a password was read from it.
    cbSavePass->SetChecked(PasswordStore() && !edPassword->Text().empty());
}

void TfmLogin::ReadIni()
{
    // Files made on Windows are named in any case: the installer reads the
    // shared presets as "server.ini", the default here is "Server.ini".
    const std::string folder = PresetFolder();
    const std::string userFile = platform::os::FindFileAnyCase(folder + "user.ini");
    TIniFile user(userFile);
    // A key that is present but empty skips the shared file, and a relative name is taken from the
    // preset folder. The user's file is applied last, so its values win over the shared ones.
    std::string shared = user.ReadString("COMMON", "FOR_ALL", "Server.ini");
    if (!shared.empty()) {
        if (!platform::os::IsAbsolutePath(shared))
            shared = folder + shared;
        ApplyIni(platform::os::FindFileAnyCase(shared), true);
    }
    ApplyIni(userFile, false);
}

void TfmLogin::ApplyIni(const std::string& fileName, bool shared)
{
    if (!platform::os::PathExists(fileName))
        return;
    TIniFile ini(fileName);
    for (int i = 0; i < RowCount; ++i) {
        const char* section = SectionNames[i];
        TWinControl* field = m_rows[i].Field;
        std::string refused;
        // A password in the shared file is used only when WhyNotOwnerOnly gives no reason; any
        // reason refuses it.
        if (i == rowPassword && shared && ini.ValueExists(section, "Value"))
            refused = platform::os::WhyNotOwnerOnly(fileName);
        if (!refused.empty()) {
            // The usual rule for a file that holds a password. The person
            // logging in hears of it, else a silent login fails with no more
            // than the server's refusal.
            Warning()("the password preset in \"" + fileName + "\" is ignored: " + refused);
            m_notices.push_back("The password in \"" + platform::os::ExtractFileName(fileName) +
                                "\" is not used: " + refused + ".");
            lbNotice->SetHint(fileName);
            lbNotice->SetShowHint(true);
        } else
            field->SetText(ini.ReadString(section, "Value", field->Text()));
        field->SetVisible(IniBool(ini, section, "Visible", field->Visible()));
        field->SetEnabled(IniBool(ini, section, "Enabled", field->Enabled()));
        // Each label follows its field's visibility and enablement.
        m_rows[i].Label->SetVisible(field->Visible());
        m_rows[i].Label->SetEnabled(field->Enabled());
    }
}

void TfmLogin::Restack()
{
    // Visible rows are packed upward, and the lower controls move up by the height of the hidden
    // rows; notices push them back down. For example, two hidden rows give a shift of 60, so the
    // notice goes to 110. The shift then becomes 60 − 56 = 4, which puts the buttons at 166 and
    // the client height at 202.
    int top = FirstRowTop;
    int hidden = 0;
    for (const TLoginRow& row : m_rows) {
        if (!row.Field->Visible()) {
            ++hidden;
            continue;
        }
        row.Field->SetTop(top);
        row.Label->SetTop(top + 2);
        top += RowStep;
    }
    int shift = hidden * RowStep;
    lbNotice->SetVisible(!m_notices.empty());
    if (!m_notices.empty()) {
        std::string text;
        for (const std::string& notice : m_notices)
            text += (text.empty() ? "" : "\r\n") + notice;
        lbNotice->SetCaption(text);
        lbNotice->SetTop(ButtonsTop - shift);
        shift -= NoticeHeight + NoticeGap;
    }
    btOK->SetTop(ButtonsTop - shift);
    btCancel->SetTop(ButtonsTop - shift);
    cbSavePass->SetTop(ButtonsTop + 4 - shift);
    SetClientHeight(DesignedClientHeight - shift);
}

void TfmLogin::ChooseFocus()
{
    auto usable = [](TWinControl* field) { return field->Visible() && field->Enabled(); };
    // An empty name gets the focus first, then an empty password, else the first usable row; with
    // no usable row m_focusField stays null.
    if (usable(edName) && edName->Text().empty())
        m_focusField = edName;
    else if (usable(edPassword) && edPassword->Text().empty())
        m_focusField = edPassword;
    else
        for (const TLoginRow& row : m_rows)
            if (usable(row.Field)) {
                m_focusField = row.Field;
                break;
            }
    if (m_focusField)
        SetActiveControl(m_focusField);
}

bool TfmLogin::Execute(TIBDatabase& db)
{
    auto dialog = std::make_unique<TfmLogin>(nullptr, db);
    // With no usable field the login runs without the dialog. A failure propagates from OkClick to
    // the caller, and success returns true.
    if (dialog->FocusField())
        return dialog->ShowModal() == mrOk;
    dialog->OkClick();
    return true;
}

void TfmLogin::OkClick()
{
    // An open connection is closed first so that the new parameters take effect.
    if (m_db.Connected())
        m_db.Close();
    m_db.SetDatabaseName(platform::os::DatabaseFileName(edPath->Text()));
    TStringList& params = m_db.Params();
    params.Clear();
    params.Add("user_name=" + edName->Text());
    params.Add("password=" + edPassword->Text());
    // The character set and the role are sent only when they are given.
    if (!edCharSet->Text().empty())
        params.Add("lc_ctype=" + edCharSet->Text());
    if (!edSQLRole->Text().empty())
        params.Add("sql_role_name=" + edSQLRole->Text());
    try {
        m_db.Open();
    } catch (Exception& e) {
        // The error box is all a silent login shows: it says why the preset
        // password was not the one sent.
        for (const std::string& notice : m_notices)
            e.SetMessage(e.Message() + "\r\n\r\n" + notice);
        // When the open fails, the registry is not saved and the modal result is not set.
        throw;
    }
    SaveRegistry();
    SetModalResult(mrOk);
}

void TfmLogin::SaveRegistry()
{
    TRegistry reg;
    reg.OpenKey(RegistryKey, true);
    reg.WriteString("User Name", edName->Text());
    const std::string path = edPath->Text();
    TStringList paths = edPath->Items()->List();
    // Paths name files of a case-sensitive file system.
    const int at = paths.IndexOf(path, true);
    // The registry is written only when the path is not already first. A new path is added at the
    // front, and a known one is moved there: [a, b, c] with c gives [c, a, b].
    if (at != 0) {
        if (at > 0)
            paths.Delete(at);
        paths.Insert(0, path);
        reg.WriteString("DataBases", paths.Text());
    }
    // No clear-text copy, ever; an old one is dropped.
    if (reg.ValueExists("User Password"))
        reg.DeleteValue("User Password");
    // When the box is unticked, any kept password is removed from the store.
    if (IPasswordStore* store = PasswordStore()) {
        if (cbSavePass->Checked())
            store->Write(edPassword->Text());
        else
            store->Remove();
    }
}

} // namespace orv::core
