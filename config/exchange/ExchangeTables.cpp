// Tables of objects' rows as the catalogue and the configuration describe
// them, and the data-file texts of their column values.
#include "config/exchange/ExchangeTables.h"

#include "config/exchange/DataExchange.h"

#include "platform/base/NumberText.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <cmath>
#include <cstdio>

namespace orv::config {

// Removes only trailing blanks, such as the padding of fixed-length CHAR values like catalogue
// names. Leading blanks stay.
std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Answers from the cache when it can. Otherwise it asks the catalogue for the relation, reads the
// role columns from KSN$TABLE and the stored columns in position order, then caches the result.
const TTableInfo* TTableCache::Find(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = m_tables.find(name);
    if (it != m_tables.end())
        return it->second.get();
    std::unique_ptr<TTableInfo> info;
    const std::string relation = m_catalogue.FindRelation(name);
    if (!relation.empty()) {
        info = std::make_unique<TTableInfo>();
        info->Name = relation;
        TExchangeQuery roles(m_tr, "select FIELD_ID, FIELD_GID, FIELD_ITEMID from KSN$TABLE where TABLENAME=:T");
        roles.Str("T", relation);
        // Without a KSN$TABLE row the id, group and item-id column names stay empty.
        if (roles.Open()) {
            info->IdColumn = Trimmed(roles.S("FIELD_ID"));
            info->GroupColumn = Trimmed(roles.S("FIELD_GID"));
            info->ItemIdColumn = Trimmed(roles.S("FIELD_ITEMID"));
        }
        TExchangeQuery cols(m_tr,
                            "select R.RDB$FIELD_NAME NAME, F.RDB$FIELD_TYPE FTYPE, F.RDB$FIELD_SCALE FSCALE, "
                            "coalesce(F.RDB$CHARACTER_LENGTH, 0) CLEN, "
                            "coalesce(R.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) NN, N.GID NGID, "
                            "R.RDB$FIELD_SOURCE DOMAIN_NAME, iif(F.RDB$COMPUTED_BLR is null, 0, 1) COMPUTED "
                            "from RDB$RELATION_FIELDS R join RDB$FIELDS F on F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE "
                            "left outer join KSN$FIELDS N on N.TABLENAME=R.RDB$RELATION_NAME and "
                            "N.FIELDNAME=R.RDB$FIELD_NAME where R.RDB$RELATION_NAME=:T "
                            "order by R.RDB$FIELD_POSITION");
        cols.Str("T", relation);
        for (bool row = cols.Open(); row && !cols.Eof(); cols.Next()) {
            // Computed columns never enter Columns, so TTableInfo::Find returns nullptr for them.
            if (cols.I("COMPUTED"))
                continue;
            TTableInfo::TColumn c;
            c.Name = Trimmed(cols.S("NAME"));
            c.Type = cols.I("FTYPE");
            c.Scale = cols.I("FSCALE");
            c.Length = cols.I("CLEN");
            c.NotNull = cols.I("NN") != 0;
            // The left join gives NULL, read as 0, when KSN$FIELDS has no row for the column, so
            // only a row with a nonzero GID marks an object reference.
            c.ObjectRef = cols.I("NGID") != 0;
            c.Filter = Trimmed(cols.S("DOMAIN_NAME")) == "KSN$DM_FILTER_ID";
            c.ClassName = Trimmed(cols.S("DOMAIN_NAME")) == "KSN$DM_CLASS";
            info->Columns.push_back(c);
        }
    }
    // A nullptr result is cached too, so a name the catalogue lacks is not queried again. The key
    // is the name as given, not the resolved relation.
    return (m_tables[name] = std::move(info)).get();
}

bool ColumnText(const TIBXSQLVAR& v, const TTableInfo::TColumn* c, std::string& text)
{
    if (v.IsNull())
        return false;
    // Without column information the value is read as plain text.
    const int type = c ? c->Type : 0;
    if (IsDateType(type)) {
        text = DateTimeText(v.AsDateTime());
    } else if (type == TypeDouble || type == TypeFloat) {
        text = platform::base::NumberText(v.AsDouble());
    } else {
        text = v.AsString();
    }
    return true;
}

void CheckFits(TIBTransaction& tr, const std::string& table, const std::string& column, const std::string& value)
{
    if (value.empty())
        return;
    TExchangeQuery q(tr, "select F.RDB$CHARACTER_LENGTH CLEN from RDB$RELATION_FIELDS R join RDB$FIELDS F on "
                         "F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE where R.RDB$RELATION_NAME=:T and R.RDB$FIELD_NAME=:C");
    q.Str("T", table).Str("C", column);
    // A column without a character length, or with a length of 0, accepts any text.
    if (!q.Open() || q.IsNull("CLEN"))
        return;
    const int length = q.I("CLEN");
    // A 50-character value shows its first 40 characters followed by "...".
    if (length > 0 && value.size() > static_cast<size_t>(length))
        throw Exception("the " + column + " \"" + value.substr(0, 40) + (value.size() > 40 ? "..." : "") + "\" has " +
                        std::to_string(value.size()) + " characters; column " + column + " of " + table + " holds " +
                        std::to_string(length));
}

std::string MasterTableOf(TIBTransaction& tr, const std::string& master)
{
    if (master.empty())
        return {};
    TExchangeQuery q(tr, "select TABLENAME from KSN$TABLEMASTER where NAME=:N");
    q.Str("N", master);
    return q.Open() ? Trimmed(q.S("TABLENAME")) : std::string();
}

std::string MasterOfObject(TIBTransaction& tr, int id)
{
    // The outer joins keep the object's row when no view is found, so a known object without a
    // view gives "", the same as an unknown id.
    TExchangeQuery q(tr, "select V.MASTERNAME from KSN$OBJ O left outer join KSN$GetObjView(O.ID) G on 1=1 "
                         "left outer join KSN$TableView V on V.ViewID=G.ViewID where O.ID=:ID");
    q.Int("ID", id);
    return q.Open() ? Trimmed(q.S("MASTERNAME")) : std::string();
}

std::string DateTimeText(double value)
{
    // Ten-thousandths of a second, the server's own precision.
    const long long ticks = std::llround(value * 864000000.0);
    // Example: 0.5 days plus 1.5 s is 432015000 ticks, so 43201 seconds and fraction 5000, giving
    // ".5000". Division truncates toward zero, so -5 ticks gives fraction -5. The borrow below
    // turns that into second -1 with fraction 9995.
    long long seconds = ticks / 10000, fraction = ticks % 10000;
    if (fraction < 0) {
        fraction += 10000;
        --seconds;
    }
    std::string text = core::XMLDateTimeToStr(static_cast<double>(seconds) / 86400.0);
    if (fraction) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%04lld", fraction);
        text += buffer;
    }
    return text;
}

double DateTimeFromText(const std::string& text)
{
    // A fraction is looked for only after the 17 characters of YYYYMMDDTHH:NN:SS, and only when
    // 'T' sits at index 8.
    const size_t dot = text.size() > 17 && text[8] == 'T' ? text.find('.', 17) : std::string::npos;
    if (dot == std::string::npos)
        return core::XMLStrToDateTime(text);
    const std::string digits = text.substr(dot + 1);
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw Exception("'" + text + "' is not a valid date and time");
    int fraction = std::stoi(digits);
    // Pads to ten-thousandths: ".5" reads as 5 and becomes 5000.
    for (size_t i = digits.size(); i < 4; ++i)
        fraction *= 10;
    const double base = core::XMLStrToDateTime(text.substr(0, dot));
    // For a negative base the fraction is subtracted, so it moves the value away from zero, as it
    // does for a positive base.
    return base + (base < 0 ? -1 : 1) * fraction / 864000000.0;
}

} // namespace orv::config
