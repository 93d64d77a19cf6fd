#pragma once

// Internal to the data exchange: the import of the "OBJECT" section. Its
// passes place the objects and write their definitions, names and entries;
// its data rows and detail rows are written apart, pass after pass, until
// no more can be written.

#include "config/ExchangeElements.h"
#include "config/ExchangeTables.h"
#include "config/TDataFile.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orv::config {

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
    // The passes: objects placed, with their definitions, names and entries.
    void Resolve(std::vector<TXMLObject*>& pending);
    std::vector<std::pair<TXMLID*, TXMLDB*>> ForeignIdentities(TXMLObject* o);
    void LinkNew(TXMLObject* o);
    void Existing(TXMLObject* o);
    static bool IsAccount(TXMLObject* o);
    void LogObjects(const std::string& headline, const std::vector<TXMLObject*>& objects);
    void ImportGroupDefinition(TXMLObject* o);
    // Notes the tables of a view's master for trigger rebuild.
    void TouchViewTables(int viewId);
    void ImportClassVariables(TXMLObject* o);
    bool InsertAccount(TXMLObject* o);
    void ImportNames(TXMLObject* o);
    void ImportEntries(TXMLObject* o);

    // Data rows and the rows of detail tables.
    void CheckFolderMaster(TXMLObject* o);
    bool WriteRows(std::vector<TXMLNode*>& list, bool insert);
    using TValues = std::vector<std::pair<const TTableInfo::TColumn*, std::string>>;
    void Bind(TExchangeQuery& q, const TValues& values);
    TValues Values(core::TXMLAttrNode* attrs, const TTableInfo& table, bool insert, const std::set<std::string>& skip);
    std::map<std::string, std::string> LocalRow(TExchangeQuery& q, const TTableInfo& d, const std::string& refobj);
    std::string DetailRefColumn(const std::string& master, const std::string& name);
    bool WriteDetail(TXMLDATA_TABLE* item);
    bool WriteRow(TXMLNode* row, bool insert);
    void LogFailed(const std::string& headline, const std::string& prefix, const std::vector<TXMLNode*>& rows);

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
};

} // namespace orv::config
