/*
 * Gives each test a temporary folder holding the repository's data folder, its own registry file
 * and a copy of a database that the installer builds once per process. The folder is also made the
 * current directory. SetUp and TearDown set up and undo this shared state in mirrored order. The
 * SQL helpers open a fresh connection per call. The UI helpers drive a started program, and
 * OpenNewClass starts it first when needed.
 */
#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "core/TfmLogin.h"
#include "core/TfmMain.h"

#include "installer/TInstallFlow.h"
#include "objects/explorer/TfmExplorer.h"
#include "platform/base/Stream.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"

#include <cstdlib>

namespace orv::app::test {

using namespace orv::platform;
namespace fs = std::filesystem;

// An ORV_SOURCE_DIR setting wins; otherwise __FILE__ is cut before its last "app/tests/", so
// "/src/app/tests/OvmTestSupport.cpp" with "data" gives "/src/data".
std::string SourceFile(const std::string& relative)
{
    if (const char* dir = std::getenv("ORV_SOURCE_DIR"))
        return std::string(dir) + "/" + relative;
    const std::string self = __FILE__;
    return self.substr(0, self.rfind("app/tests/")) + relative;
}

namespace {

void CopyDataFolder(const std::string& to)
{
    // Merges into an existing folder, replacing files of the same name.
    fs::copy(SourceFile("data"), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

} // namespace

const std::string& InstalledTemplate()
{
    // Kept for the whole run, removed at exit.
    static std::unique_ptr<db::test::TTempFolder> folder;
    static std::string path;
    // Built only on the first call; every later call returns the same path, whose folder lives
    // until the statics are destroyed at exit.
    if (!folder) {
        folder = std::make_unique<db::test::TTempFolder>();
        CopyDataFolder(folder->Path());
        // The installer's registry writes go to the template folder and are detached again before
        // any test sets its own registry.
        os::SetRegistryFileName(folder->File("registry"));
        // The installer takes the program's single-byte names.
        installer::TInstallFlow flow(folder->ProgramPath());
        flow.ReadSettings("ENU");
        flow.CreateDatabase();
        flow.Install();
        // The installer's connection is closed before the file is handed out for copying.
        flow.Database().Close();
        os::SetRegistryFileName("");
        path = folder->File("orvenda.fdb");
        db::test::DisableForcedWrites(path);
    }
    return path;
}

void OvmTest::SetUp()
{
    // Called before the test's registry is set, because building the template resets the registry
    // file name to empty.
    const std::string& source = InstalledTemplate();
    m_folder = std::make_unique<db::test::TTempFolder>();
    CopyDataFolder(Folder());
    m_path = m_folder->File("orvenda.fdb");
    fs::copy_file(source, m_path);
    os::SetRegistryFileName(m_folder->File("registry"));
    // Restored in TearDown before the folder is removed, so the folder is no longer the current
    // directory when it is deleted.
    m_previous = fs::current_path();
    fs::current_path(Folder());
    core::TfmLogin::Warning() = [](const std::string&) {};
    ui::TDialogService::Reset();
    ui::TCustomForm::ResetModalAnswers();
}

void OvmTest::TearDown()
{
    // m_started is set before StartOvm is asserted, so a failed start is still stopped.
    if (m_started)
        StopOvm();
    ui::TCustomForm::ResetModalAnswers();
    ui::TDialogService::Reset();
    fs::current_path(m_previous);
    os::SetRegistryFileName("");
    m_folder.reset();
}

void OvmTest::WriteFile(const std::string& relative, const std::string& text)
{
    const std::string path = m_folder->File(relative);
    os::ForceDirectories(os::ExtractFilePath(path));
    base::WriteStringToFile(path, text);
}

void OvmTest::Exec(const std::string& sql)
{
    DatabaseExec(m_path, sql);
}

void DatabaseExec(const std::string& path, const std::string& sql)
{
    DatabaseExec(path, std::vector<std::string>{sql});
}

void DatabaseExec(const std::string& path, const std::vector<std::string>& statements)
{
    db::TIBDatabase database;
    database.SetDatabaseName(path);
    database.SetUserName("SYSDBA");
    database.Open();
    db::TIBTransaction tr(&database);
    db::TIBSQL q(&database, &tr);
    q.SetParamCheck(false);
    for (const std::string& sql : statements) {
        q.SetSQL(sql);
        // Each statement commits on its own, so earlier statements stay committed if a later one
        // throws.
        tr.StartTransaction();
        q.ExecQuery();
        tr.Commit();
    }
}

std::string OvmTest::Value(const std::string& sql)
{
    return DatabaseValue(m_path, sql);
}

std::string DatabaseValue(const std::string& path, const std::string& sql)
{
    db::TIBDatabase database;
    database.SetDatabaseName(path);
    database.SetUserName("SYSDBA");
    database.Open();
    db::TIBTransaction tr(&database);
    db::TIBSQL q(&database, &tr);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    // No row and NULL both give an empty string; Int then throws from std::stoi.
    std::string value = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    q.Close();
    tr.Commit();
    return value;
}

int OvmTest::AddObject(int parent, bool folder, const std::string& title)
{
    // The id comes from the generator in its own transaction before the row is inserted; the title
    // is set by the procedure after the insert.
    const std::string id = Value("select gen_id(gen_obj, 1) from RDB$DATABASE");
    Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + id + ", " + (folder ? "1" : "0") + ", 0, " +
         std::to_string(parent) + ")");
    // The title is placed inside quotes as written.
    Exec("execute procedure KSN$UPDATE_TRANSLATE " + id + ", 0, '" + title + "'");
    return std::stoi(id);
}

int OvmTest::AddLedger()
{
    // The currency is itself a top-level object (parent 0) with the same id in KSN$CURRENCY.
    const std::string currency = std::to_string(AddObject(0, false, "Currency"));
    Exec("insert into KSN$CURRENCY (ID, GID) values (" + currency + ", 0)");
    const int ledger = AddObject(0, false, "Main ledger");
    Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(ledger) + ", 0, " + currency +
         ")");
    return ledger;
}

ui::TTreeNode* OvmTest::Node(objects::TfmExplorer* explorer, int id)
{
    // Linear scan of every node; the first node with the id wins.
    for (ui::TTreeNode* n : explorer->tvMain->Items().AllNodes())
        if (objects::TfmExplorer::NodeID(n) == id)
            return n;
    return nullptr;
}

objects::TfmExplorer* OvmTest::FindExplorer(bool editing)
{
    // Returns the first registered form that is a visible explorer in the requested mode.
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* e = dynamic_cast<objects::TfmExplorer*>(f); e && e->Visible() && e->EditMode() == editing)
            return e;
    return nullptr;
}

