/*
 * Loads, saves and imports the XML data file, whose DATA_SECTION elements are passed by name to
 * handlers registered with a pass order. An import runs the passes in one transaction through a
 * TImportRun, which gathers touched tables, changed dictionary entries, counters and changes that
 * need trust. After the passes, the triggers of touched tables are rebuilt and the transaction
 * commits. When a handler throws TRowsRefused, everything is rolled back and the passes run again
 * on the same document, which keeps the marks of refused objects. With a ConfirmTrust callback and
 * no trust switch, a rolled-back survey over a copy first gathers what needs trust. Unsaved edits
 * are tracked by hashing the serialized text.
 */
#include "config/exchange/TDataFile.h"

#include "config/triggers/SQLTextCheck.h"
#include "config/triggers/TTriggerGenerator.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

using namespace orv::platform::base;
using namespace orv::platform::db;
using orv::core::TXMLNode;

namespace orv::config {

namespace {

const char* const SectionTag = "DATA_SECTION";
// "Unknown section " in the system's code page.
const char* const UnknownSection = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xF1\xE5\xEA\xF6\xE8\xFF ";

// Upper-cases only 'a'..'z', so bytes of the code page above 127 stay as they are; for example
// "data" becomes "DATA". Register and RunPasses both use it, so both sides of the name match
// follow the same rule.
std::string AsciiUpper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

} // namespace

// Known exchange tags get their typed element class; any other tag falls back to a generic
// attribute node, so an unknown element still loads.
std::unique_ptr<TXMLNode> TDataDocument::CreateChildNode(const std::string& tag, TXMLNode*)
{
    if (std::unique_ptr<TXMLNode> typed = CreateExchangeElement(tag))
        return typed;
    return std::make_unique<TXMLExchangeAttrNode>(tag);
}

// ------------------------------------------------------------- TImportRun

std::string TrustedChangeText(const TTrustedChange& change, size_t maxText)
{
    // Script class code carries no texts, so only the class name is reported.
    if (change.ClassCode)
        return "Script class " + change.Where + ": its code is replaced";
    if (change.ViewClass)
        return "View class " + change.Where + ": runs \"" + change.NewText + "\" instead of \"" + change.OldText +
               "\"";
    // With the default maxText of npos nothing is cut; with maxText 5, "abcdefgh" becomes
    // "abcde...".
    const auto cut = [maxText](const std::string& text) {
        return text.size() <= maxText ? text : text.substr(0, maxText) + "...";
    };
    return "Trigger text " + change.Where + ": \"" + cut(change.OldText) + "\" -> \"" + cut(change.NewText) + "\"";
}

TImportRun::TImportRun(TDataFile& file, TIBTransaction& transaction, TdmImp& imp, const TImportOptions& options,
                       bool surveying)
    : m_file(file), m_transaction(transaction), m_imp(imp), m_options(options), m_surveying(surveying)
{
}

// Names are trimmed and upper-cased before the duplicate check, so " doc" and "DOC" count once; an
// empty name is ignored.
void TImportRun::AddTouchedTable(const std::string& tableName)
{
    const std::string name = UpperCase(Trim(tableName));
    if (!name.empty() && std::find(m_touched.begin(), m_touched.end(), name) == m_touched.end())
        m_touched.push_back(name);
}

void TImportRun::TableConfChanged(const std::string& tableName)
{
    // Unlike touched tables, names are compared exactly as given, without trimming or case
    // folding.
    if (std::find(m_changedConfs.begin(), m_changedConfs.end(), tableName) == m_changedConfs.end())
        m_changedConfs.push_back(tableName);
}

// There is no refused case here: TryImport fills the Refused count from RefuseObjects instead.
void TImportRun::LeaveAlone(TLeftAlone why)
{
    switch (why) {
    case TLeftAlone::OlderThanHere: ++m_leftAlone.OlderThanHere; break;
    case TLeftAlone::Unchanged: ++m_leftAlone.Unchanged; break;
    case TLeftAlone::ChangedBothSides: ++m_leftAlone.ChangedBothSides; break;
    }
}

std::string LeftAloneText(const TLeftAloneCounts& counts)
{
    // Example: 2 unchanged and 1 refused give "Objects left as they are here: 2 unchanged, 1
    // refused with their rows (above)."; zero counts are skipped, so no empty reasons appear.
    if (counts.Total() == 0)
        return {};
    std::string parts;
    auto add = [&](int n, const char* why) {
        if (n > 0)
            parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + why;
    };
    add(counts.OlderThanHere, "older in the file than here");
    add(counts.Unchanged, "unchanged");
    add(counts.ChangedBothSides, "changed both there and here (version conflict, above)");
    add(counts.Refused, "refused with their rows (above)");
    return "Objects left as they are here: " + parts + ".";
}

void TImportRun::NeedTrust(TTrustedChange change, const std::string& refusal)
{
    // A survey only collects the change and never throws, so it can list every change needing
    // trust in one pass.
    if (m_surveying) {
        m_trusted.push_back(std::move(change));
        return;
    }
    // Without trust the refusal ends the import with an exception; with trust the change is
    // applied and logged in full, because the default maxText cuts nothing.
    if (!m_options.TrustConfiguration)
        throw Exception(refusal + "; import it as a trusted configuration to apply it.");
    m_file.Log(TrustedChangeText(change));
}

void TImportRun::ChangeTriggerText(const std::string& where, const std::string& oldText, const std::string& newText)
{
    // Identical texts need no trust, so an unchanged text never reaches the confirmation.
    if (oldText == newText)
        return;
    NeedTrust({where, oldText, newText, false}, "The data file changes " + where + ", a text of generated triggers");
}

void TImportRun::ChangeTriggerObject(const std::string& where, const std::string& oldName, const std::string& newName)
{
    // Unlike ChangeTriggerText there is no equality test; the caller has already decided that the
    // object changed.
    NeedTrust({where, oldName, newName, false}, "The data file changes " + where + ", a text of generated triggers");
}

void TImportRun::ReplaceClassCode(const std::string& className)
{
    NeedTrust({className, {}, {}, true}, "The data file adds or replaces the code of script class " + className);
}

void TImportRun::ChangeViewClass(const std::string& where, const std::string& oldClass, const std::string& newClass)
{
    TTrustedChange change{where, oldClass, newClass, false};
    change.ViewClass = true;
    NeedTrust(std::move(change), "The data file makes view class " + where + " run \"" + newClass + "\" instead of \"" +
                                     oldClass + "\"");
}

void TImportRun::Log(const std::string& text, bool processMessages) { m_file.Log(text, processMessages); }

// TElementError and EAbort are rethrown as they are, so nested elements do not name the file twice
// and a cancel is not turned into an error. Exceptions that do not derive from std::exception,
// such as TRowsRefused, are not caught here at all and reach TryImport unchanged.
void TImportRun::ForElement(const std::string& element, const std::function<void()>& work)
{
    try {
        work();
    } catch (const TElementError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw TElementError(std::string(e.what()) + " (" + FileText() + ", " + element + ")");
    }
}

std::string TImportRun::FileText() const
{
    return m_file.FileName().empty() ? "the data file" : "file \"" + m_file.FileName() + "\"";
}
void TImportRun::LogWarning(const std::string& text, bool processMessages)
{
    m_file.LogWarning(text, processMessages);
}

// -------------------------------------------------------- section registry

void TSectionRegistry::Register(const std::string& name, int order, TSectionHandler handler)
{
    // RunPasses starts from -1 as the round before the first pass, so a negative order cannot be a
    // pass.
    if (order < 0)
        throw Exception("Section pass orders are not negative: " + name);
    // Inserting at the head keeps the most recent record first. For the same name and order,
    // RunPasses stops at the first match, so the newest registration is the one that runs.
    m_records.insert(m_records.begin(), TRegisteredSectionRec{AsciiUpper(name), order, std::move(handler)});
}

TSectionRegistry& RegisteredSections()
{
    // A function-local static is built on its first call, so registrations made during static
    // initialization still find a constructed registry.
    static TSectionRegistry registry;
    return registry;
}

void RegisterSection(const std::string& name, int order, TSectionHandler handler)
{
    RegisteredSections().Register(name, order, std::move(handler));
}

// --------------------------------------------------------------- TDataFile

TDataFile::TDataFile() : m_document(std::make_unique<TDataDocument>()) {}
TDataFile::~TDataFile() = default;

// Reset calls this, so opening, reading a text or closing while an import runs (reached from a log
// callback) throws instead of freeing the document under the handlers.
void TDataFile::RequireNoImport() const
{
    if (m_importing)
        throw Exception("The data file is being imported; wait until the import ends.");
}

void TDataFile::Reset()
{
    RequireNoImport();
    // The section pointers point into the old document, so they are cleared before the document is
    // replaced.
    m_sectionRoot = nullptr;
    m_databaseSection = nullptr;
    m_document = std::make_unique<TDataDocument>();
    m_fileNameLogged = false;
    m_wasRead = false;
    m_saved = false;
    m_cleanDigest = 0;
}

void TDataFile::ChooseSectionRoot()
{
    TXMLNode* first = m_document->GetChildCount() ? m_document->GetChild(0) : nullptr;
    // A document whose first child is "xml" keeps its sections under that child; otherwise they
    // sit directly under the document.
    m_sectionRoot = first && first->GetTagName() == "xml" ? first : m_document.get();
}

void TDataFile::CheckIdentities()
{
    // Two elements naming the same object would make the import ambiguous, so loading fails and
    // lists each duplicated reference.
    const std::vector<std::string> twice = XMLObjectIdentities().Duplicates(m_document.get());
    if (twice.empty())
        return;
    std::string list;
    for (const std::string& ref : twice)
        list += (list.empty() ? "" : ", ") + ref;
    throw Exception("The data file names an object twice: " + list);
}

void TDataFile::OpenDataFile(const std::string& fileName)
{
    Reset();
    // Names from the start-up queue and scripts may use '\\' as separator.
    const std::string path = platform::os::NativePath(fileName);
    try {
        // A missing file is not an error: it starts a new document with an "xml" root.
        if (std::filesystem::exists(std::filesystem::u8path(path))) {
            try {
                m_document->LoadFromFile(path);
            } catch (const Exception& e) {
                throw Exception("\"" + fileName + "\" is not a data file. " + e.Message() + ".");
            }
            ChooseSectionRoot();
            CheckIdentities();
            m_wasRead = true;
        } else {
            m_sectionRoot = core::XMLAddChild(m_document.get(), "xml");
        }
        // Called for both the read and the new document, so a DATABASE section always exists once
        // the file is open; an existing one loses its other attributes.
        m_databaseSection = GetSection("DATABASE");
    } catch (...) {
        Reset();
        throw;
    }
    m_fileName = fileName;
    // The digest is taken after GetSection may have added DATABASE, so that addition alone does
    // not count as an unsaved change.
    m_cleanDigest = std::hash<std::string>{}(m_document->SaveToString());
}

void TDataFile::OpenDataText(const std::string& content)
{
    Reset();
    try {
        // An empty text is a new, empty document.
        if (!content.empty())
            m_document->LoadFromString(content);
        ChooseSectionRoot();
        CheckIdentities();
        m_databaseSection = GetSection("DATABASE");
    } catch (...) {
        Reset();
        throw;
    }
    m_fileName.clear();
}

void TDataFile::SaveDataFile()
{
    // A document opened from a text has no file name, so it cannot be saved here.
    if (m_fileName.empty())
        throw Exception("No data file is open.");
    m_document->SaveToFile(platform::os::NativePath(m_fileName));
    m_cleanDigest = std::hash<std::string>{}(m_document->SaveToString());
    m_saved = true;
}

bool TDataFile::HasUnsavedChanges() const
{
    return IsOpen() && m_cleanDigest != std::hash<std::string>{}(m_document->SaveToString());
}

bool TDataFile::SavedUnchanged() const
{
    return m_saved && m_cleanDigest == std::hash<std::string>{}(m_document->SaveToString());
}

std::string TDataFile::SaveToString() const { return m_document->SaveToString(); }

void TDataFile::CloseDataFile()
{
    Reset();
    m_fileName.clear();
}

TXMLNode* TDataFile::FindSection(const std::string& name) const
{
    if (!m_sectionRoot)
        return nullptr;
    const std::string wanted = UpperCase(name);
    // The first section whose NAME matches without regard to case wins.
    for (TXMLNode* s : ChildrenTagged(m_sectionRoot, SectionTag))
        if (UpperCase(s->GetAttribute("NAME")) == wanted)
            return s;
    return nullptr;
}

TXMLNode* TDataFile::GetSection(const std::string& name)
{
    if (!m_sectionRoot)
        throw Exception("No data file is open.");
    TXMLNode* section = FindSection(name);
    if (section)
        section->ClearAttributes();
    else
        section = core::XMLAddChild(m_sectionRoot, SectionTag);
    section->SetAttribute("NAME", name);
    return section;
}

int TDataFile::DatabaseNumber(const std::string& dbGUID, const std::string& generatorName, const std::string& title)
{
    TXMLNode* section = m_databaseSection ? m_databaseSection : (m_databaseSection = GetSection("DATABASE"));
    std::set<int> used;
    for (int i = 0; i < section->GetChildCount(); ++i) {
        auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i));
        if (!db)
            continue;
        // An element matches only when both GUID and generator match; elements that are not TXMLDB
        // are skipped.
        if (db->Str("GUID") == dbGUID && db->Str("GENERATOR") == generatorName)
            return db->Int("ID");
        used.insert(db->Int("ID"));
    }
    // Smallest free number from 1: with IDs 1, 2 and 4 in use, the new element gets 3.
    int number = 1;
    while (used.count(number))
        ++number;
    auto* db = static_cast<TXMLDB*>(core::XMLAddChild(section, "DB"));
    db->SetInt("ID", number);
    db->SetStr("GUID", dbGUID);
    db->SetStr("TITLE", title);
    db->SetStr("GENERATOR", generatorName);
    return number;
}

