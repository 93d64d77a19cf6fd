/*
 * Drives one installation: ReadSettings fills the settings from the registry, the presets files
 * and the DataBase folder's ini files, then CreateDatabase or Connect opens the database through
 * the connection, transaction and statement objects owned here. Install then runs CreateRoles,
 * RunScripts, WriteQueue, AddLanguages and WriteRecord in that order through the TSQLInstaller
 * runner and one shared transaction. CreateDatabase sets m_createdHere, which tells Install to
 * drop the database if the installation fails; otherwise a failure rolls back only the open
 * transaction. Steps and percentages go out through OnProgress, and a failure rethrows the whole
 * log.
 */
#include "installer/TInstallFlow.h"

#include "installer/BuiltinScripts.h"
#include "installer/NewDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdlib>
#include <filesystem>

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::db;
using namespace orv::platform::os;

namespace {

// Holds "User Name" and "DataBases" (recent database paths, newest first); ReadSettings reads
// them, AfterConnection and ForgetRecentDatabase write them.
const char* const RegistryKey = "\\SOFTWARE\\Orvenda";

// Comma- or blank-separated names, trimmed, empties dropped.
TStringList SplitNames(const std::string& text, bool upper)
{
    TStringList raw;
    raw.SetCommaText(text);
    TStringList out;
    for (const std::string& item : raw.Items()) {
        std::string name = Trim(item);
        // Package names and their Required and Languages lists are upper-cased alike, so IndexOf
        // comparisons against them match regardless of how the ini file spells them.
        if (!name.empty())
            out.Add(upper ? UpperCase(name) : name);
    }
    return out;
}

// The data files are single-byte text in the database code page; a file
// saved as Unicode would show garbled captions and store them so.
void CheckSingleByte(const std::string& nativeFile, const std::string& name)
{
    const std::string text = ReadFileToString(nativeFile);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // A UTF-16 byte order mark in either byte order, or the UTF-8 one, marks the file as Unicode
    // outright.
    bool bom = text.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
    bom = bom || (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF);
    // UTF-8: every byte above 127 sits in a well-formed multi-byte sequence.
    // Single-byte Cyrillic text almost never does (its letters follow each
    // other, and a letter is no continuation byte).
    bool multiByte = false, wellFormed = true;
    for (size_t i = 0; i < text.size() && wellFormed; ++i) {
        const unsigned char c = byte(i);
        if (c < 0x80)
            continue;
        // The lead byte fixes how many continuation bytes must follow: 0xC2–0xDF one, 0xE0–0xEF
        // two, 0xF0–0xF4 three; any other byte of 0x80 or above cannot start a sequence.
        const int extra = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        // A sequence cut off by the end of the text also fails: with 5 bytes, a lead at index 4
        // needing 1 more gives 4 + 1 >= 5.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            wellFormed = false;
            break;
        }
        for (int k = 1; k <= extra; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                wellFormed = false;
        // Set once any valid sequence is seen, so a file of plain ASCII bytes passes.
        multiByte = true;
        // Skips the continuation bytes; the loop's ++i then lands on the next lead byte.
        i += static_cast<size_t>(extra);
    }
    // Only a BOM, or text whose every high byte sits in a well-formed sequence, is refused.
    if (bom || (multiByte && wellFormed))
        throw Exception("\"" + name + "\" is " + (bom ? "Unicode text with a byte order mark" : "UTF-8 text") +
                        ", not single-byte text in the database code page (WIN1251). Save it in that code "
                        "page (Windows-1251) and start again.");
}

// True when ORV_DATA_DIR names this folder as the data folder of the run.
bool NamesDataFolder(const std::string& folder)
{
    const char* named = std::getenv("ORV_DATA_DIR");
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing;
    // an unset or empty variable names no folder.
    return named && *named && std::filesystem::equivalent(named, NativePath(folder), error);
}

} // namespace

TInstallFlow::TInstallFlow(std::string folder)
    : m_folder(folder.empty() || IsPathDelimiter(folder.back()) ? folder : folder + "/"), m_productVersion(InstallerProductVersion()),
      m_db(std::make_unique<TIBDatabase>()), m_tr(std::make_unique<TIBTransaction>(m_db.get())),
      m_sql(std::make_unique<TIBSQL>(m_db.get(), m_tr.get()))
{
    m_db->SetDefaultTransaction(m_tr.get());
    // The runner's SetConnection asks for a statement object with parameter parsing off.
    m_sql->SetParamCheck(false);
    m_settings.DatabasePath = m_folder + "orvenda.fdb";
    // Also sets the dialect-3 default column types and leaves them editable.
    SetDialect(3);
}

