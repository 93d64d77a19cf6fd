/*
 * Tests of the login window. They check how it fills the database path, user, password, role and
 * character set from the registry, from user.ini (in the current folder, else the data folder) and
 * from a shared file (Server.ini or the one FOR_ALL names). They also check how it shows, enables,
 * lays out and focuses its rows, and that it refuses a shared password unless only the file's
 * owner can read it. Each case builds a LoginFolder first, so TfmLogin's constructor reads the
 * redirected folder, data folder and registry. LoginDbTest then connects through OkClick or
 * Execute and checks what reaches the registry, the connection lines and the password store.
 */
#include "core/TfmLogin.h"
#include "platform/base/Text.h"

#include "core/tests/SessionFixture.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include "testsupport/WidgetShot.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace orv::core;
using namespace orv::platform;
using orv::platform::db::TIBDatabase;
using orv::platform::db::test::TTempFolder;

namespace {

// A working folder (the login reads user.ini from the current folder), a
// data folder of its own (where it looks next) and a registry of its own.
class LoginFolder
{
public:
    // m_previous is taken in the initializer, before the working folder is changed, so the
    // destructor can return to the folder the test run started in.
    LoginFolder() : m_previous(std::filesystem::current_path())
    {
        // Each LoginFolder gets a registry file inside its own temporary folder, so every case
        // starts with no stored user name, paths or password.
        os::SetRegistryFileName(m_folder.File("registry"));
        std::filesystem::current_path(m_folder.Path());
        // An ORV_DATA_DIR already set is kept here and put back by the destructor; when it was
        // unset, m_previousData stays empty and the destructor unsets it.
        if (const char* named = std::getenv("ORV_DATA_DIR"))
            m_previousData = named;
        setenv("ORV_DATA_DIR", m_data.Path().c_str(), 1);
        // The sink captures this, so the destructor must replace it before the object goes;
        // otherwise a later login would write its warnings into a freed vector.
        TfmLogin::Warning() = [this](const std::string& text) { Warnings.push_back(text); };
    }
    // Undoes every change the constructor made, so the next case, or the next test, sees the
    // process as it was.
    ~LoginFolder()
    {
        if (m_previousData)
            setenv("ORV_DATA_DIR", m_previousData->c_str(), 1);
        else
            unsetenv("ORV_DATA_DIR");
        std::filesystem::current_path(m_previous);
        os::SetRegistryFileName("");
        TfmLogin::Warning() = [](const std::string&) {};
        // Drops any store a test installed (such as a MemoryStore pointing at a local string), so
        // it is not used by logins in later tests.
        SetPasswordStore(nullptr);
    }
    void Write(const std::string& name, const std::string& text) { base::WriteStringToFile(m_folder.File(name), text); }
    // The name is taken as UTF-8 through u8path; the tests use this to give a shared file
    // owner-only or world-readable permissions.
    void SetMode(const std::string& name, std::filesystem::perms mode)
    {
        std::filesystem::permissions(std::filesystem::u8path(m_folder.File(name)), mode);
    }
    void WriteData(const std::string& name, const std::string& text)
    {
        base::WriteStringToFile(m_data.File(name), text);
    }
    // Writes straight into the redirected registry file under the login's own key, as an earlier
    // run of the program would have left it.
    static void SetRegistry(const std::string& name, const std::string& value)
    {
        os::TRegistry reg;
        reg.OpenKey(TfmLogin::RegistryKey, true);
        reg.WriteString(name, value);
    }
    static std::string Registry(const std::string& name)
    {
        os::TRegistry reg;
        reg.OpenKey(TfmLogin::RegistryKey, true);
        return reg.ReadString(name);
    }
    // Each text the login passed to its warning sink while this folder was alive, in order; the
    // tests compare its size to the number of refused presets.
    std::vector<std::string> Warnings;

private:
    // m_folder is the current working folder, where user.ini and Server.ini are written; m_data is
    // the folder ORV_DATA_DIR names.
    TTempFolder m_folder;
    TTempFolder m_data;
    std::filesystem::path m_previous;
    std::optional<std::string> m_previousData;
};

// A protected store in memory.
class MemoryStore : public IPasswordStore
{
public:
    // The store does not own the string: reads and writes go to the caller's variable, which the
    // test then inspects, so that variable must outlive every use of the store.
    explicit MemoryStore(std::string* kept) : m_kept(kept) {}
    std::string Read() override { return *m_kept; }
    void Write(const std::string& password) override { *m_kept = password; }
    // Removing clears the string, so a test sees a removed password as an empty one.
    void Remove() override { m_kept->clear(); }

private:
    std::string* m_kept;
};

// One row of the preset table. Empty strings mean no registry value or no file. path, user,
// password and role are the texts the fields are expected to hold. visible and enabled hold one
// letter per row, in TRow order: database, user, password, role, character set.
struct PresetCase
{
    const char* name;
    const char* registryUser;
    const char* registryPaths;
    const char* serverIni; // "" for no file
    const char* userIni;
    const char* path;
    const char* user;
    const char* password;
    const char* role;
    const char* visible; // one letter per row: 1 visible, 0 hidden
    const char* enabled;
    int focusRow; // -1: none, a silent login
};

// Worked case, the last row: password, database and user are disabled, and role and character set
// are hidden. That gives visible "11100" and enabled "00011". With nothing left to type in, no
// field takes the focus (-1) and the login is silent.
const PresetCase PresetCases[] = {
    {"registry only", "ANNA", "/db/a.fdb\r\n/db/b.fdb\r\n", "", "", "/db/a.fdb", "ANNA", "", "", "11111", "11111",
     TfmLogin::rowPassword},
    {"empty registry focuses the user", "", "", "", "", "", "", "", "", "11111", "11111", TfmLogin::rowUser},
    {"user ini replaces the recent path", "ANNA", "/db/a.fdb\r\n", "", "[DataBase]\r\nValue=/db/c.fdb\r\n",
     "/db/c.fdb", "ANNA", "", "", "11111", "11111", TfmLogin::rowPassword},
    {"user file overrides the shared one", "", "", "[User]\r\nValue=SHARED\r\n[SQLRole]\r\nValue=R_SHARED\r\n",
     "[User]\r\nValue=OWN\r\n", "", "OWN", "", "R_SHARED", "11111", "11111", TfmLogin::rowPassword},
    {"FOR_ALL names the shared file", "", "", "[User]\r\nValue=NOT_READ\r\n",
     "[COMMON]\r\nFOR_ALL=team.ini\r\n", "", "TEAM", "", "", "11111", "11111", TfmLogin::rowPassword},
    {"empty FOR_ALL reads no shared file", "ANNA", "", "[User]\r\nValue=NOT_READ\r\n", "[COMMON]\r\nFOR_ALL=\r\n",
     "", "ANNA", "", "", "11111", "11111", TfmLogin::rowPassword},
    {"hidden password row", "ANNA", "", "", "[Password]\r\nVisible=0\r\n", "", "ANNA", "", "", "11011", "11111",
     TfmLogin::rowDataBase},
    {"a word is not a Boolean", "ANNA", "", "", "[Password]\r\nVisible=no\r\nEnabled=2\r\n", "", "ANNA", "", "",
     "11111", "11111", TfmLogin::rowPassword},
    {"disabled rows are skipped by the focus", "ANNA", "", "",
     "[DataBase]\r\nEnabled=0\r\n[Password]\r\nEnabled=0\r\n", "", "ANNA", "", "", "11111", "01011",
     TfmLogin::rowUser},
    {"password in the shared file is ignored", "ANNA", "", "[Password]\r\nValue=secret\r\n", "[COMMON]\r\n", "",
     "ANNA", "", "",
     "11111", "11111", TfmLogin::rowPassword},
    {"password in the user file is taken", "ANNA", "", "", "[Password]\r\nValue=mine\r\n", "", "ANNA", "mine", "",
     "11111", "11111", TfmLogin::rowDataBase},
    {"no usable row means a silent login", "ANNA", "/db/a.fdb\r\n", "",
     "[Password]\r\nValue=pw\r\nEnabled=0\r\n[DataBase]\r\nEnabled=0\r\n[User]\r\nEnabled=0\r\n"
     "[SQLRole]\r\nVisible=0\r\n[CharSet]\r\nVisible=0\r\n",
     "/db/a.fdb", "ANNA", "pw", "", "11100", "00011", -1},
};

} // namespace

