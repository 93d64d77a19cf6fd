#pragma once

// The XML data file: an in-memory document whose sections (DATA_SECTION
// elements under the root "xml") are filled by exporters and read by the
// section handlers in numbered passes. Headless: the data manager window,
// the start-up import and scripts drive it and show its log.

#include "config/exchange/ExchangeElements.h"

#include "platform/base/Exception.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
} // namespace orv::platform::db

namespace orv::config {

class TDataFile;
class TdmImp;

// An error of an import that already names the file and the element.
class TElementError : public platform::base::Exception
{
public:
    using Exception::Exception;
};

// Raised by a section handler whose objects' rows were refused: it has
// marked those objects, and the import runs again without them.
struct TRowsRefused
{
};

// A document whose elements are the exchange classes.
class TDataDocument : public core::TXMLTree
{
public:
    std::unique_ptr<core::TXMLNode> CreateChildNode(const std::string& tag, core::TXMLNode* parent) override;
};

// What an import brings that runs inside the database: a text of generated
// triggers it adds or changes, or the code of a stored script class it
// replaces.
struct TTrustedChange
{
    std::string Where; // "DOC.CALCTEXT", "Posting rule 3 of table DOC RuleValid"; the class's name
    std::string OldText, NewText;
    bool ClassCode = false;
    // Which class a view runs in a role ("mode:class" texts).
    bool ViewClass = false;
};
// One line for the log and the confirmation; texts longer than maxText are cut.
std::string TrustedChangeText(const TTrustedChange& change, size_t maxText = std::string::npos);

struct TImportOptions
{
    // Texts that end up in generated triggers (posting rules, calculation and
    // title texts, role columns) and the code of stored script classes are
    // changed only with this switch on; each change is logged. On for the
    // installer's queue and for trusted imports of the administration role.
    bool TrustConfiguration = false;
    // With the switch off: the import first reads the whole file without
    // keeping anything and gathers what needs trust; when there is some, this
    // decides: true imports the file trusted, false cancels the import
    // (silently, nothing changed).
    std::function<bool(const std::vector<TTrustedChange>& changes)> ConfirmTrust;
};

// Why an object of the file was left as it is here.
enum class TLeftAlone { OlderThanHere, Unchanged, ChangedBothSides };

// Objects an import left as they are here, by reason.
struct TLeftAloneCounts
{
    int OlderThanHere = 0;
    int Unchanged = 0;
    int ChangedBothSides = 0;
    int Refused = 0;
    int Total() const { return OlderThanHere + Unchanged + ChangedBothSides + Refused; }
};

// The log line that says which objects stayed as they are here and why;
// empty when none did.
std::string LeftAloneText(const TLeftAloneCounts& counts);

// One running import: its transaction, its id mapping and what the passes
// leave for the end.
class TImportRun
{
public:
    // A surveying run only gathers what needs trust; its transaction is
    // rolled back and section handlers write nothing outside it.
    TImportRun(TDataFile& file, platform::db::TIBTransaction& transaction, TdmImp& imp,
               const TImportOptions& options, bool surveying = false);

    TDataFile& File() { return m_file; }
    platform::db::TIBTransaction& Transaction() { return m_transaction; }
    TdmImp& Imp() { return m_imp; }
    const TImportOptions& Options() const { return m_options; }

    // A table whose generated triggers are rebuilt before the import commits.
    void AddTouchedTable(const std::string& tableName);
    const std::vector<std::string>& TouchedTables() const { return m_touched; }
    // A table whose dictionary entry the import changed; the session reloads
    // it once the import has committed.
    void TableConfChanged(const std::string& tableName);
    const std::vector<std::string>& ChangedTableConfs() const { return m_changedConfs; }