TInstallFlow::~TInstallFlow()
{
    // The runner drops its stream first; an open transaction is rolled back before the connection
    // closes.
    m_runner.SetStream(nullptr);
    if (m_tr->InTransaction())
        m_tr->Rollback();
    if (m_db->Connected())
        m_db->Close();
}

std::string TInstallFlow::File(const std::string& relative) const
{
    // The engine and the runner take names of the file system.
    return NativePath(m_folder + relative);
}

std::string TInstallFlow::ProgramFile(const std::string& relative) const
{
    // Ini files and PathExists take the program's own names and convert
    // them themselves: a native name would be converted twice, and a
    // Cyrillic folder would not be found.
    return m_folder + relative;
}

void TInstallFlow::ReadSettings(const std::string& localeAbbreviation)
{
    m_notices.clear();
    {
        TRegistry reg;
        reg.OpenKey(RegistryKey, true);
        const std::string user = reg.ReadString("User Name");
        // The registry's user name replaces the current one only when it is set.
        if (!user.empty())
            m_settings.UserName = user;
        m_settings.RecentDatabases.SetText(reg.ReadString("DataBases"));
    }
    // The presets file read is the one whose presence was tested. A run
    // that names this data folder works in its database: the recent one may
    // lie in another data folder, where Create could only meet its file.
    // A presets file made on Windows may be named in any case ("Server.ini",
    // as the login's default names it).
    const std::string server = platform::os::FindFileAnyCase(ProgramFile("server.ini"));
    const std::string user = platform::os::FindFileAnyCase(ProgramFile("user.ini"));
    // server.ini supplies the database path; without it the first recent path is used unless this
    // folder is named as the data folder or the list is empty.
    if (PathExists(server))
        ReadPresets(server, true);
    else if (!m_folderNamed && !NamesDataFolder(m_folder) && !m_settings.RecentDatabases.Empty())
        m_settings.DatabasePath = m_settings.RecentDatabases[0];
    // user.ini is read with withDatabase false, so it can change only the user and password, never
    // the database path.
    if (PathExists(user))
        ReadPresets(user, false);

    // The presence of ib_sql\sql.lnk selects script files on disk; otherwise RunScripts uses the
    // built-in scripts.
    m_settings.ScriptFilesPresent = PathExists(ProgramFile("ib_sql\\sql.lnk"));
    m_settings.FromFiles = m_settings.ScriptFilesPresent;

    // All three data files are checked before any is read, so a Unicode file stops ReadSettings
    // before their settings are loaded.
    for (const char* name : {"DataBase\\Reg.ini", "DataBase\\Packages.ini", "DataBase\\Languages.ini"})
        if (PathExists(ProgramFile(name)))
            CheckSingleByte(File(name), name);
    if (PathExists(ProgramFile("DataBase\\Reg.ini"))) {
        TIniFile reg(ProgramFile("DataBase\\Reg.ini"));
        const std::string title = reg.ReadString("DataBase", "Title", m_settings.Title);
        // A longer title is cut to DatabaseTitleLength characters and a notice tells the cut
        // result.
        m_settings.Title = title.substr(0, DatabaseTitleLength);
        if (title.size() > m_settings.Title.size())
            m_notices.push_back("The title in DataBase\\Reg.ini is " + std::to_string(title.size()) +
                                " characters long; the database title holds " + std::to_string(DatabaseTitleLength) +
                                ", so it is cut to \"" + m_settings.Title + "\".");
        // An absent GUID leaves the setting empty.
        m_settings.Guid = reg.ReadString("DataBase", "GUID", "");
    }
    if (PathExists(ProgramFile("DataBase\\Packages.ini")))
        ReadPackages();
    if (PathExists(ProgramFile("DataBase\\Languages.ini")))
        ReadLanguages(localeAbbreviation);
}

