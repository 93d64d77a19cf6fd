// libFuzzer target for the installer's script runner: any bytes split into
// statements (terminators, SET TERM, directives, comments, literals,
// placeholders, role markers) without a crash or an endless loop, each
// statement non-blank, and the texts shown for a refused statement never
// fail.

#include "installer/SQLInstaller.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/db/IBSQLMonitor.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace orv::installer;
using orv::platform::base::Exception;
using orv::platform::base::TMemoryStream;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSQLInstaller runner;
    runner.SetApplicationRoles("APP_ONE, APP_TWO");
    runner.SetAdministrationRoles("ADM");
    runner.SetAmountType("numeric(18,2)");
    runner.SetQuantityType("numeric(18,3)");
    runner.SetCollation("PXW_CYRL");
    runner.SetDialect(size % 2 ? 1 : 3);
    runner.SetStream(std::make_unique<TMemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
    std::string errorText;
    // Each statement takes at least one byte of the script, and a role
    // marker repeats it at most once per role.
    for (size_t guard = 0; guard <= 4 * size + 4; ++guard) {
        std::string statement;
        try {
            statement = runner.ReadStatement(errorText);
        } catch (const Exception&) {
            return 0;
        }
        if (statement.empty())
            return 0;
        if (statement.find_first_not_of(" \t\r\n") == std::string::npos)
            std::abort(); // blanks are no statement
        (void)orv::platform::db::MonitorSQLText(statement);
        (void)orv::platform::db::MaskSQLError(statement, "Dynamic SQL Error " + statement);
    }
    std::abort(); // more statements than the script can hold
}
