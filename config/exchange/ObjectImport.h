#pragma once

// Internal to the data exchange: the import of the "OBJECT" section. Its
// passes place the objects and write their definitions, names and entries;
// its data rows and detail rows are written apart, pass after pass, until
// no more can be written.

#include "config/exchange/ExchangeElements.h"
#include "config/exchange/ExchangeTables.h"
#include "config/exchange/TDataFile.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orv::config {

// A value of a row that its column cannot take; the message names the column.
class TColumnRefused : public Exception
{
public:
    using Exception::Exception;
};

// Later by more than a second: the grain of the change dates compared.
inline bool Later(double a, double b) { return a - b > 1.0 / 86400.0; }

struct TStat
{
    int Inserted = 0, Updated = 0, Deleted = 0;
};

class TObjectImport
{
public:
    TObjectImport(TImportRun& run, TXMLNode* section) : m_run(run), m_tr(run.Transaction()), m_section(section),
                                                         m_tables(run.Transaction()), m_pool(run.Transaction())
    {
    }

    void Run();

private:
    void RunObjects();
    // Rows inserted, updated and deleted per table.
    void LogStatistics();
    // The passes: objects placed, with their definitions, names and entries.
    void Resolve(std::vector<TXMLObject*>& pending);
    std::vector<std::pair<TXMLID*, TXMLDB*>> ForeignIdentities(TXMLObject* o);
    void LinkNew(TXMLObject* o);
    void Existing(TXMLObject* o);
    // True when this object changed here after the version of it that the
    // sender last took from here, and there as well.
    bool ChangedHereSinceSenderTook(TXMLObject* o, double local);
    static bool IsAccount(TXMLObject* o);
    // Their titles, a line each, under a warning's headline.
    std::string TitleLines(const std::vector<TXMLObject*>& objects);
    void LogObjects(const std::string& headline, const std::vector<TXMLObject*>& objects);
    void ImportGroupDefinition(TXMLObject* o);
    // Notes the tables of a view's master for trigger rebuild.
    void TouchViewTables(int viewId);
    void ImportClassVariables(TXMLObject* o);
    bool InsertAccount(TXMLObject* o);
    void ImportNames(TXMLObject* o);
    // The local name group an incoming name belongs to; 0, the common
    // group, when it is missing.
    int NameGroupOf(TXMLObject* o, TXMLOBJECTNAME* n);
    // Names of the object here in the groups the file's version speaks for
    // that it lacks there: deleted, or, with keep, only told (a namesake
    // found here by its name keeps them).
    bool DropClearedNames(TXMLObject* o, bool keep = false);
    bool ImportEntries(TXMLObject* o);

    // Data rows and the rows of detail tables.
    void CheckFolderMaster(TXMLObject* o);
    bool WriteRows(std::vector<TXMLNode*>& list, bool insert);
    // A column's value from a row; Absent when the row has no attribute
    // for it (the sender's value was NULL).
    struct TValue
    {
        const TTableInfo::TColumn* first;
        std::string second;
        bool Absent = false;
    };
    using TValues = std::vector<TValue>;
    void Bind(TExchangeQuery& q, const TValues& values);
    TValues Values(core::TXMLAttrNode* attrs, const TTableInfo& table, const std::set<std::string>& skip);
    std::map<std::string, std::string> LocalRow(TExchangeQuery& q, const TTableInfo& d, const std::string& refobj,
                                                bool withRefs);
    std::map<std::string, std::string> IncomingRow(core::TXMLAttrNode* attrs, const TTableInfo& d,
                                                   const std::string& refobj);
    static std::set<std::string> SentColumns(TXMLDATA_TABLE* item, const std::vector<TXMLNode*>& incoming);
    std::string DetailRefColumn(const std::string& master, const std::string& name);
    bool StampsItsObject(const TTableInfo& d);
    bool PairLocalRows(TXMLDATA_TABLE* item, const TXMLObject& o, const TTableInfo& d, const std::string& refColumn,
                       const std::vector<TXMLNode*>& incoming);
    // The rows of d of the object :OBJID, as "T".
    std::string ObjectRows(const TTableInfo& d, const std::string& refColumn);
    bool WriteDetail(TXMLDATA_TABLE* item);
    int NextItemNumber(const TTableInfo& d, int objectId);
    bool WriteRow(TXMLNode* row, bool insert);
    void LogFailed(const std::string& headline, const std::string& prefix, const std::vector<TXMLNode*>& rows);
    // Why a row of table could not be written, naming its column when known.
    static std::string RowError(const std::string& table, const std::exception& e);
    // The objects whose rows are left over are refused with them: the
    // import runs again without them.
    bool RefuseObjectsOf(const std::vector<TXMLNode*>& rows);
    void LogRefusedObjects(const std::vector<TXMLObject*>& refused);

    TImportRun& m_run;
    TIBTransaction& m_tr;
    TXMLNode* m_section;
    TTableCache m_tables;
    using TPooled = TQueryPool::TLease;
    TQueryPool m_pool;
    std::vector<TXMLObject*> m_new, m_updated;
    std::map<TXMLNode*, std::string> m_errors;
    std::map<std::string, TStat> m_stats;
    std::vector<TXMLNode*> m_droppedDetails;
    std::vector<TXMLObject*> m_accounts, m_accountsUnderRoot, m_accountsNotUpdated, m_failedVariables;
    std::vector<TXMLObject*> m_groupDefinitions;
    struct TGroup
    {
        std::string Master, Title;
        bool Warned = false;
    };
    std::map<int, TGroup> m_groups;
    std::map<std::pair<std::string, std::string>, std::string> m_refColumns;
    // Incoming rows of a whole set that update a row here (by its key).
    std::map<TXMLNode*, std::string> m_replaces;
    // Item numbers taken for rows not written yet.
    std::map<TXMLNode*, int> m_itemNumbers;
    std::map<std::string, bool> m_stamping;
    std::set<std::string> m_unmarkedWarned;
    // Namesakes that kept rows of their own beside the file's: they now
    // differ from the sender's version, so they keep the stamp of this
    // change instead of the sender's, and the next version from there is
    // a conflict rather than a whole set that drops those rows.
    std::set<TXMLObject*> m_keptOwnRows;
};

} // namespace orv::config
