#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/FormatText.h"
#include "platform/base/StringList.h"
#include "platform/component/Persistent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
class TIBSQL;
} // namespace orv::platform::db

namespace orv::platform::os {
class TTimer;
} // namespace orv::platform::os

namespace orv::platform::ui {
class TImageList;
} // namespace orv::platform::ui

namespace orv::core {

class TKsRegistry;
class TKestrinUsers;
class TTableSet;
class TTableConf;

// Names with an object id each, as lists of titles and their objects.
using TNameIdList = std::vector<std::pair<std::string, int>>;

// The user's and the database's languages of the session; scripts read its
// published properties, all read-only.
class TEvalLanguage : public platform::component::TPersistent
{
    ORV_CLASS(TEvalLanguage, platform::component::TPersistent)

public:
    int ID() const { return m_id; }
    const std::string& ShortName() const { return m_shortName; }
    int DefaultLangID() const { return m_defaultLangID; }
    const std::string& DefaultLangName() const { return m_defaultLangName; }
    // Fixed at its first reading: the user's code, else the default code,
    // else the locale's three-letter language abbreviation.
    const std::string& CurLang();

    void SetID(int id) { m_id = id; }
    void SetShortName(const std::string& s) { m_shortName = s; }
    void SetDefaultLangID(int id) { m_defaultLangID = id; }
    void SetDefaultLangName(const std::string& s) { m_defaultLangName = s; }
    // Gives the locale's abbreviation ("ENU", "RUS", ...); the user's
    // locale unless replaced.
    std::function<std::string()> LocaleLanguage;

private:
    int m_id = 0;
    std::string m_shortName;
    int m_defaultLangID = 0;
    std::string m_defaultLangName;
    std::string m_curLang;
    bool m_curLangSet = false;
};

// "%15.2n" and "%15.3n": right-aligned in 15, thousands grouped, with the
// separators of the format settings (the user's locale's unless changed).
std::string FormatAmount(double value,
                         const platform::base::TFormatSettings& settings = platform::base::FormatSettings());
std::string FormatQty(double value,
                      const platform::base::TFormatSettings& settings = platform::base::FormatSettings());
std::string DrCrText(double value);

// True when the connection's user works in an administration role: the
// roles that may change the table configuration, the database's owner and
// SYSDBA. The server decides from its own rights, not from any setting.
bool HasAdministrationRights(platform::db::TIBDatabase& db);

// The session: the connection, its shared transactions and statements, and
// the state read at the connect.
class Tdm
{
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // The version of the schema this program works with.
    static constexpr const char* SchemaVersion = "0.95";
    static constexpr int CommitInterval = 60000; // ms between periodic commits

    std::unique_ptr<platform::db::TIBDatabase> DB;
    std::unique_ptr<platform::db::TIBTransaction> trRead;
    std::unique_ptr<platform::db::TIBTransaction> trWrite;
    std::unique_ptr<platform::db::TIBTransaction> trUSER;
    std::unique_ptr<platform::db::TIBSQL> qeGenID;
    std::unique_ptr<platform::db::TIBSQL> qeRead;
    std::unique_ptr<platform::db::TIBSQL> qeWrite;
    // Runs tmCommitTimer every CommitInterval.
    std::unique_ptr<platform::os::TTimer> tmCommit;
    // The system's small object, group and tree images.
    std::unique_ptr<platform::ui::TImageList> ilMain;

    // Asks for the connection parameters (the login dialog); false cancels.
    // Without it DB is opened with the parameters it holds.
    std::function<bool(platform::db::TIBDatabase&)> OnLogin;
    // Selects the ledger in the calendar's list; false when it is not there.
    std::function<bool(int)> OnSelectReflection;

    // The session start. A cancelled login raises the silent abort; any
    // failure disconnects and goes on to the caller.
    void Connect();
    void Disconnect();
    // Help file of the locale's language, else the English one.
    void SetHelpFile();
    // The help file of that kind ("ovm": the program, "lang": the script
    // language) in the locale's language, else the English one.
    std::string LocaleHelpFile(const std::string& kind);
    const std::string& HelpFile() const { return m_helpFile; }
    // The folder the help folder lives in (the program's folder).
    std::string ProgramFolder;

