#include "config/datamanager/TfmDataMan.h"

#include "core/TfmMainWait.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DialogComponents.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/ToolBar.h"

namespace orv::config {

using namespace orv::platform::ui;

namespace {

// The form has no image list: each button shows its glyph of the theme
// and names its command in the hint.
TToolButton* AddButton(TToolBar* bar, const std::string& name, const std::string& hint, int image, TGlyph glyph)
{
    auto* button = new TToolButton(bar);
    button->SetName(name);
    button->SetParent(bar);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetImageIndex(image);
    button->SetGlyph(glyph);
    return button;
}

// What the file holds, section by section: "OBJECT (4), Tables Tree (1)".
std::string Contents(const TDataFile& file)
{
    std::string text;
    const core::TXMLNode* root = file.SectionRoot();
    for (int i = 0; root && i < root->GetChildCount(); ++i) {
        const core::TXMLNode* section = root->GetChild(i);
        if (section->GetChildCount() == 0)
            continue;
        text += (text.empty() ? "" : ", ") + section->GetAttribute("NAME") + " (" +
                std::to_string(section->GetChildCount()) + ")";
    }
    return text.empty() ? "nothing in it." : text + ".";
}

} // namespace

TfmDataMan::TfmDataMan(platform::component::TComponent* owner, platform::db::TIBDatabase& db,
                       TSectionRegistry& registry)
    : core::TfmT2Def(owner), m_manager(std::make_unique<TDataManager>(db, registry))
{
    SetName("fmDataMan");
    SetCaption("Data Manager");
    SetHelpKeyword("data-manager");
    SetBounds(0, 0, 462, 251);
    SetPosition(poScreenCenter);

    CoolBar1 = new TPanel(this);
    CoolBar1->SetName("CoolBar1");
    CoolBar1->SetParent(this);
    CoolBar1->SetAlign(alTop);
    CoolBar1->SetHeight(26);
    CoolBar1->SetBevelOuter(bvNone);
    edFileName = new TComboBox(this);
    edFileName->SetName("edFileName");
    edFileName->SetParent(CoolBar1);
    edFileName->SetBounds(0, 2, 311, 21);
    edFileName->SetEnabled(false);
    // The name box grows with the window; the tool bar keeps to its right.
    edFileName->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName("ToolBar1");
    ToolBar1->SetParent(CoolBar1);
    ToolBar1->SetAlign(alRight);
    ToolBar1->SetWidth(146);
    btOpen = AddButton(ToolBar1, "btOpen", "Open Data File", 0, TGlyph::Open);
    btConnect = AddButton(ToolBar1, "btConnect", "Connect to Data Storage server", 4, TGlyph::Connect);
    btConnect->SetEnabled(false);
    btClose = AddButton(ToolBar1, "btClose", "Close Data File", 3, TGlyph::CloseFile);
    btSave = AddButton(ToolBar1, "btSave", "Save Data File", 1, TGlyph::Save);
    ToolButton2 = new TToolButton(ToolBar1);
    ToolButton2->SetName("ToolButton2");
    ToolButton2->SetParent(ToolBar1);
    ToolButton2->SetStyle(tbsSeparator);
    btImport = AddButton(ToolBar1, "btImport", "Import to DataBase", 2, TGlyph::Import);
    btImportTrusted =
        AddButton(ToolBar1, "btImportTrusted", "Import as Trusted Configuration", 2, TGlyph::ImportTrusted);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName("StatusBar1");
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(alBottom);
    mmLog = new TMemo(this);
    mmLog->SetName("mmLog");
    mmLog->SetParent(this);
    mmLog->SetAlign(alClient);
    mmLog->SetReadOnly(true);
    mmLog->SetScrollBars(ssVertical);

    SaveDlg = new TSaveDialog(this);
    SaveDlg->SetName("SaveDlg");
    SaveDlg->SetDefaultExt("*.xml");
    SaveDlg->SetFilter("Data Files (*.xml)|*.xml");
    // Open takes an existing file or names a new one.
    SaveDlg->SetTitle("Open Data File");
    SaveDlg->SetAcceptLabel("Open");
    SaveDlg->SetConfirmOverwrite(false);

    // Errors of the buttons go to the application's error box; the window
    // and its document stay as they were.
    btOpen->OnClick.Set([this](platform::component::TObject*) { Guarded([this] { OpenClick(); }); });
    btClose->OnClick.Set([this](platform::component::TObject*) { Guarded([this] { CloseFile(); }); });
    btSave->OnClick.Set([this](platform::component::TObject*) { Guarded([this] { Save(); }); });
    btImport->OnClick.Set([this](platform::component::TObject*) { Guarded([this] { Import(); }); });
    btImportTrusted->OnClick.Set([this](platform::component::TObject*) { Guarded([this] { ImportTrusted(); }); });

    // The log lets messages through during an import: the window may not
    // go away under it (the title bar's close included).
    OnCloseQuery.Set([this](platform::component::TObject*, bool& canClose) {
        if (m_manager->File().Importing())
            canClose = false;
    });
    m_manager->File().OnLog = [this](const std::string& line, bool processMessages) {
        mmLog->Lines()->Add(line);
        mmLog->ScrollToEnd();
        if (processMessages) {
            // The wait window comes up when the first message can get
            // through (not while the trust question is asked), and keeps
            // every other window from being used until the import ends.
            core::TfmMainWait* wait = core::fmMainWait;
            if (!m_waitText.empty() && wait && !wait->Active() && wait->RelayWindow() == 0) {
                wait->BeginText(m_waitText);
                m_waitShown = wait;
            }
            m_waitText.clear();
            Application().ProcessMessages();
        }
    };
    UpdateButtons();
}

TfmDataMan::~TfmDataMan() = default;

void TfmDataMan::UpdateButtons()
{
    // While an import runs, none of the file's commands.
    const bool idle = !m_manager->File().Importing();
    const bool open = idle && m_manager->EnsureDataFile();
    btOpen->SetEnabled(idle);
    btSave->SetEnabled(open);
    // A new file is imported as Save wrote it; Import says so when it is not saved.
    btImport->SetEnabled(open);
    btClose->SetEnabled(open);
    btImportTrusted->SetEnabled(open && m_manager->MayGrantTrust());
}

void TfmDataMan::OpenFile(const std::string& fileName)
{
    // The log keeps what earlier files said: queued start-up files are
    // imported one after another and the window is shown for their warnings.
    m_quietClose = false;
    m_manager->OpenDataFile(fileName);
    edFileName->SetText(fileName);
    UpdateButtons();
    TDataFile& file = m_manager->File();
    file.Log(file.WasRead() ? "Read: " + Contents(file) : "A new data file: nothing in it yet.");
}

void TfmDataMan::OpenClick()
{
    SaveDlg->SetTitle("Open Data File");
    SaveDlg->SetAcceptLabel("Open");
    if (SaveDlg->Execute())
        OpenFile(SaveDlg->FileName());
}

bool TfmDataMan::EnsureDataFile()
{
    Show();
    if (!m_manager->EnsureDataFile()) {
        // An export names the file it writes into, new or not.
        SaveDlg->SetTitle("Export to Data File");
        SaveDlg->SetAcceptLabel("Save");
        if (SaveDlg->Execute())
            OpenFile(SaveDlg->FileName());
    }
    return m_manager->EnsureDataFile();
}

bool TfmDataMan::Import(const TImportOptions& options, bool processMessages)
{
    // Refused before anything is shown or logged: the running import's
    // log goes on.
    m_manager->File().RequireNoImport();
    if (TDataFile& file = m_manager->File(); file.IsOpen() && !file.WasRead()) {
        // A file made here by exports: what Save wrote is imported, read
        // back as any file is, so the import sees what another database
        // would.
        if (!file.SavedUnchanged())
            throw platform::base::Exception("The data file \"" + file.FileName() +
                                            "\" is new and not saved as it stands: Save it first; Import then "
                                            "takes what was saved.");
        OpenFile(file.FileName());
    }
    core::TfmMainWait* wait = core::fmMainWait;
    std::string waitText;
    const std::string name =
        platform::base::LowerCase(platform::os::ExtractFileName(m_manager->File().FileName()));
    const bool waiting = wait && (wait->Visible() || wait->RelayWindow() != 0);
    if (waiting) {
        wait->GetWaitText(waitText);
        wait->SetWaitText(waitText + "\r\n" + name);
    } else if (processMessages) {
        m_waitText = "Importing\r\n" + name;
    }
    struct TRestoreWait
    {
        TfmDataMan& form;
        core::TfmMainWait* wait;
        bool waiting;
        const std::string& text;
        ~TRestoreWait()
        {
            if (waiting && core::fmMainWait == wait)
                wait->SetWaitText(text);
            if (form.m_waitShown && core::fmMainWait == form.m_waitShown)
                form.m_waitShown->EndWait();
            form.m_waitShown = nullptr;
            form.m_waitText.clear();
            try {
                form.UpdateButtons();
            } catch (const std::exception&) {
                // The buttons stay off; the import's own outcome matters.
            }
        }
    } restoreWait{*this, wait, waiting, waitText};
    // Off before the first line can let a click through; the file's own
    // flag says importing only once its import has begun.
    for (TToolButton* button : {btOpen, btClose, btSave, btImport, btImportTrusted})
        button->SetEnabled(false);
    const TBusyCursor busy(crSQLWait);
    bool clean = false;
    try {
        clean = m_manager->ImportData(options, processMessages);
    } catch (const platform::base::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        m_manager->File().Log(std::string("The import failed, nothing of it is kept: ") + e.what());
        throw;
    }
    const TDataFile& file = m_manager->File();
    m_manager->File().Log(file.LastImportTrusted()
                              ? "Mode: trusted; texts of triggers and script classes could change (each change "
                                "is listed above)."
                          : file.LastImportNeededNoTrust()
                              ? "Mode: plain; nothing in the file changes texts of triggers or script classes."
                              : "Mode: plain; texts of triggers and script classes stay as they are here.");
    m_manager->File().Log("Objects: " + std::to_string(file.AddedObjects()) + " new, " +
                          std::to_string(file.UpdatedObjects()) + " updated.");
    if (const std::string leftAlone = LeftAloneText(file.LeftAloneObjects()); !leftAlone.empty())
        m_manager->File().Log(leftAlone);
    if (const int refused = m_manager->File().RefusedObjects())
        m_manager->File().Log("The import is finished, but " + std::to_string(refused) +
                              " object(s) were not imported: their rows were refused (above).");
    else
        m_manager->File().Log(clean ? "The import is finished." : "The import is finished with warnings (above).");
    return clean;
}

bool TfmDataMan::ImportQueued()
{
    TImportOptions options;
    options.TrustConfiguration = true;
    // The log keeps what every queued file said, warnings or not: it is
    // the record of what the first start brought in.
    const bool clean = Import(options, false);
    if (clean)
        m_quietClose = true;
    return clean;
}

bool TfmDataMan::ImportTrusted(bool processMessages)
{
    m_manager->RequireTrustGrant();
    TImportOptions options;
    options.ConfirmTrust = [this](const std::vector<TTrustedChange>& changes) { return ConfirmTrust(changes); };
    return Import(options, processMessages);
}

bool TfmDataMan::ConfirmTrust(const std::vector<TTrustedChange>& changes)
{
    // The log keeps the whole list; the question shows its start.
    constexpr size_t Shown = 15, TextShown = 60;
    TDataFile& file = m_manager->File();
    file.Log("The file adds or changes what runs inside the database:");
    std::string list;
    for (size_t i = 0; i < changes.size(); ++i) {
        file.Log("  " + TrustedChangeText(changes[i]));
        if (i < Shown)
            list += TrustedChangeText(changes[i], TextShown) + "\r\n";
    }
    if (changes.size() > Shown)
        list += "... and " + std::to_string(changes.size() - Shown) + " more, listed in the log.\r\n";
    return TDialogService::MessageDlg("The data file adds or changes " + std::to_string(changes.size()) +
                                          " trigger texts or script classes, which run inside the database:\r\n\r\n" +
                                          list + "\r\nImport it as a trusted configuration?",
                                      mtConfirmation, mbYesNo) == mrYes;
}

void TfmDataMan::Save()
{
    m_manager->SaveDataFile();
    m_manager->File().Log("Saved: " + Contents(m_manager->File()));
}

void TfmDataMan::CloseFile()
{
    const std::string name = m_manager->File().FileName();
    if (!name.empty() && !m_quietClose)
        m_manager->File().Log("Closed.");
    m_manager->CloseDataFile();
    // The drop-down offers the files closed before.
    if (!name.empty() && edFileName->Items()->List().IndexOf(name, true) < 0)
        edFileName->Items()->Add(name);
    edFileName->SetText("");
    UpdateButtons();
}

} // namespace orv::config
