#pragma once

// The id mapping of one import: turns the object references and identities
// of a data file into local ids, creates object rows and replication links,
// writes titles and inserts missing dictionary fields. Everything runs on
// the import's one transaction.

#include "config/exchange/ExchangeElements.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::db {
class TIBTransaction;
}

namespace orv::config {

class TdmImp
{
public:
    using TWarning = std::function<void(const std::string&)>;

    // databaseSection may be nullptr (a file without DB elements); the own
    // GUID is read from the database.
    TdmImp(platform::db::TIBTransaction& transaction, core::TXMLNode* databaseSection,
           const TExchangeLanguages& languages, TWarning warning);
    ~TdmImp();
    TdmImp(const TdmImp&) = delete;
    TdmImp& operator=(const TdmImp&) = delete;

    platform::db::TIBTransaction& Transaction() { return m_transaction; }
    const std::string& OwnGUID() const { return m_ownGUID; }
    const TExchangeLanguages& Languages() const { return m_languages; }
    void SetDatabaseSection(core::TXMLNode* section) { m_databaseSection = section; }

    int NewObjectId();
    int NewSystemId();

    // The DB element numbered number; refused when there is none. A foreign
    // database's local generator id is looked up on first use.
    TXMLDB* FindDatabase(int number);
    // 0 for no object; an object of the file gives its local id; an id of
    // this database gives itself when the object exists (a warning and 0
    // otherwise); a foreign id goes through KSN$RPL_OBJ (0 without a link).
    int LocalObjectId(const std::string& ref);
    // The object of the file that ref names; nullptr when it names none.
    TXMLObject* FileObject(const std::string& ref) const;

    bool FindLocalObject(TXMLObject* obj);
    int InsertObject(TXMLObject* obj);
    bool InsertLink(TXMLObject* obj, TXMLID* identity, TXMLDB* database);
    bool UpdateLink(TXMLObject* obj, TXMLID* identity, TXMLDB* database);

    void ImportObjectTranslations(TXMLObject* obj);
    void ImportSysTranslations(const core::TXMLNode* node, int id, const std::string& tableName);
    void ImportTableFields(TXMLTABLECONF* tableConf, const std::string& tableName);
    int StyleId(const std::string& styleName, const std::string& masterName);

    // Language ids and titles of the counting TRANSLATE children of node.
    struct TTitle
    {
        int LangId;
        std::string Title, Extra1;
    };
    std::vector<TTitle> CountingTitles(const core::TXMLNode* node) const;

private:
    void LinkParams(class TExchangeQuery& q, TXMLObject* obj, TXMLID* identity, TXMLDB* database);

    platform::db::TIBTransaction& m_transaction;
    std::unique_ptr<class TQueryPool> m_pool;
    core::TXMLNode* m_databaseSection;
    const TExchangeLanguages& m_languages;
    TWarning m_warning;
    std::string m_ownGUID;
};

// The exchange languages of a database: codes from VL_LANGUAGE; the default
// code is the database's default language code, else the user's locale's
// three-letter language abbreviation.
TExchangeLanguages ReadExchangeLanguages(platform::db::TIBTransaction& transaction);

// The GUID and title of the database (KSN$DATABASE).
void ReadDatabaseIdentity(platform::db::TIBTransaction& transaction, std::string& guid, std::string& title);

} // namespace orv::config
