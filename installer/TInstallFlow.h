#pragma once

#include "installer/NewDatabase.h"
#include "installer/SQLInstaller.h"
#include "platform/base/StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
class TIBSQL;
}

namespace orv::installer {

// One section of "DataBase\Packages.ini".
struct TPackageItem
{
    std::string Name; // section name, upper-cased
    std::string Caption;
    std::string SQLFile; // empty: the package has no script
    std::string XMLFile; // empty: the package has no data file
    // Named by the package's own keys, not taken by default: such a file
    // must be there.
    bool SQLFileNamed = false;
    bool XMLFileNamed = false;
    platform::base::TStringList Required;  // upper-cased package names
    platform::base::TStringList Languages; // upper-cased codes; empty means all
    bool Checked = false;
};

// One section of "DataBase\Languages.ini".
struct TLanguageItem
{
    std::string Code;
    std::string IBCharSet;
    std::string WinCharSet;
    std::string Collation;
    std::string Title;
    bool Translate = false; // ticked in the translation list
};

// What the installer window shows and edits; the flow reads it when it acts.
struct TInstallSettings
{
    std::string DatabasePath;
    std::string UserName = "SYSDBA";
    std::string Password;
    bool PathEnabled = true;
    bool UserEnabled = true;
    bool PasswordEnabled = true;
    platform::base::TStringList RecentDatabases;

    std::string Title;
    std::string Contact;
    std::string Phone;
    std::string EMail;

    int Dialect = 3;
    bool DialectEnabled = true;
    bool TypesEnabled = true;
    std::string AmountType;
    std::string QuantityType;

    std::string ApplicationRoles = "OVM_PUBLIC, OVM_ADMIN";
    std::string AdministrationRoles = "OVM_ADMIN";

    std::vector<TLanguageItem> Languages;
    int ConnectLanguage = -1;
    std::string Collation;
    std::string CharacterSet;

    bool ScriptFilesPresent = false;
    bool FromFiles = false;

    std::string Guid;
    std::vector<TPackageItem> Packages;
};

// A required field that is empty, in the order they are checked.
enum class TMissingField { None, ApplicationRoles, Title };

// The most characters of the database title that the window's field takes
// (and so "DataBase\Reg.ini" may give); the record's column holds more.
constexpr int DatabaseTitleLength = 40;
// The longest database path the system's file names take (the longest path
// of the operating system, less its closing zero).
constexpr int DatabasePathLength = 4095;

// What stops "Create" before the server is asked, and so which field is at
// fault: no character set (the Language page), or a file already at the
// path of an embedded database (the database path).
enum class TCreateFault { None, CharacterSet, ExistingFile };

// The installation: presets from the ini files and the registry, creating or
// connecting to a database, and installing the schema, the packages, the
// installation record, the install queue and the languages into it. All file
// names are taken relative to the working folder given at construction.
class TInstallFlow
{
public:
    explicit TInstallFlow(std::string folder);
    ~TInstallFlow();
    TInstallFlow(const TInstallFlow&) = delete;
    TInstallFlow& operator=(const TInstallFlow&) = delete;

    TInstallSettings& Settings() { return m_settings; }
    const std::string& Folder() const { return m_folder; }
    const std::string& ProductVersion() const { return m_productVersion; }
    // "help/install_rus.html" or "help/install_eng.html"; empty without languages.
    const std::string& HelpFile() const { return m_helpFile; }

    // The run names the working folder as its data folder, as ORV_DATA_DIR
    // naming it does: without "server.ini" its own database is proposed, not
    // the most recent one, which may lie in another data folder. Before
    // ReadSettings.
    void NameDataFolder() { m_folderNamed = true; }

    // Registry values, presets, script files, database title, packages and
    // languages, with the locale's three-letter language abbreviation.
    void ReadSettings(const std::string& localeAbbreviation);
    // What ReadSettings changed of what the files said (a title cut to
    // length), for the user to hear of.
    const std::vector<std::string>& Notices() const { return m_notices; }

    // Dialect 1 forces double precision types and locks them; 3 offers numerics.
    void SetDialect(int dialect);
    // Character set and collation follow the language chosen for connecting.
    void SetConnectLanguage(int index);
    // Ticking a package ticks what the ticked packages require; nothing is unticked.
    void SetPackageChecked(int index, bool checked);
    void SetLanguageTranslate(int index, bool translate);

    TMissingField MissingField() const;
    TCreateFault CreateFault() const;
    std::string CreateFaultText(TCreateFault fault) const;

    // Creates the database and connects to it; the installation that follows
    // removes it again when it fails.
    void CreateDatabase();
    // Connects to an existing database; returns True when it is empty so
    // that the schema can be installed.
    bool Connect();
    bool Connected() const;
    // True when no other attachment uses the database.
    bool HasMonopolAccess() const;
    // Installs into the connected database; errors propagate with the log
    // telling the failing statement and what was left in the database.
    void Install();

    // Told as Create and the installation go: what is done now and how far
    // the whole is, from 0 to 100.
    std::function<void(const std::string& step, int percent)> OnProgress;

    const std::string& Log() const { return m_log; }
    // True only when the last installation finished every step.
    bool Succeeded() const { return m_succeeded; }
    // Ticked packages left out, or left half-installed, because a file of
    // theirs is missing: one line each, naming the package and the file.
    const std::vector<std::string>& SkippedPackages() const { return m_skipped; }

    platform::db::TIBDatabase& Database() { return *m_db; }

private:
    void ReadPresets(const std::string& fileName, bool withDatabase);
    void ReadPackages();
    void ReadLanguages(const std::string& localeAbbreviation);
    void PrepareConnection();
    void OpenConnection();
    void AfterConnection();
    // The database path leaves the recent list: its file was removed.
    void ForgetRecentDatabase();
    void CreateRoles();
    void RunScripts();
    // Runs the runner's source; a failure leaves the statement and message in the log.
    void RunSource();
    // The same, its progress told as the band from..to of the whole.
    void RunSource(const std::string& step, int from, int to);
    void Progress(const std::string& step, int percent);
    void StartWrite();
    void WriteRecord();
    void WriteQueue();
    // The files of a ticked package that are missing; noted in the log.
    std::vector<std::string> MissingFiles(const TPackageItem& package) const;
    void AddLanguages();
    std::string File(const std::string& relative) const;
    std::string ProgramFile(const std::string& relative) const;

    std::string m_folder;
    std::string m_productVersion;
    std::string m_helpFile;
    TInstallSettings m_settings;
    std::unique_ptr<platform::db::TIBDatabase> m_db;
    std::unique_ptr<platform::db::TIBTransaction> m_tr;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    TSQLInstaller m_runner;
    std::string m_log;
    std::vector<std::string> m_skipped;
    bool m_succeeded = false;
    bool m_createdHere = false;
    bool m_folderNamed = false;
    std::vector<std::string> m_notices;
};

} // namespace orv::installer