void TInstallFlow::ReadPresets(const std::string& fileName, bool withDatabase)
{
    TIniFile ini(fileName);
    auto apply = [&](const char* section, std::string& value, bool& enabled) {
        // A missing key keeps the current value, so presets override defaults only where they say
        // something.
        value = ini.ReadString(section, "Value", value);
        enabled = ini.ReadBool(section, "Enabled", enabled);
    };
    if (withDatabase) {
        apply("Database", m_settings.DatabasePath, m_settings.PathEnabled);
        // Longer, the server ends with a message that names neither.
        if (m_settings.DatabasePath.size() > static_cast<size_t>(DatabasePathLength))
            throw Exception("The database path in \"" + fileName + "\" is " +
                            std::to_string(m_settings.DatabasePath.size()) + " characters long; a path holds at most " +
                            std::to_string(DatabasePathLength));
    }
    apply("User", m_settings.UserName, m_settings.UserEnabled);
    apply("Password", m_settings.Password, m_settings.PasswordEnabled);
}

void TInstallFlow::ReadPackages()
{
    TIniFile ini(ProgramFile("DataBase\\Packages.ini"));
    const TStringList sections = ini.ReadSections();
    for (const std::string& section : sections.Items()) {
        TPackageItem item;
        // Section names are upper-cased so that Required lists match them.
        item.Name = UpperCase(section);
        item.Required = SplitNames(ini.ReadString(section, "Required", ""), true);
        item.Languages = SplitNames(ini.ReadString(section, "Languages", ""), true);
        item.Caption = ini.ReadString(section, "Caption", section);
        // An absent Checked key ticks the package; any value other than TRUE, in any case, leaves
        // it unticked.
        item.Checked = SameText(ini.ReadString(section, "Checked", "TRUE"), "TRUE");
        // Whether a file is named explicitly is kept for MissingFiles, which reports a named
        // file's absence but tolerates a default one.
        item.SQLFileNamed = ini.ValueExists(section, "SQL File");
        item.XMLFileNamed = ini.ValueExists(section, "XML File");
        // Defaults come from the upper-cased name: section "sales" gives SALES.sql and SALES.xml.
        item.SQLFile = ini.ReadString(section, "SQL File", item.Name + ".sql");
        item.XMLFile = ini.ReadString(section, "XML File", item.Name + ".xml");
        m_settings.Packages.push_back(std::move(item));
    }
}

void TInstallFlow::ReadLanguages(const std::string& localeAbbreviation)
{
    const std::string locale = UpperCase(localeAbbreviation);
    // The English page stands in for a translation not installed.
    m_helpFile = locale == "RUS" && PathExists(ProgramFile("help/install_rus.html")) ? "help/install_rus.html"
                                                                                    : "help/install_eng.html";
    TIniFile ini(ProgramFile("DataBase\\Languages.ini"));
    const TStringList sections = ini.ReadSections();
    for (const std::string& code : sections.Items()) {
        TLanguageItem item;
        item.Code = code;
        item.IBCharSet = ini.ReadString(code, "IB_CP_NAME", "");
        item.WinCharSet = ini.ReadString(code, "WIN_CP_NAME", "");
        item.Collation = ini.ReadString(code, "COLLATION", "");
        item.Title = ini.ReadString(code, "TITLE", "");
        // ENG and the locale's own language are preset for translation.
        item.Translate = SameText(code, "ENG") || SameText(code, locale);
        m_settings.Languages.push_back(std::move(item));
    }
    // A ticked package that lists languages stays ticked only if one of them is to be translated;
    // packages without a language list keep their tick.
    for (TPackageItem& package : m_settings.Packages) {
        if (!package.Checked || package.Languages.Empty())
            continue;
        package.Checked = false;
        for (const TLanguageItem& language : m_settings.Languages)
            if (language.Translate && package.Languages.IndexOf(language.Code) >= 0)
                package.Checked = true;
    }
    // The connection language is the locale's, else ENG, else none is set and the current
    // character set and collation stay.
    int connect = -1;
    for (size_t i = 0; i < m_settings.Languages.size() && connect < 0; ++i)
        if (SameText(m_settings.Languages[i].Code, locale))
            connect = static_cast<int>(i);
    for (size_t i = 0; i < m_settings.Languages.size() && connect < 0; ++i)
        if (SameText(m_settings.Languages[i].Code, "ENG"))
            connect = static_cast<int>(i);
    if (connect >= 0)
        SetConnectLanguage(connect);
}