// Checks each preset case for field texts, row visibility and enabling, focus, the vertical layout
// after hidden rows close up, and the refused-password notice and warning.
TEST(Login, PresetsFromRegistryAndIniFiles)
{
    // The designed layout, without presets.
    int designedHeight, designedButtonsTop, firstTop, step;
    {
        LoginFolder folder;
        TIBDatabase db;
        TfmLogin full(nullptr, db);
        designedHeight = full.ClientHeight();
        designedButtonsTop = full.btOK->Top();
        firstTop = full.Row(TfmLogin::rowDataBase).Field->Top();
        step = full.Row(TfmLogin::rowUser).Field->Top() - firstTop;
    }
    for (const PresetCase& c : PresetCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no registry value or file leaks from one case into the
        // next.
        LoginFolder folder;
        if (*c.registryUser)
            LoginFolder::SetRegistry("User Name", c.registryUser);
        if (*c.registryPaths)
            LoginFolder::SetRegistry("DataBases", c.registryPaths);
        if (*c.serverIni) {
            folder.Write("Server.ini", c.serverIni);
            // As an administrator leaves a file for everybody.
            folder.SetMode("Server.ini", std::filesystem::perms(0644));
        }
        if (*c.userIni)
            folder.Write("user.ini", c.userIni);
        // team.ini is written in every case, but only the FOR_ALL=team.ini case names it; it
        // proves the named file replaces Server.ini.
        folder.Write("team.ini", "[User]\r\nValue=TEAM\r\n");

        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_EQ(login.edPath->Text(), c.path);
        EXPECT_EQ(login.edName->Text(), c.user);
        EXPECT_EQ(login.edSQLRole->Text(), c.role);
        EXPECT_EQ(login.edPassword->Text(), c.password);
        int hidden = 0;
        for (int row = 0; row < TfmLogin::RowCount; ++row) {
            SCOPED_TRACE(row);
            const auto& r = login.Row(static_cast<TfmLogin::TRow>(row));
            EXPECT_EQ(r.Field->Visible(), c.visible[row] == '1');
            EXPECT_EQ(r.Label->Visible(), c.visible[row] == '1');
            EXPECT_EQ(r.Field->Enabled(), c.enabled[row] == '1');
            EXPECT_EQ(r.Label->Enabled(), c.enabled[row] == '1');
            // Counts the hidden rows, each of which shifts the buttons up by one step.
            hidden += c.visible[row] == '0';
        }
        // A silent login (focusRow -1) must leave no field focused.
        const ui::TWinControl* focus =
            c.focusRow < 0 ? nullptr : login.Row(static_cast<TfmLogin::TRow>(c.focusRow)).Field;
        EXPECT_EQ(login.FocusField(), focus);

        // Visible rows stand one step apart; hidden rows take no space. A
        // notice of a refused preset takes the buttons' place, and they
        // move below it.
        const bool sharedPassword = std::string(c.serverIni).find("[Password]") != std::string::npos;
        // Worked example: in "hidden password row" one row is hidden, so the buttons are expected
        // one step above their designed top. In the last case two rows are hidden, so they are
        // expected 2 * step higher.
        const int buttonsTop = designedButtonsTop - hidden * step;
        // A Server.ini password with the 0644 mode set above is always refused, so the notice
        // shows exactly in those cases.
        EXPECT_EQ(login.lbNotice->Visible(), sharedPassword);
        if (sharedPassword) {
            EXPECT_EQ(login.lbNotice->Top(), buttonsTop);
            EXPECT_GT(login.btOK->Top(), login.lbNotice->Top() + login.lbNotice->Height());
        } else {
            EXPECT_EQ(login.btOK->Top(), buttonsTop);
        }
        // The margin below the buttons stays as designed, so the window shrinks (or grows for the
        // notice) rather than leaving a gap.
        EXPECT_EQ(login.ClientHeight() - login.btOK->Top(), designedHeight - designedButtonsTop);
        int expectedTop = firstTop;
        for (int row = 0; row < TfmLogin::RowCount; ++row) {
            const auto& r = login.Row(static_cast<TfmLogin::TRow>(row));
            if (!r.Field->Visible())
                continue;
            EXPECT_EQ(r.Field->Top(), expectedTop);
            // Each label sits 2 pixels below the top of its field.
            EXPECT_EQ(r.Label->Top(), expectedTop + 2);
            expectedTop += step;
        }
        // One warning per refused shared password, none otherwise.
        EXPECT_EQ(folder.Warnings.size(), sharedPassword ? 1u : 0u);
    }
}