    // A trigger-bearing text that the file changes: refused without the
    // trust switch, logged with it.
    void ChangeTriggerText(const std::string& where, const std::string& oldText, const std::string& newText);
    // The same for a change the caller found itself (an object a text names
    // changes, whatever its title); the texts only describe it.
    void ChangeTriggerObject(const std::string& where, const std::string& oldName, const std::string& newName);
    // The same for a stored script class whose code the file replaces,
    // before anything of the class is written.
    void ReplaceClassCode(const std::string& className);
    // The same for a view class that the file makes run another class, or
    // the same class in another role (the actions class among them).
    void ChangeViewClass(const std::string& where, const std::string& oldClass, const std::string& newClass);
    bool Surveying() const { return m_surveying; }
    const std::vector<TTrustedChange>& TrustedChanges() const { return m_trusted; }

    // With processMessages the log may let the application process
    // messages meanwhile (when the import allows it).
    void Log(const std::string& text, bool processMessages = false);
    void LogWarning(const std::string& text, bool processMessages = false);
    // "file \"name\"" for messages, or "the data file" for a text.
    std::string FileText() const;
    // Runs the import of one element; an error that names no element yet
    // gets the file and the element ("MASTER \"SALES\"") added.
    void ForElement(const std::string& element, const std::function<void()>& work);
    // Objects left out because their rows were refused.
    void RefuseObjects(int count) { m_refused += count; }
    int RefusedObjects() const { return m_refused; }
    // Objects the import added and updated, for its result.
    void CountObjects(int added, int updated)
    {
        m_added += added;
        m_updated += updated;
    }
    int AddedObjects() const { return m_added; }
    int UpdatedObjects() const { return m_updated; }
    // An object of the file that stays as it is here.
    void LeaveAlone(TLeftAlone why);
    const TLeftAloneCounts& LeftAlone() const { return m_leftAlone; }

private:
    void NeedTrust(TTrustedChange change, const std::string& refusal);

    TDataFile& m_file;
    platform::db::TIBTransaction& m_transaction;
    TdmImp& m_imp;
    TImportOptions m_options;
    bool m_surveying;
    std::vector<TTrustedChange> m_trusted;
    std::vector<std::string> m_touched;
    std::vector<std::string> m_changedConfs;
    int m_refused = 0;
    int m_added = 0, m_updated = 0;
    TLeftAloneCounts m_leftAlone;
};

using TSectionHandler = std::function<void(TImportRun& run, const std::string& sectionName, core::TXMLNode* section)>;

struct TRegisteredSectionRec
{
    std::string Name; // upper-cased with the ASCII rule
    int Order;
    TSectionHandler Handler;
};

// Section handlers by name and pass. A new record goes to the head; records
// are never removed.
class TSectionRegistry
{
public:
    void Register(const std::string& name, int order, TSectionHandler handler);
    // Most recent first.
    const std::vector<TRegisteredSectionRec>& Records() const { return m_records; }

private:
    std::vector<TRegisteredSectionRec> m_records;
};

// The program's registry.
TSectionRegistry& RegisteredSections();
void RegisterSection(const std::string& name, int order, TSectionHandler handler);

class TDataFile
{
public:
    using TLogHandler = std::function<void(const std::string& line, bool processMessages)>;

    TDataFile();
    ~TDataFile();
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    // Receives every log line (the window's memo, a test's list).
    TLogHandler OnLog;
    // Called after a committed import for each table whose dictionary entry
    // changed (the session's table dictionary reloads it).
    std::function<void(const std::string& tableName)> OnTableConfChanged;

    // Empties the document and loads fileName; a missing file starts a new
    // document with an empty "DATABASE" section.
    void OpenDataFile(const std::string& fileName);
    // The same from a text (no file name).
    void OpenDataText(const std::string& content);
    void SaveDataFile();
    std::string SaveToString() const;
    void CloseDataFile();
    bool IsOpen() const { return m_sectionRoot != nullptr; }
    // Whether the open file was read from disk (false: a new, empty file).
    bool WasRead() const { return m_wasRead; }
    // Whether the document is what Save last wrote to its file.
    bool SavedUnchanged() const;
    // Whether the open document differs from the file as opened or last saved.
    bool HasUnsavedChanges() const;