void TInstallFlow::SetDialect(int dialect)
{
    // Any value other than 3 becomes dialect 1.
    m_settings.Dialect = dialect == 3 ? 3 : 1;
    if (m_settings.Dialect == 1) {
        // In dialect 1 both types are fixed to double precision and the type fields are locked.
        m_settings.AmountType = "double precision";
        m_settings.QuantityType = "double precision";
        m_settings.TypesEnabled = false;
    } else {
        m_settings.AmountType = "numeric(18,2)";
        m_settings.QuantityType = "numeric(18,3)";
        m_settings.TypesEnabled = true;
    }
}

void TInstallFlow::SetConnectLanguage(int index)
{
    m_settings.ConnectLanguage = index;
    // An index outside the list is still stored but leaves CharacterSet and Collation as they
    // were.
    if (index < 0 || index >= static_cast<int>(m_settings.Languages.size()))
        return;
    const TLanguageItem& language = m_settings.Languages[static_cast<size_t>(index)];
    m_settings.CharacterSet = language.IBCharSet;
    m_settings.Collation = language.Collation;
}

void TInstallFlow::SetPackageChecked(int index, bool checked)
{
    auto& packages = m_settings.Packages;
    packages.at(static_cast<size_t>(index)).Checked = checked;
    // A ticked package ticks every package it requires; unticking a package that another ticked
    // package requires is undone at once.
    for (TPackageItem& package : packages) {
        if (!package.Checked)
            continue;
        for (TPackageItem& other : packages)
            if (package.Required.IndexOf(other.Name) >= 0)
                other.Checked = true;
    }
}

void TInstallFlow::SetLanguageTranslate(int index, bool translate)
{
    m_settings.Languages.at(static_cast<size_t>(index)).Translate = translate;
}

TMissingField TInstallFlow::MissingField() const
{
    // Application roles are checked before the title, and only the first missing field is
    // reported.
    if (Trim(m_settings.ApplicationRoles).empty())
        return TMissingField::ApplicationRoles;
    if (Trim(m_settings.Title).empty())
        return TMissingField::Title;
    return TMissingField::None;
}

TCreateFault TInstallFlow::CreateFault() const
{
    if (Trim(m_settings.CharacterSet).empty())
        return TCreateFault::CharacterSet;
    // A path without a host is a file of the embedded engine.
    const std::string& path = m_settings.DatabasePath;
    // Only a path without a colon is tested for an existing file.
    if (path.find(':') == std::string::npos && PathExists(path))
        return TCreateFault::ExistingFile;
    return TCreateFault::None;
}

std::string TInstallFlow::CreateFaultText(TCreateFault fault) const
{
    switch (fault) {
    case TCreateFault::CharacterSet:
        return "Character set of the new database is missing: choose the language for connecting on the "
               "Language page (the list comes from DataBase\\Languages.ini)";
    case TCreateFault::ExistingFile:
        return "A file already exists at " + m_settings.DatabasePath +
               "; choose another path, or press Connect to install into an existing empty database";
    case TCreateFault::None:
        break;
    }
    return {};
}

bool TInstallFlow::Connected() const
{
    return m_db->Connected();
}

void TInstallFlow::PrepareConnection()
{
    if (m_db->Connected())
        m_db->Close();
    m_db->SetDatabaseName(platform::os::DatabaseFileName(m_settings.DatabasePath));
    // Values go into the connection block, never into SQL text.
    m_db->Params().Clear();
    m_db->SetCharacterSet(m_settings.CharacterSet);
    m_db->SetUserName(m_settings.UserName);
    m_db->SetPassword(m_settings.Password);
}

void TInstallFlow::OpenConnection()
{
    PrepareConnection();
    m_db->Open();
}

void TInstallFlow::AfterConnection()
{
    TRegistry reg;
    reg.OpenKey(RegistryKey, true);
    reg.WriteString("User Name", m_settings.UserName);
    TStringList& recent = m_settings.RecentDatabases;
    // The path moves to the front of the recent list: [B, A] connecting to A gives [A, B]; at the
    // front already, the registry is not rewritten.
    const int at = recent.IndexOf(m_settings.DatabasePath, true);
    if (at != 0) {
        if (at > 0)
            recent.Delete(at);
        recent.Insert(0, m_settings.DatabasePath);
        reg.WriteString("DataBases", recent.Text());
    }
}

