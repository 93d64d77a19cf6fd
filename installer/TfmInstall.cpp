/*
 * The installer window: it builds its controls in code, shows the settings that TInstallFlow read,
 * writes the user's edits back into them before each action, and drives Create, Connect and
 * Install through the flow. The constructor runs CreateControls, then ReadSettings and
 * ShowSettings. Each button first runs RequiredFields (which calls CollectSettings) and then the
 * matching flow method. The flow's settings are the one shared state: the window fills its fields
 * from them and reads ticks back after each click. TBusy and m_busy guard a run, because
 * ShowProgress pumps messages while the run is going.
 */
#include "installer/TfmInstall.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::ui;
using orv::platform::component::TComponent;
using orv::platform::component::TObject;

namespace {

// Creates a control of type T with the given owner, puts it into parent and sets its bounds; every
// control of the window is built this way.
template <class T> T* Make(TComponent* owner, TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Labels are 120 by 16; focus ties the label to the control it names, and nullptr leaves it
// unattached, as for the Translation list.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, int left, int top, const std::string& caption,
    TWinControl* focus)
{
    auto* label = Make<TLabel>(owner, parent, left, top, 120, 16);
    label->SetCaption(caption);
    label->SetFocusControl(focus);
    return label;
}

// Pages appear in the order they are made, and their captions matter: PageHelpContext finds a
// page's help by its caption.
TTabSheet* MakePage(TComponent* owner, TPageControl* pages, const std::string& caption)
{
    auto* page = new TTabSheet(owner);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

// Finds the position of text among the box's items; dialect 3 finds "3" at index 1 of the dialect
// box.
int IndexIn(const TComboBox* box, const std::string& text)
{
    return box->Items()->List().IndexOf(text, true);
}

} // namespace

// While Create or Install runs, every button of the window is off and the
// window refuses to close; afterwards Close is on again. The fields and
// pages it reads are off too: progress lets the user's clicks through, and a
// tick or a path changed then would change what the run installs.
struct TfmInstall::TBusy
{
    // Before keeps the Create and Connect states so the destructor can give them back; Install is
    // switched off and never restored here.
    explicit TBusy(TfmInstall& form) : Form(form), Before{form.btCreate->Enabled(), form.btConnect->Enabled()}
    {
        Form.m_busy = true;
        for (TButton* b : {Form.btCreate, Form.btConnect, Form.btInstall, Form.btClose})
            b->SetEnabled(false);
        for (TControl* c : std::initializer_list<TControl*>{Form.cbDatabase, Form.edUser, Form.edPassword, Form.tsDB,
                                                            Form.tsDialect, Form.tsPackages, Form.tsSecurity,
                                                            Form.tsLanguage, Form.tsLocation}) {
            // Each field's own state is kept, not assumed on: ShowSettings may have locked the
            // path, user or password, and restoring them to on would unlock them.
            Fields.emplace_back(c, c->Enabled());
            c->SetEnabled(false);
        }
    }
    ~TBusy()
    {
        Form.m_busy = false;
        for (const auto& [control, enabled] : Fields)
            control->SetEnabled(enabled);
        // After a Create or Connect that succeeded, the flow is connected and both buttons stay
        // off; after a failure they return to how they were.
        Form.btCreate->SetEnabled(Before[0] && !Form.m_flow->Connected());
        Form.btConnect->SetEnabled(Before[1] && !Form.m_flow->Connected());
        Form.btClose->SetEnabled(true);
        // The bar is hidden even if the last progress did not reach 100, as when the run threw.
        Form.pbProgress->SetVisible(false);
    }
    TfmInstall& Form;
    bool Before[2];
    std::vector<std::pair<TControl*, bool>> Fields;
};

TfmInstall::TfmInstall(TComponent* owner, const std::string& folder, const std::string& localeAbbreviation)
    : TForm(owner), m_flow(std::make_unique<TInstallFlow>(folder))
{
    CreateControls();
    SetCaption("Orvenda Installer v " + m_flow->ProductVersion());
    pcMain->SetActivePage(tsDB);

    // Settings are read only after the controls exist, because ShowSettings fills those controls
    // next.
    m_flow->ReadSettings(localeAbbreviation);
    // The flow gives no help file when there are no languages; otherwise the help file is the
    // folder plus the relative name.
    if (!m_flow->HelpFile().empty())
        Application().SetHelpFile(m_flow->Folder() + m_flow->HelpFile());
    ShowSettings();
    // Notices are shown after the window holds the settings, for example a title that was cut to
    // DatabaseTitleLength.
    for (const std::string& notice : m_flow->Notices())
        TDialogService::MessageDlg(notice, mtWarning, Btn(mbOK));

    const TInstallSettings& s = m_flow->Settings();
    pcMain->SetActivePage(tsDB);
    // Focus goes to the first thing still needed: an empty user name, then an empty password, then
    // the path if it may be edited, and otherwise Create.
    if (s.UserName.empty())
        SetActiveControl(edUser);
    else if (s.Password.empty())
        SetActiveControl(edPassword);
    else if (s.PathEnabled)
        SetActiveControl(cbDatabase);
    else
        SetActiveControl(btCreate);
}

TfmInstall::~TfmInstall()
{
    // The flow goes before the controls; no late change may reach it.
    m_flow->OnProgress = nullptr;
    cbDialect->OnChange.Clear();
    cbConnect->OnChange.Clear();
    clPackages->OnClickCheck = nullptr;
    clTranslation->OnClickCheck = nullptr;
}

// The Location page has no entry, so it and a null page give 0, which shows the help contents
// instead of one topic.
int TfmInstall::PageHelpContext(const TTabSheet* page)
{
    static const std::pair<const char*, int> contexts[] = {
        {"DB", 104}, {"Dialect", 105}, {"Packages", 107}, {"Security", 109}, {"Language", 106}, {"SQL Out", 108}};
    for (const auto& [caption, context] : contexts)
        if (page && page->Caption() == caption)
            return context;
    return 0;
}

void TfmInstall::ShowPageHelp()
{
    const std::string file = Application().HelpFile();
    // An empty help file means ReadSettings set none, which happens only when the languages are
    // missing.
    if (file.empty() || !platform::os::PathExists(file)) {
        TDialogService::MessageDlg(file.empty() ? std::string("There is no help: DataBase/Languages.ini is missing.")
                                                : "The help file \"" + file + "\" is missing.",
                                   mtInformation, Btn(mbOK));
        return;
    }
    const int context = PageHelpContext(pcMain->ActivePage());
    if (context == 0) {
        Application().HelpContents();
        return;
    }
    // The help pages are HTML with an anchor per help context.
    ShowHelpWindow(file, std::to_string(context));
}

void TfmInstall::CreateControls()
{
    SetBounds(100, 100, 520, 400);
    // Key preview lets F1 reach the form's handler whichever control has focus.
    SetKeyPreview(true);
    OnKeyDown.Set([this](TObject*, int& key, TShiftState) {
        if (key == VK_F1)
            ShowPageHelp();
    });

    // The window is 400 high: the top panel takes 92 and the progress row 32, so the page control
    // fills the 276 between them.
    pnTop = Make<TPanel>(this, this, 0, 0, 520, 92);
    pnTop->SetAlign(alTop);
    pnTop->SetCaption("");
    cbDatabase = Make<TComboBox>(this, pnTop, 100, 8, 300, 22);
    laDatabase = MakeLabel(this, pnTop, 8, 11, "Database", cbDatabase);
    edUser = Make<TEdit>(this, pnTop, 100, 36, 140, 22);
    laUser = MakeLabel(this, pnTop, 8, 39, "User name", edUser);
    edPassword = Make<TEdit>(this, pnTop, 100, 64, 140, 22);
    edPassword->SetPasswordChar('*');
    laPassword = MakeLabel(this, pnTop, 8, 67, "Password", edPassword);
    btCreate = Make<TButton>(this, pnTop, 420, 8, 88, 24);
    btCreate->SetCaption("Create");
    // Enter means Create until RunInstallation makes Close the default.
    btCreate->SetDefault(true);
    btConnect = Make<TButton>(this, pnTop, 420, 36, 88, 24);
    btConnect->SetCaption("Connect");
    btInstall = Make<TButton>(this, pnTop, 420, 64, 88, 24);
    btInstall->SetCaption("Install");
    // Install stays off until Connect finds an empty database.
    btInstall->SetEnabled(false);
    btCreate->OnClick.Set([this](TObject*) { CreateClick(); });
    btConnect->OnClick.Set([this](TObject*) { ConnectClick(); });
    btInstall->OnClick.Set([this](TObject*) { InstallClick(); });

    pnProgress = Make<TPanel>(this, this, 0, 368, 520, 32);
    pnProgress->SetAlign(alBottom);
    pnProgress->SetCaption("");
    pnProgress->SetBevelOuter(bvNone);
    laProgress = Make<TLabel>(this, pnProgress, 8, 8, 404, 16);
    laProgress->SetAutoSize(false);
    laProgress->SetCaption("");
    // The label stretches with the row; ShowProgress sets its width so that it ends before the bar
    // or before Close.
    laProgress->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
    pbProgress = Make<TProgressBar>(this, pnProgress, 244, 6, 168, 20);
    pbProgress->SetVisible(false);
    pbProgress->SetAnchors(Anchor(akTop) | Anchor(akRight));
    btClose = Make<TButton>(this, pnProgress, 420, 4, 88, 24);
    btClose->SetAnchors(Anchor(akTop) | Anchor(akRight));
    btClose->SetCaption("Close");
    btClose->OnClick.Set([this](TObject*) { Close(); });
    // A run on the window's own thread shows its progress between
    // statements; closing then would pull the connection from under it.
    OnCloseQuery.Set([this](TObject*, bool& canClose) { canClose = !m_busy; });
    // The destructor clears this handler, so no progress reaches a window being destroyed.
    m_flow->OnProgress = [this](const std::string& step, int percent) { ShowProgress(step, percent); };

    pcMain = Make<TPageControl>(this, this, 0, 92, 520, 276);
    pcMain->SetAlign(alClient);
    tsDB = MakePage(this, pcMain, "DB");
    tsDialect = MakePage(this, pcMain, "Dialect");
    tsPackages = MakePage(this, pcMain, "Packages");
    tsSecurity = MakePage(this, pcMain, "Security");
    tsLanguage = MakePage(this, pcMain, "Language");
    tsLocation = MakePage(this, pcMain, "Location");
    tsSQLOut = MakePage(this, pcMain, "SQL Out");

    edTitle = Make<TEdit>(this, tsDB, 120, 8, 300, 22);
    // The title's length matches DatabaseTitleLength, the same limit ReadSettings cuts the file's
    // title to.
    edTitle->SetMaxLength(DatabaseTitleLength);
    MakeLabel(this, tsDB, 8, 11, "DB Title", edTitle);
    gbInstaller = Make<TGroupBox>(this, tsDB, 8, 40, 420, 110);
    gbInstaller->SetCaption(" Installer ");
    edContact = Make<TEdit>(this, gbInstaller, 112, 20, 290, 22);
    edContact->SetMaxLength(40);
    MakeLabel(this, gbInstaller, 8, 23, "Contact", edContact);
    edPhone = Make<TEdit>(this, gbInstaller, 112, 48, 160, 22);
    edPhone->SetMaxLength(20);
    MakeLabel(this, gbInstaller, 8, 51, "Phone", edPhone);
    edEMail = Make<TEdit>(this, gbInstaller, 112, 76, 290, 22);
    edEMail->SetMaxLength(60);
    MakeLabel(this, gbInstaller, 8, 79, "EMail", edEMail);

    cbDialect = Make<TComboBox>(this, tsDialect, 140, 8, 80, 22);
    cbDialect->SetStyle(csDropDownList);
    // Index 0 is dialect 1 and index 1 is dialect 3; IndexIn relies on these texts.
    cbDialect->Items()->SetText("1\n3");
    MakeLabel(this, tsDialect, 8, 11, "Server dialect", cbDialect);
    cbAmount = Make<TComboBox>(this, tsDialect, 140, 36, 200, 22);
    cbAmount->Items()->SetText("double precision\nnumeric(18,2)");
    MakeLabel(this, tsDialect, 8, 39, "Amount fields", cbAmount);
    cbQuantity = Make<TComboBox>(this, tsDialect, 140, 64, 200, 22);
    cbQuantity->Items()->SetText("double precision\nnumeric(18,3)");
    MakeLabel(this, tsDialect, 8, 67, "Quantity fields", cbQuantity);
    cbDialect->OnChange.Set([this](TObject*) {
        // Any text other than "3" counts as dialect 1. The flow sets the types and their lock, and
        // ApplyDialect shows them.
        m_flow->SetDialect(cbDialect->Text() == "3" ? 3 : 1);
        ApplyDialect();
    });

    // The list is filled in the order of Settings().Packages, so a list index is a package index.
    clPackages = std::make_unique<TCheckList>(this, tsPackages);
    clPackages->Box()->SetAlign(alClient);
    clPackages->OnClickCheck = [this](int index) {
        // Ticking may tick the packages it requires inside the flow, so every tick is read back,
        // not just this one.
        m_flow->SetPackageChecked(index, clPackages->Checked(index));
        ShowPackageTicks();
    };

    edAppRoles = Make<TEdit>(this, tsSecurity, 160, 8, 300, 22);
    MakeLabel(this, tsSecurity, 8, 11, "Application roles", edAppRoles);
    edAdminRoles = Make<TEdit>(this, tsSecurity, 160, 36, 300, 22);
    MakeLabel(this, tsSecurity, 8, 39, "Administration roles", edAdminRoles);

    clTranslation = std::make_unique<TCheckList>(this, tsLanguage);
    clTranslation->Box()->SetBounds(8, 24, 200, 180);
    MakeLabel(this, tsLanguage, 8, 6, "Translation", nullptr);
    clTranslation->OnClickCheck = [this](int index) {
        m_flow->SetLanguageTranslate(index, clTranslation->Checked(index));
    };
    cbConnect = Make<TComboBox>(this, tsLanguage, 320, 24, 140, 22);
    cbConnect->SetStyle(csDropDownList);
    MakeLabel(this, tsLanguage, 220, 27, "Connect", cbConnect);
    edCollation = Make<TEdit>(this, tsLanguage, 320, 52, 140, 22);
    MakeLabel(this, tsLanguage, 220, 55, "Collation", edCollation);
    edCharSet = Make<TEdit>(this, tsLanguage, 320, 80, 140, 22);
    MakeLabel(this, tsLanguage, 220, 83, "Character Set", edCharSet);
    cbConnect->OnChange.Set([this](TObject*) {
        // The combo holds the languages in the order of Settings().Languages, so its index is the
        // language index the flow expects.
        m_flow->SetConnectLanguage(cbConnect->ItemIndex());
        edCharSet->SetText(m_flow->Settings().CharacterSet);
        edCollation->SetText(m_flow->Settings().Collation);
    });

    rgSource = Make<TRadioGroup>(this, tsLocation, 8, 8, 240, 80);
    rgSource->SetCaption(" Source ");
    // Index 0 means the scripts are taken from files; CollectSettings reads it only when script
    // files are present.
    rgSource->Items()->SetText("From Files\nInternal resource");

    meLog = Make<TMemo>(this, tsSQLOut, 0, 0, 500, 260);
    meLog->SetAlign(alClient);
    meLog->SetReadOnly(true);
    meLog->SetScrollBars(ssBoth);
    meLog->SetWordWrap(false);
}

// Runs once: the package, translation and connect lists are appended to, not cleared.
void TfmInstall::ShowSettings()
{
    const TInstallSettings& s = m_flow->Settings();
    cbDatabase->Items()->SetList(s.RecentDatabases);
    cbDatabase->SetText(s.DatabasePath);
    cbDatabase->SetEnabled(s.PathEnabled);
    laDatabase->SetEnabled(s.PathEnabled);
    edUser->SetText(s.UserName);
    edUser->SetEnabled(s.UserEnabled);
    laUser->SetEnabled(s.UserEnabled);
    edPassword->SetText(s.Password);
    edPassword->SetEnabled(s.PasswordEnabled);
    laPassword->SetEnabled(s.PasswordEnabled);

    edTitle->SetText(s.Title);
    // Selects the dialect by its text, then lets ApplyDialect show the types and locks that go
    // with it.
    cbDialect->SetItemIndex(IndexIn(cbDialect, std::to_string(s.Dialect)));
    ApplyDialect();
    edAppRoles->SetText(s.ApplicationRoles);
    edAdminRoles->SetText(s.AdministrationRoles);

    for (const TPackageItem& package : s.Packages)
        clPackages->Add(package.Caption, package.Checked);
    for (const TLanguageItem& language : s.Languages) {
        clTranslation->Add(language.Code, language.Translate);
        cbConnect->Items()->Add(language.Code);
    }
    cbConnect->SetItemIndex(s.ConnectLanguage);
    edCharSet->SetText(s.CharacterSet);
    edCollation->SetText(s.Collation);

    rgSource->SetItemIndex(s.FromFiles ? 0 : 1);
    // The Location page shows only when script files are present, because without them there is no
    // choice of source.
    tsLocation->SetTabVisible(s.ScriptFilesPresent);
}

// The type fields are taken from the flow, not kept from the combos, so a type the user typed is
// replaced when the dialect changes.
void TfmInstall::ApplyDialect()
{
    const TInstallSettings& s = m_flow->Settings();
    cbAmount->SetText(s.AmountType);
    cbQuantity->SetText(s.QuantityType);
    cbAmount->SetEnabled(s.TypesEnabled);
    cbQuantity->SetEnabled(s.TypesEnabled);
    cbDialect->SetEnabled(s.DialectEnabled);
}

// Relies on the list and Packages having the same count and order, as ShowSettings made them.
void TfmInstall::ShowPackageTicks()
{
    const auto& packages = m_flow->Settings().Packages;
    for (int i = 0; i < clPackages->Count(); ++i)
        clPackages->SetChecked(i, packages[static_cast<size_t>(i)].Checked);
}

// Writes every window field into the settings, so the flow acts on what is shown. Package,
// translation and connect-language choices are not read here: their handlers already wrote them.
// FromFiles is false when no script files are present, even with the radio at index 0.
void TfmInstall::CollectSettings()
{
    TInstallSettings& s = m_flow->Settings();
    s.DatabasePath = Trim(cbDatabase->Text());
    s.UserName = edUser->Text();
    s.Password = edPassword->Text();
    s.Title = edTitle->Text();
    s.Contact = edContact->Text();
    s.Phone = edPhone->Text();
    s.EMail = edEMail->Text();
    s.Dialect = cbDialect->Text() == "3" ? 3 : 1;
    s.AmountType = cbAmount->Text();
    s.QuantityType = cbQuantity->Text();
    s.ApplicationRoles = edAppRoles->Text();
    s.AdministrationRoles = edAdminRoles->Text();
    s.Collation = edCollation->Text();
    s.CharacterSet = edCharSet->Text();
    s.FromFiles = s.ScriptFilesPresent && rgSource->ItemIndex() == 0;
}

// Collects first so MissingField judges the current text, then shows the page and field of the
// first gap, with roles checked before the title.
bool TfmInstall::RequiredFields()
{
    CollectSettings();
    switch (m_flow->MissingField()) {
    case TMissingField::ApplicationRoles:
        pcMain->SetActivePage(tsSecurity);
        SetActiveControl(edAppRoles);
        return false;
    case TMissingField::Title:
        pcMain->SetActivePage(tsDB);
        SetActiveControl(edTitle);
        return false;
    case TMissingField::None:
        break;
    }
    return true;
}

// After Create or Connect succeeds, the flow may have changed the recent list and the path; both
// buttons go off, so a run works on one database.
void TfmInstall::RecentListChanged()
{
    const TInstallSettings& s = m_flow->Settings();
    cbDatabase->Items()->SetList(s.RecentDatabases);
    cbDatabase->SetText(s.DatabasePath);
    btConnect->SetEnabled(false);
    btCreate->SetEnabled(false);
}

void TfmInstall::ShowProgress(const std::string& step, int percent)
{
    // A finished run's line (which may say what was left out) has the
    // whole row up to Close; a running step shares it with the bar.
    const bool running = percent < 100;
    pbProgress->SetVisible(running);
    pbProgress->SetPosition(percent);
    laProgress->SetWidth((running ? pbProgress->Left() : btClose->Left()) - 8 - laProgress->Left());
    laProgress->SetCaption(step);
    // Pumping messages repaints the window between statements; this is why TBusy locks the fields
    // and the window refuses to close.
    Application().ProcessMessages();
}

void TfmInstall::CreateClick()
{
    // A click that arrives while a run pumps messages is dropped, as are fields that fail the
    // required check.
    if (m_busy || !RequiredFields())
        return;
    // Faults found before the server is asked show the page of their field.
    switch (m_flow->CreateFault()) {
    case TCreateFault::CharacterSet:
        pcMain->SetActivePage(tsLanguage);
        SetActiveControl(cbConnect);
        // The click ends by throwing, after focus has moved to the field at fault.
        throw Exception(m_flow->CreateFaultText(TCreateFault::CharacterSet));
    case TCreateFault::ExistingFile:
        pcMain->SetActivePage(tsDB);
        SetActiveControl(cbDatabase);
        throw Exception(m_flow->CreateFaultText(TCreateFault::ExistingFile));
    case TCreateFault::None:
        break;
    }
    {
        // The busy scope closes before RecentListChanged, so the restored buttons are then
        // switched off; RunInstallation takes its own TBusy.
        TBusy busy(*this);
        try {
            m_flow->CreateDatabase();
        } catch (...) {
            pcMain->SetActivePage(tsDialect);
            // TBusy restores the controls as the exception leaves the block, and the Dialect page
            // stays in view.
            throw;
        }
    }
    RecentListChanged();
    // Installation follows at once; per the flow, it removes a database it created when it fails.
    RunInstallation();
}

void TfmInstall::ConnectClick()
{
    if (!RequiredFields())
        return;
    // Connect throws when it fails, so the lines after it run only when connected; the dialect the
    // flow then holds is shown again.
    const bool empty = m_flow->Connect();
    cbDialect->SetItemIndex(IndexIn(cbDialect, std::to_string(m_flow->Settings().Dialect)));
    ApplyDialect();
    // Install is offered only for an empty database, where the schema can go in.
    btInstall->SetEnabled(empty);
    RecentListChanged();
    if (!empty)
        TDialogService::MessageDlg("The database " + m_flow->Settings().DatabasePath +
                                       " is already installed: there is nothing to install into it.",
                                   mtInformation, Btn(mbOK));
}

void TfmInstall::InstallClick()
{
    if (m_busy || !RequiredFields())
        return;
    // Installing needs the database to itself; any other attachment stops the run before anything
    // is written.
    if (!m_flow->HasMonopolAccess()) {
        TDialogService::MessageDlg("Need monopol access", mtError, Btn(mbOK));
        return;
    }
    RunInstallation();
}

void TfmInstall::RunInstallation()
{
    // Install goes off first, and TBusy does not restore it, so a window installs at most once.
    btInstall->SetEnabled(false);
    meLog->Lines()->Clear();
    const TCursor cursor = Screen().Cursor();
    Screen().SetCursor(crSQLWait);
    auto showLog = [&] {
        Screen().SetCursor(cursor);
        pcMain->SetActivePage(tsSQLOut);
        meLog->SetText(m_flow->Log());
        // A database removed after a failure has left the recent list.
        const std::string path = cbDatabase->Text();
        cbDatabase->Items()->SetList(m_flow->Settings().RecentDatabases);
        cbDatabase->SetText(path);
    };
    {
        TBusy busy(*this);
        try {
            m_flow->Install();
        } catch (...) {
            // On failure the log is shown before rethrowing, so the user sees the failing
            // statement and what was left.
            showLog();
            throw;
        }
    }
    showLog();
    // One installation per run: the window has done its work.
    btClose->SetDefault(true);
    SetActiveControl(btClose);
    const std::vector<std::string>& skipped = m_flow->SkippedPackages();
    // No skipped packages means every ticked package went in; otherwise each skipped line is
    // listed in a warning.
    if (skipped.empty()) {
        TDialogService::MessageDlg("Database is successfully created: " + m_flow->Settings().DatabasePath +
                                       ".\r\nClose the installer to start working in it.",
                                   mtInformation, Btn(mbOK));
        return;
    }
    std::string text = "Database is created: " + m_flow->Settings().DatabasePath + ", but not every package:\r\n";
    for (const std::string& line : skipped)
        text += line + "\r\n";
    TDialogService::MessageDlg(text + "Put the missing files into the DataBase folder and create the database again.",
                               mtWarning, Btn(mbOK));
}

} // namespace orv::installer