void TDataFile::Log(const std::string& text, bool processMessages)
{
    if (!OnLog)
        return;
    // The flag is set before the recursive call, so the "File" header is logged once, ahead of the
    // first line, with no endless recursion.
    if (!m_fileNameLogged) {
        m_fileNameLogged = true;
        Log("File " + m_fileName, false);
    }
    // Messages are let through only when both the caller and the running import allow it.
    OnLog(text, processMessages && m_processMessages);
}

void TDataFile::LogWarning(const std::string& text, bool processMessages)
{
    m_warningLogged = true;
    Log(text, processMessages);
}

void TDataFile::RunPasses(TImportRun& run, TSectionRegistry& registry)
{
    // Each round runs the handlers whose order equals current and tracks, in next, the smallest
    // registered order seen above current. Rounds stop when no higher order was seen. Example with
    // orders 0 and 2: round -1 runs nothing and sets next to 0; round 0 sets next to 2; round 2
    // leaves next at 2 and ends. The first round still rejects unknown sections before any handler
    // runs.
    int current = 0;
    int next = -1;
    while (current != next) {
        current = next;
        for (TXMLNode* section : ChildrenTagged(m_sectionRoot, SectionTag)) {
            const std::string name = section->GetAttribute("NAME");
            const std::string upper = AsciiUpper(name);
            bool found = false;
            const TRegisteredSectionRec* handler = nullptr;
            for (const TRegisteredSectionRec& rec : registry.Records()) {
                if (upper == rec.Name) {
                    found = true;
                    if (rec.Order == current) {
                        handler = &rec;
                        break;
                    }
                }
                const int o = rec.Order;
                // While next equals current, or is still -1, the first order seen above current is
                // taken; after that, only smaller orders above current replace it.
                if ((o > current && o < next) || (current == next && o > next) || next < 0)
                    next = o;
            }
            // Each section name must be registered, even if it has no handler for this pass.
            if (!found)
                throw Exception(UnknownSection + name);
            if (handler)
                run.ForElement("section \"" + name + "\"", [&] { handler->Handler(run, name, section); });
        }
    }
}