// A shared file's password is taken only where its owner alone can read the
// file; otherwise the warning says which file and why.
TEST(Login, ASharedPasswordPresetNeedsAFileOnlyItsOwnerReads)
{
    // mode is the permission set on Server.ini; a null why means the preset is taken and no
    // warning is expected.
    const struct
    {
        const char* name;
        unsigned mode;
        const char* password;
        const char* why;
    } cases[] = {
        {"owner only", 0600, "secret", nullptr},
        {"owner read only", 0400, "secret", nullptr},
        {"group may read", 0640, "", "it can be read by other users"},
        {"everybody may read", 0604, "", "it can be read by other users"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginFolder folder;
        // A user.ini with no FOR_ALL key leaves Server.ini as the shared file read.
        folder.Write("user.ini", "[COMMON]\r\n");
        folder.Write("Server.ini", "[Password]\r\nValue=secret\r\n");
        folder.SetMode("Server.ini", std::filesystem::perms(c.mode));
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_EQ(login.edPassword->Text(), c.password);
        if (!c.why) {
            EXPECT_TRUE(folder.Warnings.empty());
            continue;
        }
        ASSERT_EQ(folder.Warnings.size(), 1u);
        EXPECT_NE(folder.Warnings[0].find("Server.ini"), std::string::npos) << folder.Warnings[0];
        EXPECT_NE(folder.Warnings[0].find(c.why), std::string::npos) << folder.Warnings[0];
    }
}

namespace {

// The visible line of the login window that tells about the presets, if any.
const ui::TLabel* PresetNotice(const TfmLogin& login)
{
    // Scans every component for a visible label whose caption contains "password"; the first match
    // is returned, or nullptr when none is shown.
    for (int i = 0; i < login.ComponentCount(); ++i)
        if (auto* label = dynamic_cast<ui::TLabel*>(login.Components(i)))
            if (label->Visible() && label->Caption().find("password") != std::string::npos)
                return label;
    return nullptr;
}

} // namespace

// A refused password preset is told where the user looks: in the login
// window, between its rows and its buttons, or, when a silent login fails,
// in the error box with the server's message.
TEST(Login, ARefusedPasswordPresetIsToldInTheWindowAndInTheError)
{
    // 0600 is owner-only, so the preset is taken and no notice shows; 0644 is readable by others,
    // so the preset is refused and the notice must show.
    for (const unsigned mode : {0600u, 0644u}) {
        SCOPED_TRACE(mode);
        LoginFolder folder;
        folder.Write("user.ini", "[COMMON]\r\n[User]\r\nValue=ANNA\r\n");
        folder.Write("Server.ini", "[Password]\r\nValue=secret\r\n");
        folder.SetMode("Server.ini", std::filesystem::perms(mode));
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        const ui::TLabel* notice = PresetNotice(login);
        if (mode == 0600u) {
            EXPECT_EQ(notice, nullptr);
            continue;
        }
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->Caption().find("Server.ini"), std::string::npos) << notice->Caption();
        EXPECT_NE(notice->Caption().find("it can be read by other users"), std::string::npos) << notice->Caption();
        const ui::TControl* lastRow = login.Row(TfmLogin::rowCharSet).Field;
        // The notice lies below the last row and above the buttons, and the buttons stay inside
        // the client area.
        EXPECT_GE(notice->Top(), lastRow->Top() + lastRow->Height());
        EXPECT_LE(notice->Top() + notice->Height(), login.btOK->Top());
        EXPECT_LE(login.btOK->Top() + login.btOK->Height(), login.ClientHeight());
        login.Show();
        // Saves a picture of the window with its notice for a person to look at.
        EXPECT_TRUE(orv::testing::SaveShot(login.Widget(), "login-refused-password-preset.png"));
    }

    // Every row preset and locked: the login is silent, and its failure
    // says why the password was not the preset one.
    LoginFolder folder;
    // Every row is preset and either disabled or hidden, so Execute logs in without showing the
    // window; the path does not exist, so the connect fails and throws.
    folder.Write("user.ini", "[DataBase]\r\nValue=/nonexistent/orv.fdb\r\nEnabled=0\r\n[User]\r\nValue=ANNA\r\n"
                             "Enabled=0\r\n[Password]\r\nEnabled=0\r\n[SQLRole]\r\nVisible=0\r\n"
                             "[CharSet]\r\nVisible=0\r\n");
    folder.Write("Server.ini", "[Password]\r\nValue=secret\r\n");
    folder.SetMode("Server.ini", std::filesystem::perms(0644));
    TIBDatabase db;
    try {
        TfmLogin::Execute(db);
        // Reached only if Execute returns instead of throwing.
        ADD_FAILURE() << "connected";
    } catch (const base::Exception& e) {
        const std::string message = e.Message();
        EXPECT_NE(message.find("Server.ini"), std::string::npos) << message;
        EXPECT_NE(message.find("it can be read by other users"), std::string::npos) << message;
        // The refusal is added to the server's error, not put in its place: the database's file
        // name must still appear.
        EXPECT_NE(message.find("orv.fdb"), std::string::npos) << "the server's message stays: " << message;
    }
}

