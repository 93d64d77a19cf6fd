#pragma once

// The sales fixture with a second database beside it, from the same schema
// template, and the export and import of objects between the two.

#include "config/exchange/DataExchange.h"
#include "config/TDataManager.h"
#include "config/tests/SalesFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orv::config::test {

class TwoDatabaseTest : public SalesTest
{
protected:
    void TearDown() override
    {
        UseDatabase(nullptr);
        if (m_target && m_target->Connected())
            m_target->Close();
        m_target.reset();
        m_targetFolder.reset();
        SalesTest::TearDown();
    }

    // Opens the second database, a fresh file in a folder of its own.
    platform::db::TIBDatabase& OpenTarget(const std::string& fileName)
    {
        m_targetFolder = std::make_unique<platform::db::test::TTempFolder>();
        const std::string path = m_targetFolder->File(fileName);
        std::filesystem::copy_file(schema::test::SchemaTemplate(Dialect()), path);
        m_target = std::make_unique<platform::db::TIBDatabase>();
        m_target->SetDatabaseName(path);
        m_target->SetUserName("SYSDBA");
        m_target->SetCharacterSet("WIN1251");
        m_target->Open();
        return *m_target;
    }

    std::string Export(platform::db::TIBDatabase& db, const std::vector<int>& ids)
    {
        TDataFile file;
        file.OpenDataText("");
        platform::db::TIBTransaction tr(&db);
        tr.StartTransaction();
        TDataExporter exporter(file, tr);
        for (int id : ids)
            exporter.ExportObject(id);
        tr.Commit();
        return file.SaveToString();
    }

    // Imports into db; the log's lines.
    std::vector<std::string> Import(platform::db::TIBDatabase& db, const std::string& text,
                                    const TImportOptions& options = {})
    {
        TDataFile file;
        std::vector<std::string> log;
        file.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
        file.OpenDataText(text);
        file.ImportData(db, options, false, m_registry);
        return log;
    }

    TSectionRegistry m_registry;
    std::unique_ptr<platform::db::test::TTempFolder> m_targetFolder;
    std::unique_ptr<platform::db::TIBDatabase> m_target;
};

} // namespace orv::config::test