void TDataFile::ImportData(TIBDatabase& db, const TImportOptions& options, bool processMessages,
                           TSectionRegistry& registry)
{
    if (!m_sectionRoot)
        throw Exception("No data file is open.");
    if (m_importing)
        throw Exception("An import of this data file is already running.");
    m_warningLogged = false;
    m_importing = true;
    const bool oldFlag = m_processMessages;
    m_processMessages = processMessages;
    // The destructor puts the message flag back and clears the importing mark on every exit,
    // including a cancel or a failed import.
    struct TRestore
    {
        bool& flag;
        bool old;
        bool& importing;
        ~TRestore()
        {
            flag = old;
            importing = false;
        }
    } restore{m_processMessages, oldFlag, m_importing};

    m_neededNoTrust = false;
    if (!options.TrustConfiguration && options.ConfirmTrust) {
        const std::vector<TTrustedChange> changes = SurveyTrust(db, registry);
        // An empty survey result lets the untrusted import below run, and records that no trust
        // was needed.
        m_neededNoTrust = changes.empty();
        if (!changes.empty()) {
            if (!options.ConfirmTrust(changes)) {
                Log("The import was cancelled; nothing was changed.");
                platform::base::Abort();
            }
            // The confirmed import runs with trust on, so the same changes are applied and logged
            // instead of refused.
            TImportOptions trusted = options;
            trusted.TrustConfiguration = true;
            RunImport(db, trusted, registry);
            return;
        }
    }
    RunImport(db, options, registry);
}