objects::TfmExplorer* OvmTest::OpenExplorer()
{
    core::fmMain->ExplorerClick();
    return FindExplorer(false);
}

void OvmTest::Select(objects::TfmExplorer* explorer, ui::TTreeNode* node)
{
    explorer->tvMain->SetSelected(node);
    // Firing the timer at once runs the reaction the selection would otherwise wait for.
    explorer->timer->Expire();
}

void OvmTest::StartAndShow()
{
    // Registered before the start because the login form is shown modally during StartOvm.
    ui::TCustomForm::AnswerModal([this](ui::TCustomForm& form) {
        auto& login = static_cast<core::TfmLogin&>(form);
        login.edPath->SetText(os::FromNativePath(m_path)); // the field holds the program's text
        login.edName->SetText("SYSDBA");
        login.btOK->Click();
    });
    TOvmOptions options;
    options.DataFolder = os::CurrentFolder();
    options.WithoutDataManager = WithoutDataManager;
    m_started = true;
    ASSERT_TRUE(StartOvm(options));
    // As from the message loop: an error of the first show goes to the
    // application's handler.
    ui::Guarded([] { core::fmMain->Show(); });
    ui::Application().ProcessMessages();
}

repository::designer::TMyObjText* OvmTest::OpenNewClass(const std::string& name, const std::string& parent)
{
    using namespace repository::designer;
    // A test that has already called StartAndShow keeps its running program.
    if (!m_started)
        StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    fmOvProjExpl()->RepositoryPtr()->CreateClass(name, parent);
    fmOvProjExpl()->OpenClass(name, false);
    return fmOvEditor()->Current();
}

} // namespace orv::app::test