void TInstallFlow::ForgetRecentDatabase()
{
    TStringList& recent = m_settings.RecentDatabases;
    const int at = recent.IndexOf(m_settings.DatabasePath, true);
    // A path not in the list changes nothing and writes nothing.
    if (at < 0)
        return;
    recent.Delete(at);
    TRegistry reg;
    reg.OpenKey(RegistryKey, true);
    reg.WriteString("DataBases", recent.Text());
}

void TInstallFlow::CreateDatabase()
{
    // Each check runs before any file is made, so a refused request leaves nothing on disk.
    if (const TCreateFault fault = CreateFault(); fault != TCreateFault::None)
        throw Exception(CreateFaultText(fault));
    // Typed in the window and put into DDL: refused before any file is made.
    if (!IsColumnDataType(m_settings.AmountType))
        throw Exception("Invalid amount type \"" + m_settings.AmountType + "\": a data type such as NUMERIC(18,2) is expected");
    if (!IsColumnDataType(m_settings.QuantityType))
        throw Exception("Invalid quantity type \"" + m_settings.QuantityType +
                        "\": a data type such as NUMERIC(18,3) is expected");
    Progress("Creating the database", 0);
    PrepareConnection();
    // Page size 4096, the chosen dialect and character set; the connection is closed and reopened
    // through OpenConnection with the full parameters.
    m_db->CreateDatabase(4096, m_settings.Dialect, m_settings.CharacterSet);
    m_db->Close();
    // The file is this run's: when the new database cannot be reached, it
    // goes again, or the next Create would be refused for it.
    TNewDatabaseGuard guard(*m_db, nullptr);
    try {
        Progress("Connecting to the new database", 1);
        OpenConnection();
    } catch (...) {
        // Drop returns an empty text when the file went; the path is then also taken off the
        // recent list if it is there.
        if (guard.Drop().empty())
            ForgetRecentDatabase();
        throw;
    }
    // The file is kept, and m_createdHere tells a later Install to drop it if the installation
    // fails.
    guard.Release();
    m_createdHere = true;
    AfterConnection();
}

bool TInstallFlow::Connect()
{
    // A database connected to here was not made by this run and is never dropped by Install.
    m_createdHere = false;
    OpenConnection();
    AfterConnection();
    // The server's dialect is adopted, anything but 3 counting as 1, which resets the column types
    // and locks the dialect choice.
    const int dialect = m_db->DBSQLDialect() == 3 ? 3 : 1;
    m_db->SetSQLDialect(dialect);
    SetDialect(dialect);
    m_settings.DialectEnabled = false;

    m_tr->StartTransaction();
    TIBSQL q(m_db.get(), m_tr.get());
    q.SetSQL("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME='KSN$DATABASE'");
    q.ExecQuery();
    // True when no KSN$DATABASE table exists, the sign of a database still empty enough to install
    // into.
    const bool empty = q.Eof();
    q.Close();
    m_tr->Commit();
    return empty;
}

bool TInstallFlow::HasMonopolAccess() const
{
    // True when the server counts fewer than two attachments, so no other connection shares the
    // database.
    return m_db->AttachmentCount() < 2;
}