    int GenId(const std::string& generatorName);
    int NewObjectId() { return GenId("gen_obj"); }
    int NewSystemId() { return GenId("KSN$GEN_SYSTEM"); }
    void SetReflection(int id);
    void SetWorkDate(platform::base::TDateTime date) { m_workDate = date; }
    static int ObjectImageIndex(int32_t flags);

    void GetTableFieldNames(const std::string& tableName, platform::base::TStringList& list);
    void GetTableNames(platform::base::TStringList& list, bool withSystem);
    std::string SysTitleSelect(const std::string& idExpr, const std::string& alias) const;
    std::string ObjTitleSelect(const std::string& idExpr, const std::string& alias) const;
    void GetLangIdText(std::string& s) const;
    void GetChildTitles(int objectId, TNameIdList& list);
    void GetObjectTitle(int objectId, std::string& title);
    void GetAccountName(int accountId, std::string& name);
    void GetTableStyles(const std::string& masterName, TNameIdList& list);
    // True when no base table of that name exists.
    bool TableMissing(platform::db::TIBSQL& query, const std::string& tableName);
    std::string FieldTypeName(TTableConf* table, const std::string& fieldName);
    void ResetTableConf(const std::string& tableName);

    void PrepareSetVar(platform::db::TIBSQL& query, int ownerID, int keyID, const std::string& varName);
    void SetVarText(platform::db::TIBSQL& query, int ownerID, int keyID, const std::string& varName,
                    const std::string& text);
    void SetVarObject(platform::db::TIBSQL& query, int ownerID, int keyID, const std::string& varName, int objID);
    void WriteSysTranslation(platform::db::TIBSQL& query, const std::string& tableName, int id,
                             const std::string& title, const std::string& extra1, int langId);
    void SaveSysTranslation(const std::string& tableName, int id, const std::string& title,
                            const std::string& extra1, int langId);
    void UpdateTranslation(int objId, const std::string& title, int langId);

    // The timer's work: refreshes the read snapshot after new read SQL, but
    // never while a cursor on the read transaction is open.
    void tmCommitTimer();
    // Statements of other modules that read on trRead; the periodic commit
    // waits while any of them is open.
    void AddReadCursor(platform::db::TIBSQL* statement);
    void RemoveReadCursor(platform::db::TIBSQL* statement);

    // The process-wide registries at "Window Size" and "Designer".
    TKsRegistry& WindowSizeRegistry();
    TKsRegistry& DesignerRegistry();

    bool ReadSQLChanged() const { return m_readSQLChanged; }
    int ReflectionId() const { return m_reflectionId; }
    TKestrinUsers* Users() const { return m_users.get(); }
    const std::string& UserName() const { return m_userName; }
    int UserID() const { return m_userID; }
    int UserGID() const { return m_userGID; }
    platform::base::TDateTime WorkDate() const { return m_workDate; }
    TEvalLanguage& Lang() { return m_lang; }
    TKsRegistry* Registry() const { return m_registry.get(); }
    TTableSet& TableSet() { return *m_tableSet; }
    const std::string& DBGUID() const { return m_dbGUID; }
    const std::string& DBTitle() const { return m_dbTitle; }
    int UserMenuId() const { return m_userMenuId; }
    int UserHomeId() const { return m_userHomeId; }
    int UserRootId() const { return m_userRootId; }
    int AccountRootId() const { return m_accountRootId; }

private:
    void ReadSession();
    void ReadUser(const char* whereName);
    TKsRegistry& OpenSharedRegistry(std::unique_ptr<TKsRegistry>& registry, const char* key);

    bool m_readSQLChanged = false;
    int m_reflectionId = 0;
    std::unique_ptr<TKestrinUsers> m_users;
    std::string m_userName;
    int m_userID = 0;
    int m_userGID = 0;
    platform::base::TDateTime m_workDate = 0;
    TEvalLanguage m_lang;
    std::unique_ptr<TKsRegistry> m_registry;
    std::unique_ptr<TKsRegistry> m_windowSizeRegistry;
    std::unique_ptr<TKsRegistry> m_designerRegistry;
    std::unique_ptr<TTableSet> m_tableSet;
    std::string m_dbGUID;
    std::string m_dbTitle;
    int m_userMenuId = 0;
    int m_userHomeId = 0;
    int m_userRootId = 0;
    int m_accountRootId = 0;
    std::string m_helpFile;
    std::vector<platform::db::TIBSQL*> m_readCursors;
};

// The session's one instance, set while a Tdm exists.
extern Tdm* dm;


} // namespace orv::core