TEST(Login, PresetsFromTheDataFolderWhenTheCurrentFolderHasNone)
{
    // The program started outside its data folder still reads its presets
    // there; a user file in the current folder comes first.
    struct Case
    {
        const char* name;
        const char* currentIni; // "" for none
        const char* user;
        const char* role;
    } cases[] = {
        {"only the data folder has one", "", "FROM_DATA", "R_TEAM"},
        {"the current folder's one comes first", "[User]\r\nValue=FROM_CURRENT\r\n", "FROM_CURRENT", ""},
    };
    // With no current user.ini, the data folder's user.ini and its team.ini give the user and
    // role. With one present, it replaces the data folder's entirely, so the role from team.ini is
    // not reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginFolder folder;
        // The shared file it names is taken from its own folder.
        folder.WriteData("user.ini", "[COMMON]\r\nFOR_ALL=team.ini\r\n[User]\r\nValue=FROM_DATA\r\n");
        folder.WriteData("team.ini", "[SQLRole]\r\nValue=R_TEAM\r\n");
        if (*c.currentIni)
            folder.Write("user.ini", c.currentIni);
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_EQ(login.edName->Text(), c.user);
        EXPECT_EQ(login.edSQLRole->Text(), c.role);
    }
}

// Files made on Windows keep working whatever the case of their names: the
// user file, the default shared "Server.ini" and one FOR_ALL names.
TEST(Login, PresetFilesAreFoundWhateverTheCaseOfTheirNames)
{
    // userFile and sharedFile are the names, in their cases, that the files are written under.
    // Worked case "default shared file in capitals": the user file sets only the role, so the user
    // comes from SERVER.INI and the role R_OWN overrides R_SHARED.
    const struct
    {
        const char* name;
        const char* userFile;
        const char* userText;
        const char* sharedFile;
        const char* user;
        const char* role;
    } cases[] = {
        {"default shared file in small letters", "user.ini", "[COMMON]\r\n", "server.ini", "SHARED", "R_SHARED"},
        {"default shared file in capitals", "user.ini", "[SQLRole]\r\nValue=R_OWN\r\n", "SERVER.INI", "SHARED",
         "R_OWN"},
        {"named shared file", "user.ini", "[COMMON]\r\nFOR_ALL=team.ini\r\n", "Team.INI", "SHARED", "R_SHARED"},
        {"user file with a capital", "User.ini", "[COMMON]\r\nFOR_ALL=\r\n[User]\r\nValue=OWN\r\n", "Server.ini",
         "OWN", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginFolder folder;
        folder.Write(c.userFile, c.userText);
        folder.Write(c.sharedFile, "[User]\r\nValue=SHARED\r\n[SQLRole]\r\nValue=R_SHARED\r\n");
        // Another user file in the data folder is not the one read.
        folder.WriteData("user.ini", "[User]\r\nValue=FROM_DATA\r\n");
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_EQ(login.edName->Text(), c.user);
        EXPECT_EQ(login.edSQLRole->Text(), c.role);
    }
}

// Adds a LoginFolder to each session test. It is made after the session is set up and removed
// before the session is torn down, so the login's redirections never outlive the test.
class LoginDbTest : public test::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        folder = std::make_unique<LoginFolder>();
    }
    void TearDown() override
    {
        folder.reset();
        SessionTest::TearDown();
    }
    // The login and its recent list hold the program's single-byte names.
    std::string LoginPath() { return base::FromUtf8(DatabasePath()); }
    std::unique_ptr<LoginFolder> folder;
};