void TInstallFlow::Install()
{
    // Read and cleared first, so only the first Install after CreateDatabase can drop that
    // database.
    const bool createdHere = m_createdHere;
    m_createdHere = false;
    m_succeeded = false;
    m_log.clear();
    m_skipped.clear();
    // Whatever way the installation leaves, a database made for it goes again.
    TNewDatabaseGuard guard(*m_db, m_tr.get(), createdHere);
    try {
        m_runner.SetAmountType(m_settings.AmountType);
        m_runner.SetQuantityType(m_settings.QuantityType);
        m_runner.SetCollation(m_settings.Collation);
        m_runner.SetApplicationRoles(m_settings.ApplicationRoles);
        m_runner.SetAdministrationRoles(m_settings.AdministrationRoles);
        m_runner.SetDialect(m_settings.Dialect);
        // The runner gets the settings and connection before the checks below.
        m_runner.SetConnection(m_db.get(), m_tr.get(), m_sql.get());

        // Refused before anything is changed: marked statements would fail later.
        if (SplitNames(m_settings.AdministrationRoles, false).Empty())
            throw Exception("No administration role is set");
        // Packages.ini names the packages' files: none may lead out of the
        // DataBase folder.
        for (const TPackageItem& package : m_settings.Packages)
            for (const std::string* file : {&package.SQLFile, &package.XMLFile})
                if (package.Checked && !file->empty() && !StaysInFolder(*file))
                    throw Exception("The package " + package.Name + " names the file \"" + *file +
                                    "\", which leaves the DataBase folder");
        Progress("Creating the roles", 2);
        // Progress runs 2 for the roles, 3 to 90 for the scripts, 90 for the packages, 96 for the
        // languages and 100 at the end.
        CreateRoles();
        RunScripts();
        Progress("Installing the packages", 90);
        WriteQueue();
        Progress("Adding the languages", 96);
        AddLanguages();
        // The record goes last and commits with the queue and the languages:
        // a database holding it is complete.
        WriteRecord();
        // This one commit covers what the queue, the package scripts, the languages and the record
        // wrote since the last commit.
        m_tr->Commit();
        guard.Release();
        // A package left out is not a success to be told in silence.
        const std::string done = m_skipped.empty()
            ? std::string("Database is successfully created.")
            : "Database is created, but " + std::to_string(m_skipped.size()) +
                (m_skipped.size() == 1 ? " package was" : " packages were") + " not installed (above).";
        m_log += done;
        m_succeeded = true;
        Progress(done, 100);
    } catch (const Exception& e) {
        m_runner.SetStream(nullptr);
        // RunSource has already put the failing statement and the server's message into the log,
        // so that message is not added twice.
        if (m_log.empty() || m_log.find(e.what()) == std::string::npos)
            m_log += "\r\n" + std::string(e.what());
        // A database made in this run is dropped whole; one that already existed is only rolled
        // back to its last commit.
        if (createdHere) {
            const std::string why = guard.Drop();
            if (why.empty()) {
                m_log += "\r\nThe new database was removed.";
                ForgetRecentDatabase();
            } else
                m_log += "\r\nThe new database could not be removed: " + why;
        } else {
            try {
                if (m_tr->InTransaction())
                    m_tr->Rollback();
            } catch (const Exception& rollback) {
                m_log += "\r\nThe rollback failed: " + std::string(rollback.what());
            }
            m_log += "\r\nThe installation stopped here; what was committed before this point stays in the database.";
        }
        // The error box tells the same as the log: statement, message, outcome.
        throw Exception(m_log);
    }
}

void TInstallFlow::CreateRoles()
{
    // Administration roles follow the application roles in one list; PUBLIC is never created.
    TStringList names = SplitNames(m_settings.ApplicationRoles, false);
    const TStringList administration = SplitNames(m_settings.AdministrationRoles, false);
    for (const std::string& name : administration.Items())
        names.Add(name);
    TIBSQL q(m_db.get(), m_tr.get());
    for (const std::string& name : names.Items()) {
        if (SameText(name, "PUBLIC"))
            continue;
        // A bad name stops before any role is made.
        if (!IsPlainIdentifier(name))
            throw Exception("Invalid role name: " + name);
    }
    // Each role is created and committed in its own transaction, so a failure midway keeps the
    // roles already made.
    TStringList done;
    for (const std::string& name : names.Items()) {
        // A role named in both lists is made once; only a role the database
        // had before is reported as used.
        if (SameText(name, "PUBLIC") || done.IndexOf(name, false) >= 0)
            continue;
        done.Add(name);
        StartWrite();
        // A false result means the role existed before, and only that case is logged.
        if (!CreateRoleIfMissing(q, name))
            m_log += "used existing role " + name + "\r\n";
        m_tr->Commit();
    }
}

