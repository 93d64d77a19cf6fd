/*
 * Turns a stored filter item into a where-clause condition after checking each part: the alias,
 * field and variable names must be identifiers, and the operator one of a fixed list compared
 * trimmed and upper-cased. A failed check throws with a message naming the item.
 */
#include "config/rules/FilterCondition.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <cctype>

using orv::platform::base::Exception;
using orv::platform::base::Trim;
using orv::platform::base::UpperCase;

namespace orv::config::rules {

namespace {

bool IsIdentifier(const std::string& s)
{
    // An identifier here is 1 to 31 characters, a letter first, then letters, digits, '_' or '$':
    // "A1_$" passes, "1A" and "A-B" fail.
    if (s.empty() || s.size() > 31 || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            return false;
    return true;
}

void CheckName(const std::string& what, const std::string& name)
{
    if (!IsIdentifier(name))
        throw Exception("Filter item: \"" + name + "\" is no valid " + what + ".");
}

} // namespace

bool IsFilterOperator(const std::string& op)
{
    const std::string u = UpperCase(Trim(op));
    for (const char* known : {"=", "<>", ">=", "<=", ">", "<", "LIKE", "U_LIKE", "STARTING WITH", "CONTAINING"})
        if (u == known)
            return true;
    return false;
}

std::string FilterCondition(const std::string& alias, const std::string& field, const std::string& op,
                            const std::string& paramName)
{
    const std::string a = Trim(alias), f = Trim(field), n = Trim(paramName);
    // An empty alias is allowed and leaves the column unqualified.
    if (!a.empty())
        CheckName("table alias", a);
    CheckName("field name", f);
    CheckName("variable name", n);
    if (!IsFilterOperator(op))
        throw Exception("Filter item " + n + ": unknown operator \"" + op + "\".");
    const std::string column = a.empty() ? f : a + "." + f;
    const std::string u = UpperCase(Trim(op));
    // Only the column is upper-cased; the parameter is compared as given.
    if (u == "U_LIKE")
        return "UPPER(" + column + ") LIKE :" + n;
    // Other operators keep the item's own spelling, trimmed: " like " on field F, alias T and name
    // P gives "T.F like :P".
    return column + " " + Trim(op) + " :" + n;
}

} // namespace orv::config::rules