TEST_F(LoginDbTest, OkConnectsAndMovesThePathToTheTop)
{
    // The test's path stands third in the recent list; after a successful OK it moves to the top
    // and the other paths keep their order.
    LoginFolder::SetRegistry("DataBases", "/db/one.fdb\r\n/db/two.fdb\r\n" + LoginPath() + "\r\n");
    LoginFolder::SetRegistry("User Name", "SYSDBA");
    TIBDatabase db;
    {
        TfmLogin login(nullptr, db);
        login.edPath->SetText(LoginPath());
        login.OkClick();
        EXPECT_EQ(login.ModalResult(), ui::mrOk);
    }
    EXPECT_TRUE(db.Connected());
    // Empty role and character set add no line for them.
    EXPECT_EQ(db.Params().IndexOfName("lc_ctype"), -1);
    EXPECT_EQ(db.Params().IndexOfName("sql_role_name"), -1);
    EXPECT_EQ(LoginFolder::Registry("DataBases"), LoginPath() + "\r\n/db/one.fdb\r\n/db/two.fdb\r\n");
    EXPECT_EQ(LoginFolder::Registry("User Name"), "SYSDBA");
    db.Close();

    // Paths differ when their letters' case does.
    std::string upper = LoginPath();
    // Turns the path into capitals; on a case-sensitive file system this names no database, so the
    // connect must throw.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    TfmLogin again(nullptr, db);
    again.edPath->SetText(upper);
    EXPECT_THROW(again.OkClick(), base::Exception);
    // A failed connect leaves the recent list as the first login left it.
    EXPECT_EQ(LoginFolder::Registry("DataBases"), LoginPath() + "\r\n/db/one.fdb\r\n/db/two.fdb\r\n");
}