std::vector<TTrustedChange> TDataFile::SurveyTrust(TIBDatabase& db, TSectionRegistry& registry)
{
    // The survey runs the passes over a copy of the document: the handlers
    // keep their working state in the elements (rows handled, local ids,
    // looked-up databases), and what a rolled-back run left there would
    // steer the real import. Nothing of the copy reaches this file's log.
    TDataFile copy;
    copy.OpenDataText(SaveToString());
    // The copy keeps the file name so that errors raised in the survey name the real file.
    copy.m_fileName = m_fileName;
    TIBTransaction tr(&db);
    tr.StartTransaction();
    std::vector<TTrustedChange> changes;
    try {
        const TExchangeLanguages languages = ReadExchangeLanguages(tr);
        TdmImp imp(tr, copy.m_databaseSection, languages, [&copy](const std::string& text) { copy.LogWarning(text); });
        TImportRun run(copy, tr, imp, TImportOptions{}, true);
        copy.RunPasses(run, registry);
        changes = run.TrustedChanges();
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
    // The survey never commits; its only result is the list of changes.
    tr.Rollback();
    return changes;
}

// Generators with a local id are kept; only looked-up ones are marked to be looked up again.
void TDataFile::ForgetLookups()
{
    // Look-ups of an earlier import of this document may be out of date.
    if (m_databaseSection)
        for (int i = 0; i < m_databaseSection->GetChildCount(); ++i)
            if (auto* known = dynamic_cast<TXMLDB*>(m_databaseSection->GetChild(i)); known && !known->LocalGeneratorId) {
                known->GeneratorLookedUp = false;
                known->OwnGUIDClash = false;
            }
}

void TDataFile::RunImport(TIBDatabase& db, const TImportOptions& options, TSectionRegistry& registry)
{
    // Refusals of an earlier import of this document no longer hold.
    for (TXMLNode* section : ChildrenTagged(m_sectionRoot, SectionTag))
        for (int i = 0; i < section->GetChildCount(); ++i)
            if (auto* o = dynamic_cast<TXMLObject*>(section->GetChild(i))) {
                o->Refused = false;
                o->RefusedWhy.clear();
            }
    // Counters are reset here, so a failed import leaves zeros instead of the results of an
    // earlier import.
    m_refusedObjects = m_addedObjects = m_updatedObjects = 0;
    m_leftAlone = {};
    m_lastTrusted = options.TrustConfiguration;
    std::vector<std::string> changedConfs;
    // Each run that refuses objects leaves out more of them: it ends. The
    // log keeps what a run taken back said, and says that it was.
    while (!TryImport(db, options, registry, changedConfs)) {
        // Warnings of a rolled-back run do not count for the run that is kept.
        m_warningLogged = false;
        Log("-- Nothing of the run above is kept: the import runs again without the refused objects.");
    }
    // Dictionary entries are reloaded only after a run has committed, so they never reflect a
    // rolled-back run.
    if (OnTableConfChanged)
        for (const std::string& table : changedConfs)
            OnTableConfChanged(table);
}

bool TDataFile::TryImport(TIBDatabase& db, const TImportOptions& options, TSectionRegistry& registry,
                          std::vector<std::string>& changedConfs)
{
    // A rolled-back earlier try may have left look-ups that no longer hold in this new
    // transaction.
    ForgetLookups();
    TIBTransaction tr(&db);
    tr.StartTransaction();
    try {
        const TExchangeLanguages languages = ReadExchangeLanguages(tr);
        TdmImp imp(tr, m_databaseSection, languages, [this](const std::string& text) { LogWarning(text); });
        TImportRun run(*this, tr, imp, options);
        RunPasses(run, registry);
        // The new configuration and its triggers land together or not at
        // all. A name without triggers to rebuild (a view, a table this
        // database does not have) is passed over with the generator's own
        // refusal as a warning.
        for (const std::string& table : run.TouchedTables()) {
            // A new catalogue is built for each table, inside the same transaction, so it sees the
            // tables and views the passes have just written.
            TSQLCatalogue catalogue(tr);
            const std::string relation = catalogue.FindRelation(table);
            if (relation.empty() || !catalogue.IsBaseTable(relation))
                LogWarning("-- TABLE : " + table + "\r\nAutomated triggers for a views are not allowed.");
            else
                RebuildTableTriggers(table, tr);
        }
        changedConfs = run.ChangedTableConfs();
        m_refusedObjects = run.RefusedObjects();
        m_addedObjects = run.AddedObjects();
        m_updatedObjects = run.UpdatedObjects();
        m_leftAlone = run.LeftAlone();
        // Refused objects are counted by the run rather than by LeaveAlone, so they are added to
        // the left-alone counts here.
        m_leftAlone.Refused = run.RefusedObjects();
        tr.Commit();
    } catch (const TRowsRefused&) {
        tr.Rollback();
        return false;
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
    return true;
}

} // namespace orv::config
