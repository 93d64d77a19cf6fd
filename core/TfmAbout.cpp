/*
 * Builds and fills the About dialog. The constructor lays out three groups of read-only edit
 * fields in code. ReadAboutInfo gathers the installation record and the database file of a
 * connected session into a TAboutInfo. Fill copies that record into the fields before Execute
 * shows the box modally, so a caller reads first and then passes the result to Execute.
 */
#include "core/TfmAbout.h"

#include "core/KsHelpers.h"
#include "core/Tdm.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/IBXSQLVar.h"
#include "platform/os/Paths.h"
#include "platform/os/Shell.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"

#include <memory>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

ORV_IMPLEMENT_CLASS(TfmAbout, TForm)

void TfmAbout::DeclareProperties(TPropertyTable<TfmAbout>&) {}

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner)
{
    SetName("fmAbout");
    SetCaption("About");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 400);

    lbProduct = new TLabel(this);
    lbProduct->SetParent(this);
    lbProduct->SetCaption("Orvenda");
    lbProduct->SetLeft(12);
    lbProduct->SetTop(10);
    lbVersion = new TLabel(this);
    lbVersion->SetParent(this);
    lbVersion->SetAutoSize(false);
    lbVersion->SetAlignment(taRightJustify);
    lbVersion->SetBounds(180, 10, 168, 16);

    // y is the top of the next group, and group moves it down by the group's height plus 6. From
    // 34, Support (3 rows, height 100) ends at 140, Database (2 rows, 74) at 220 and Application
    // (3 rows) at 326, so the Close button sits at 330 and the form is 366 high.
    int y = 34;
    auto group = [&](const char* caption, int rows) {
        auto* g = new TGroupBox(this);
        g->SetParent(this);
        g->SetCaption(caption);
        g->SetBounds(8, y, 344, 22 + rows * 26);
        y += g->Height() + 6;
        return g;
    };
    // Rows are 26 apart inside their group, and each label sits 4 below its edit's top so the two
    // line up.
    auto row = [&](TGroupBox* g, int index, const char* caption) {
        auto* l = new TLabel(this);
        l->SetParent(g);
        l->SetCaption(caption);
        l->SetLeft(10);
        l->SetTop(22 + index * 26);
        auto* e = new TEdit(this);
        e->SetParent(g);
        e->SetReadOnly(true);
        e->SetBounds(90, 18 + index * 26, 244, 22);
        return e;
    };
    TGroupBox* support = group(" Support ", 3);
    edContact = row(support, 0, "Contact");
    edPhone = row(support, 1, "Phone");
    edEmail = row(support, 2, "Email");
    TGroupBox* database = group(" Database ", 2);
    edFile = row(database, 0, "File");
    edDBVersion = row(database, 1, "Version");
    TGroupBox* application = group(" Application ", 3);
    edDeveloper = row(application, 0, "Developer");
    edDevEmail = row(application, 1, "Email");
    edWeb = row(application, 2, "web");

    // Double-clicking a filled address field opens a mailto link; an empty field does nothing.
    auto mailTo = [](TEdit* e) {
        return [e](TObject*) {
            if (!e->Text().empty())
                platform::os::ShellOpen("mailto:" + e->Text());
        };
    };
    edEmail->OnDblClick.Set(mailTo(edEmail));
    edDevEmail->OnDblClick.Set(mailTo(edDevEmail));
    // The web field's text is passed to the shell as it stands.
    edWeb->OnDblClick.Set([this](TObject*) {
        if (!edWeb->Text().empty())
            platform::os::ShellOpen(edWeb->Text());
    });

    btClose = new TButton(this);
    btClose->SetParent(this);
    btClose->SetCaption("Close");
    btClose->SetCancel(true);
    btClose->SetModalResult(mrCancel);
    btClose->SetBounds(277, y + 4, 75, 25);
    SetHeight(y + 40);
}

TAboutInfo ReadAboutInfo(Tdm& dm)
{
    TAboutInfo info;
    platform::db::TIBSQL& q = *dm.qeRead;
    // The query runs on the shared read transaction, which is started here if no snapshot is open.
    if (!dm.trRead->InTransaction())
        dm.trRead->StartTransaction();
    q.SetSQL("select * from KSN$DATABASE");
    q.ExecQuery();
    // Only the first row is read; with no row the support fields and the version stay empty. The
    // shared statement is closed on both the normal and the failing path.
    try {
        if (!q.Eof()) {
            info.contact = q.FieldByName("INSTALLER").AsString();
            info.phone = q.FieldByName("INSTPHONE").AsString();
            info.email = q.FieldByName("INSTEMAIL").AsString();
            info.databaseVersion = q.FieldByName("VERSION").AsString();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    // The file name comes from the connection, not from the table.
    info.databaseFile = platform::os::FromNativePath(dm.DB->DatabaseName());
    return info;
}

void TfmAbout::Fill(const TAboutInfo& info)
{
    lbVersion->SetCaption("Version " + ProductVersion());
    edContact->SetText(info.contact);
    edPhone->SetText(info.phone);
    edEmail->SetText(info.email);
    edFile->SetText(info.databaseFile);
    edDBVersion->SetText(info.databaseVersion);
    edDeveloper->SetText(info.developer);
    edDevEmail->SetText(info.developerEmail);
    edWeb->SetText(info.web);
}

void TfmAbout::Execute(const TAboutInfo& info)
{
    // The box has no owner, so the unique_ptr frees it when ShowModal returns.
    auto box = std::make_unique<TfmAbout>(nullptr);
    box->Fill(info);
    box->ShowModal();
}

} // namespace orv::core