TEST_F(LoginDbTest, RoleAndCharacterSetBecomeConnectionLines)
{
    LoginFolder::SetRegistry("User Name", "SYSDBA");
    TIBDatabase db;
    TfmLogin login(nullptr, db);
    login.edPath->SetText(LoginPath());
    // A non-empty character set becomes the lc_ctype line and a role the sql_role_name line.
    login.edCharSet->SetText("WIN1251");
    login.edSQLRole->SetText("OVM_ADMIN");
    login.OkClick();
    EXPECT_EQ(db.Params().ValueFromIndex(db.Params().IndexOfName("lc_ctype")), "WIN1251");
    EXPECT_EQ(db.Params().ValueFromIndex(db.Params().IndexOfName("sql_role_name")), "OVM_ADMIN");
    db.Close();
}

TEST_F(LoginDbTest, SilentLoginConnectsWithoutShowingTheDialog)
{
    LoginFolder::SetRegistry("User Name", "SYSDBA");
    // The path is preset and hidden, the user is disabled but filled from the registry, and
    // password, role and character set are hidden. Nothing is left to type, so Execute connects
    // without showing the window.
    folder->Write("user.ini", "[DataBase]\r\nValue=" + LoginPath() +
                                  "\r\nVisible=0\r\n[User]\r\nEnabled=0\r\n[Password]\r\nVisible=0\r\n"
                                  "[SQLRole]\r\nVisible=0\r\n[CharSet]\r\nVisible=0\r\n");
    TIBDatabase db;
    ui::TCustomForm::ResetModalAnswers();
    EXPECT_TRUE(TfmLogin::Execute(db));
    EXPECT_TRUE(db.Connected());
    db.Close();
}