void TInstallFlow::RunScripts()
{
    m_sql->SetParamCheck(false);
    if (m_settings.FromFiles) {
        // From files: domains take 3–6%, the class repository 6–20%, and the list sql.lnk, joined
        // file by file, 20–90%.
        m_runner.Load(File("ib_sql\\domain.sql"));
        RunSource("Creating the domains", 3, 6);
        m_runner.Load(File("ib_sql\\rps.sql"));
        RunSource("Creating the class repository", 6, 20);
        m_runner.Load(File("ib_sql\\sql.lnk"));
        RunSource("Creating the tables and procedures", 20, 90);
    } else {
        // Unpacked first, so that their progress can be told.
        std::string repository = OpenBuiltinScript(TBuiltinScript::RPS_SQL_TEXT)->ReadAll();
        std::string main = OpenBuiltinScript(TBuiltinScript::KESTRIN_SQL_TEXT)->ReadAll();
        // The split weighs the two scripts by size: 100000 and 300000 bytes give 3 + int(87 *
        // 100000 / 400001) = 3 + 21 = 24; the +1 keeps the divisor above zero.
        const int split = 3 + static_cast<int>(87.0 * static_cast<double>(repository.size()) /
                                               static_cast<double>(repository.size() + main.size() + 1));
        m_runner.SetStream(std::make_unique<TMemoryStream>(std::move(repository)));
        RunSource("Creating the class repository", 3, split);
        m_runner.SetStream(std::make_unique<TMemoryStream>(std::move(main)));
        RunSource("Creating the tables and procedures", split, 90);
    }
    // Anything a script left uncommitted is committed here.
    m_runner.SetStream(nullptr);
    if (m_tr->InTransaction())
        m_tr->Commit();
}

void TInstallFlow::RunSource()
{
    // Run fills errorText with the refused statement and the server's message; the log is replaced
    // with it before the error goes on.
    std::string errorText;
    try {
        m_runner.Run(errorText);
    } catch (const Exception&) {
        // The failing statement and the server's message.
        m_log = errorText;
        throw;
    }
}

void TInstallFlow::RunSource(const std::string& step, int from, int to)
{
    Progress(step, from);
    int shown = from;
    // Bytes read map onto from..to: from 20 to 90 with 500 of 1000 bytes read gives 20 + 70 * 0.5
    // = 55; an unknown total stays at from, and only a changed percent is reported.
    m_runner.OnProgress = [&](int64_t done, int64_t total) {
        const int percent =
            total > 0 ? from + static_cast<int>((to - from) * static_cast<double>(done) / static_cast<double>(total))
                      : from;
        if (percent != shown) {
            shown = percent;
            Progress(step, percent);
        }
    };
    // The callback captures this call's locals by reference, so it is cleared on every exit,
    // including a throw from RunSource.
    struct TUnhook
    {
        TSQLInstaller& Runner;
        ~TUnhook() { Runner.OnProgress = nullptr; }
    } unhook{m_runner};
    RunSource();
}

void TInstallFlow::Progress(const std::string& step, int percent)
{
    if (OnProgress)
        OnProgress(step, percent);
}

void TInstallFlow::StartWrite()
{
    // The writers share whatever transaction is open and start one only when none is.
    if (!m_tr->InTransaction())
        m_tr->StartTransaction();
}

void TInstallFlow::WriteRecord()
{
    StartWrite();
    TIBSQL q(m_db.get(), m_tr.get());
    TInstallationRecord record;
    record.Title = m_settings.Title;
    record.Installer = m_settings.Contact;
    record.Phone = m_settings.Phone;
    record.EMail = m_settings.EMail;
    record.Guid = m_settings.Guid;
    WriteInstallationRecord(q, record);
}

