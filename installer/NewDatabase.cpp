#include "installer/NewDatabase.h"

#include "installer/BuiltinScripts.h"
#include "installer/SQLInstaller.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

void CreateMissingRoles(TIBDatabase& db, TIBTransaction& tr, const TStringList& roles)
{
    TIBSQL sql(&db, &tr);
    for (const std::string& role : roles.Items()) {
        tr.StartTransaction();
        CreateRoleIfMissing(sql, role);
        tr.Commit();
    }
}

} // namespace

bool CreateRoleIfMissing(TIBSQL& sql, const std::string& role)
{
    if (!IsPlainIdentifier(role))
        throw Exception("Invalid role name: " + role);
    sql.SetParamCheck(true);
    sql.SetSQL("select count(*) from rdb$roles where rdb$role_name = :NAME");
    sql.ParamByName("NAME").SetAsString(UpperCase(role));
    sql.ExecQuery();
    const bool exists = sql.Fields(0).AsInteger() > 0;
    sql.Close();
    if (exists)
        return false;
    sql.SetSQL("create role " + role);
    sql.ExecQuery();
    return true;
}

void CreateNewDatabase(const TNewDatabaseSettings& settings)
{
    TSQLInstaller runner;
    runner.SetDialect(settings.Dialect);
    runner.SetApplicationRoles(settings.ApplicationRoles);
    runner.SetAdministrationRoles(settings.AdministrationRoles);
    if (runner.ApplicationRoles().Empty())
        throw Exception("No application role is set");
    if (runner.AdministrationRoles().Empty())
        throw Exception("No administration role is set");
    runner.SetCollation(settings.Collation);
    const bool d1 = settings.Dialect == 1;
    runner.SetAmountType(settings.AmountType.empty() ? (d1 ? "double precision" : "numeric(18,2)")
                                                     : settings.AmountType);
    runner.SetQuantityType(settings.QuantityType.empty() ? (d1 ? "double precision" : "numeric(18,3)")
                                                         : settings.QuantityType);

    TIBDatabase db;
    db.SetDatabaseName(settings.Path);
    db.SetUserName(settings.UserName);
    if (!settings.Password.empty())
        db.SetPassword(settings.Password);
    db.SetCharacterSet(settings.CharacterSet);
    db.CreateDatabase(settings.PageSize, settings.Dialect, settings.CharacterSet);

    TIBTransaction tr(&db);
    TIBSQL sql(&db, &tr);
    sql.SetParamCheck(false);
    try {
        TStringList allRoles = runner.ApplicationRoles();
        for (const std::string& role : runner.AdministrationRoles().Items())
            if (allRoles.IndexOf(role) < 0)
                allRoles.Add(role);
        CreateMissingRoles(db, tr, allRoles);

        runner.SetConnection(&db, &tr, &sql);
        std::string errorText;
        try {
            runner.SetStream(OpenBuiltinScript(TBuiltinScript::RPS_SQL_TEXT));
            runner.Run(errorText);
            runner.SetStream(OpenBuiltinScript(TBuiltinScript::KESTRIN_SQL_TEXT));
            runner.Run(errorText);
            runner.SetStream(nullptr);
            if (tr.InTransaction())
                tr.Commit();
        } catch (const Exception&) {
            if (!errorText.empty())
                throw Exception(errorText);
            throw;
        }
    } catch (...) {
        // Leave no half-made database behind; the first error is the one to report.
        try {
            if (tr.InTransaction())
                tr.Rollback();
            db.DropDatabase();
        } catch (const Exception&) {
        }
        throw;
    }
    db.Close();
}

} // namespace orv::installer