// A shared file as an editor here saves it (UTF-8, no mark) naming a
// database in a folder with a Russian name: the login connects to it.
TEST_F(LoginDbTest, ASharedFileInUtf8NamesADatabaseInACyrillicFolder)
{
    // The database server takes a non-ASCII file name only under a UTF-8
    // locale; the Russian run of the suite always has one.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        GTEST_SKIP() << "needs a UTF-8 locale";
    // A copy of the test database in a folder with a Cyrillic name; string() gives the name in the
    // locale's encoding, which the check above makes UTF-8.
    const std::filesystem::path books = std::filesystem::path(DatabasePath()).parent_path() / "книги";
    std::filesystem::create_directories(books);
    const std::string native = (books / "учёт.fdb").string();
    std::filesystem::copy_file(DatabasePath(), native);
    LoginFolder::SetRegistry("User Name", "SYSDBA");
    // This Server.ini carries no password, so its permissions do not matter; the database row is
    // preset and hidden, so the login is silent.
    folder->Write("Server.ini", "[DataBase]\r\nValue=" + native +
                                    "\r\nVisible=0\r\n[User]\r\nEnabled=0\r\n[Password]\r\nVisible=0\r\n"
                                    "[SQLRole]\r\nVisible=0\r\n[CharSet]\r\nVisible=0\r\n");
    folder->Write("user.ini", "[COMMON]\r\n");
    TIBDatabase db;
    ui::TCustomForm::ResetModalAnswers();
    EXPECT_TRUE(TfmLogin::Execute(db));
    EXPECT_TRUE(db.Connected());
    // The recent list keeps the program's name of it.
    EXPECT_EQ(LoginFolder::Registry("DataBases"), base::FromUtf8(native) + "\r\n");
    db.Close();
}

TEST_F(LoginDbTest, CancelAndFailedConnectWriteNothing)
{
    TIBDatabase db;
    // The answer runs on the modal login and presses Cancel, so Execute returns false without
    // connecting.
    ui::TCustomForm::AnswerModal([](ui::TCustomForm& form) { static_cast<TfmLogin&>(form).btCancel->Click(); });
    EXPECT_FALSE(TfmLogin::Execute(db));
    EXPECT_FALSE(db.Connected());

    TfmLogin login(nullptr, db);
    login.edPath->SetText(LoginPath() + ".missing");
    login.edName->SetText("SYSDBA");
    // A failed connect throws from OkClick and leaves ModalResult at mrNone, so the window would
    // stay open; neither the user name nor the path reaches the registry.
    EXPECT_THROW(login.OkClick(), base::Exception);
    EXPECT_EQ(login.ModalResult(), ui::mrNone);
    EXPECT_EQ(LoginFolder::Registry("User Name"), "");
    EXPECT_EQ(LoginFolder::Registry("DataBases"), "");
}

TEST_F(LoginDbTest, PasswordIsKeptOnlyInAProtectedStore)
{
    LoginFolder::SetRegistry("User Name", "SYSDBA");
    // A clear-text password left in the registry must never be read into the field.
    LoginFolder::SetRegistry("User Password", "clear-text");
    {
        // Without a store the box is off and hidden, and no password is read.
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_FALSE(login.cbSavePass->Visible());
        EXPECT_FALSE(login.cbSavePass->Checked());
        EXPECT_EQ(login.edPassword->Text(), "");
        login.edPath->SetText(LoginPath());
        login.edPassword->SetText("typed");
        login.OkClick();
        db.Close();
        os::TRegistry reg;
        reg.OpenKey(TfmLogin::RegistryKey, false);
        // After a successful OK with no store, the "User Password" value, including the clear text
        // written above, is gone from the registry.
        EXPECT_FALSE(reg.ValueExists("User Password"));
    }
    std::string kept = "from-keyring";
    // From here the store writes through to kept, so each login's effect on the saved password can
    // be read from that string.
    SetPasswordStore(std::make_unique<MemoryStore>(&kept));
    {
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        EXPECT_TRUE(login.cbSavePass->Visible());
        // The store holds a password, so the box starts checked and the field is filled from it;
        // OK with the box checked writes the typed password back.
        EXPECT_TRUE(login.cbSavePass->Checked());
        EXPECT_EQ(login.edPassword->Text(), "from-keyring");
        login.edPath->SetText(LoginPath());
        login.edPassword->SetText("changed");
        login.OkClick();
        db.Close();
        EXPECT_EQ(kept, "changed");
    }
    {
        TIBDatabase db;
        TfmLogin login(nullptr, db);
        // With the box unchecked, OK removes the stored password, which MemoryStore shows as an
        // empty string.
        login.cbSavePass->SetChecked(false);
        login.edPath->SetText(LoginPath());
        login.OkClick();
        db.Close();
        EXPECT_EQ(kept, "");
    }
    // The registry still holds no password after the store was used.
    EXPECT_EQ(LoginFolder::Registry("User Password"), "");
}
