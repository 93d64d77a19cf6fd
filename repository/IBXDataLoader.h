#pragma once

#include "script/EvalClassLoader.h"

#include <memory>
#include <string>

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::repository {

// The resource name under which the designers write a class's design.
inline constexpr const char* kFormResourceName = "AbstractFrame";

// A row cursor over an open select of the store. Each cursor owns its
// statement, so a reader holding one never sees it reused under him.
class TIBXDataLoader : public script::TDataLoader
{
public:
    explicit TIBXDataLoader(std::unique_ptr<platform::db::TIBSQL> query);
    ~TIBXDataLoader() override;

    void ReadStream(const std::string& field, platform::base::TStream& stream, bool convert) override;
    std::string ReadString(const std::string& field) override;
    int ReadInteger(const std::string& field) override;
    double ReadFloat(const std::string& field) override;
    void Next() override;
    bool Eof() override;
    void Close() override;

private:
    std::unique_ptr<platform::db::TIBSQL> m_query;
};

} // namespace orv::repository