void TInstallFlow::WriteQueue()
{
    auto queue = [&](int number, const std::string& file) {
        StartWrite();
        TIBSQL q(m_db.get(), m_tr.get());
        q.SetSQL("insert into KSN$VAR (OwnerID, KeyID, VarName, xType, Number, xData) "
                 "values (0, 0, 'Install_XML_Data', 'C', :NUM, :XDATA)");
        q.ParamByName("NUM").SetAsInteger(number);
        q.ParamByName("XDATA").SetAsString(file);
        q.ExecQuery();
    };
    // Default.xml is queued as number 0; a ticked package's XML file gets its list index plus 1.
    queue(0, "Default.xml");
    for (size_t i = 0; i < m_settings.Packages.size(); ++i) {
        const TPackageItem& package = m_settings.Packages[i];
        if (!package.Checked)
            continue;
        const std::vector<std::string> missing = MissingFiles(package);
        // Missing files are reported and counted as skipped, but files of the package that do
        // exist are still run and queued.
        if (!missing.empty()) {
            std::string files;
            for (const std::string& file : missing)
                files += (files.empty() ? "DataBase\\" : " and DataBase\\") + file;
            const std::string line = "The package " + package.Name + " was not installed: " +
                (missing.size() == 1 ? "its file " + files + " is missing." : "its files " + files + " are missing.");
            m_skipped.push_back(line);
            m_log += line + "\r\n";
        }
        // The package SQL file runs through the runner and its stream is freed afterwards; its own
        // commits take effect at once.
        if (!package.SQLFile.empty() && PathExists(ProgramFile("DataBase\\" + package.SQLFile))) {
            m_sql->SetParamCheck(false);
            m_runner.Load(File("DataBase\\" + package.SQLFile));
            RunSource();
            m_runner.SetStream(nullptr);
        }
        if (!package.XMLFile.empty() && PathExists(ProgramFile("DataBase\\" + package.XMLFile)))
            queue(static_cast<int>(i) + 1, package.XMLFile);
    }
}

std::vector<std::string> TInstallFlow::MissingFiles(const TPackageItem& package) const
{
    // A file the package names must be there; a default name may be absent
    // as long as the package brings something.
    const auto missing = [&](const std::string& file) {
        return !file.empty() && !PathExists(ProgramFile("DataBase\\" + file));
    };
    // With default names, a missing SQL file beside a present XML file is not reported; when both
    // are missing, both are; a named file is reported whenever it is missing.
    const bool sqlMissing = missing(package.SQLFile), xmlMissing = missing(package.XMLFile);
    const bool nothing = (sqlMissing || package.SQLFile.empty()) && (xmlMissing || package.XMLFile.empty());
    std::vector<std::string> out;
    if (sqlMissing && (package.SQLFileNamed || nothing))
        out.push_back(package.SQLFile);
    if (xmlMissing && (package.XMLFileNamed || nothing))
        out.push_back(package.XMLFile);
    return out;
}

void TInstallFlow::AddLanguages()
{
    StartWrite();
    TIBSQL q(m_db.get(), m_tr.get());
    q.SetSQL("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
             "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE'");
    q.ExecQuery();
    // The language folder is the LANGUAGE object of the SYS group; without it the step fails only
    // if some language is to be translated.
    const bool missing = q.Eof();
    const std::int64_t folder = missing ? 0 : q.Fields(0).AsInt64();
    q.Close();
    if (missing) {
        for (const TLanguageItem& language : m_settings.Languages)
            if (language.Translate)
                throw Exception("The languages folder is missing; no language was added");
        return;
    }
    for (const TLanguageItem& language : m_settings.Languages) {
        if (!language.Translate)
            continue;
        // Each new language takes its ID from the generator gen_obj, one at a time.
        q.SetSQL("select gen_id ( gen_obj, 1 ) ID from RDB$DATABASE");
        q.ExecQuery();
        const std::int64_t id = q.Fields(0).AsInt64();
        q.Close();
        q.SetSQL("insert into VL_LANGUAGE ( ID, GID, LANG_CODE, IB_CP_NAME, WIN_CP_NAME, TITLE, LANGID ) "
                 "values ( :ID, :GID, :LANG_CODE, :IB_CP_NAME, :WIN_CP_NAME, :TITLE, 0 )");
        q.ParamByName("ID").SetAsInt64(id);
        q.ParamByName("GID").SetAsInt64(folder);
        q.ParamByName("LANG_CODE").SetAsString(language.Code);
        q.ParamByName("IB_CP_NAME").SetAsString(language.IBCharSet);
        q.ParamByName("WIN_CP_NAME").SetAsString(language.WinCharSet);
        q.ParamByName("TITLE").SetAsString(language.Title);
        q.ExecQuery();
    }
    // Adds, for every language, the title of every user's home object, skipping object and
    // language pairs that already have a translation.
    q.SetSQL("insert into KSN$TRANSLATE ( OBJID, LANGID, TITLE ) select O.ID, L.ID, O.TITLE "
             "from obj o, ksn$language l, ksn$user u where O.ID=u.user_home and not exists"
             "(select * from KSN$TRANSLATE where OBJID=O.ID and LANGID=l.ID)");
    q.ExecQuery();
}

} // namespace orv::installer