    const std::string& FileName() const { return m_fileName; }
    TDataDocument& Document() { return *m_document; }
    core::TXMLNode* SectionRoot() const { return m_sectionRoot; }
    core::TXMLNode* DatabaseSection() const { return m_databaseSection; }

    // The section of that name (compared without regard to case): an
    // existing one keeps its children and gets NAME set to name again; a
    // missing one is added at the end.
    core::TXMLNode* GetSection(const std::string& name);
    // The section, or nullptr; nothing is changed.
    core::TXMLNode* FindSection(const std::string& name) const;

    // The number of the DB element for this database and generator, added
    // with the smallest free number when missing.
    int DatabaseNumber(const std::string& dbGUID, const std::string& generatorName, const std::string& title);

    // Runs the passes over the document in one transaction of its own on
    // db, rebuilds the triggers of the touched tables inside it and commits.
    // Any failure rolls everything back and propagates. A second import
    // while one runs (from a log callback that lets messages through) is
    // refused. With options.ConfirmTrust the file is surveyed first.
    void ImportData(platform::db::TIBDatabase& db, const TImportOptions& options = {}, bool processMessages = false,
                    TSectionRegistry& registry = RegisteredSections());

    void Log(const std::string& text, bool processMessages = false);
    void LogWarning(const std::string& text, bool processMessages = false);
    bool WarningLogged() const { return m_warningLogged; }
    // While an import runs, the log may let messages through: the document
    // is then neither opened, closed nor emptied (refused).
    bool Importing() const { return m_importing; }
    void RequireNoImport() const;
    // Objects that the last import left out because their rows were refused.
    int RefusedObjects() const { return m_refusedObjects; }
    // Objects that the last import added and updated.
    int AddedObjects() const { return m_addedObjects; }
    int UpdatedObjects() const { return m_updatedObjects; }
    // Objects of the file that the last import left as they are here.
    const TLeftAloneCounts& LeftAloneObjects() const { return m_leftAlone; }
    // Whether the last import ran trusted: texts of triggers and the code
    // of script classes could change.
    bool LastImportTrusted() const { return m_lastTrusted; }
    // The last import was asked to confirm trust and found nothing needing it.
    bool LastImportNeededNoTrust() const { return m_neededNoTrust; }

private:
    void Reset();
    void ChooseSectionRoot();
    void CheckIdentities();
    void RunPasses(TImportRun& run, TSectionRegistry& registry);
    void ForgetLookups();
    // What of the document needs trust, read silently and rolled back.
    std::vector<TTrustedChange> SurveyTrust(platform::db::TIBDatabase& db, TSectionRegistry& registry);
    void RunImport(platform::db::TIBDatabase& db, const TImportOptions& options, TSectionRegistry& registry);
    // One run of the passes in a transaction of its own; false (rolled back)
    // when objects were refused with their rows and the import runs again.
    bool TryImport(platform::db::TIBDatabase& db, const TImportOptions& options, TSectionRegistry& registry,
                   std::vector<std::string>& changedConfs);

    std::unique_ptr<TDataDocument> m_document;
    core::TXMLNode* m_sectionRoot = nullptr;
    core::TXMLNode* m_databaseSection = nullptr;
    std::string m_fileName;
    bool m_fileNameLogged = false;
    bool m_warningLogged = false;
    bool m_wasRead = false;
    // Saved since it was opened (the clean digest is then the saved text's).
    bool m_saved = false;
    // The digest of the text as opened or last saved.
    size_t m_cleanDigest = 0;
    bool m_processMessages = true;
    bool m_importing = false;
    int m_refusedObjects = 0;
    int m_addedObjects = 0, m_updatedObjects = 0;
    TLeftAloneCounts m_leftAlone;
    bool m_lastTrusted = false;
    bool m_neededNoTrust = false;
};

} // namespace orv::config
