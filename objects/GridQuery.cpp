/*
 * Builds the grid's query for a group on the configured table, aliased M, adding fields, ordering
 * and WHERE clauses with named parameters. With a shown table name, the roles found in the table
 * conf pick the fields and the order. Without one, a fixed set of columns is used. The language,
 * reference and key fields then add their filters and fields in both cases.
 */
#include "objects/GridQuery.h"

#include "objects/GroupCache.h"
#include "objects/ViewConfiguration.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"

namespace orv::objects {

void BuildGridQuery(TSharedConf& conf, const TGroupInfo& info, const TDesignedColumn& designed)
{
    core::TTableConf& t = *conf.TableConf;
    core::TGenSQL& q = *conf.Query;
    const std::string& r = conf.RefObjField;
    const std::string id = t.IDField(), gid = t.GIDField(), date = t.DateField(), number = t.NumberField();
    const std::string itemID = t.ItemIDField(), lang = t.LangIDField(), flags = t.FlagsField();

    q.AddTable(t.Name, "M", 0);
    const bool objectTable = !id.empty();
    if (!conf.ShownTableName.empty()) {
        for (int i = 0; i < t.FieldCount(); ++i) {
            core::TKsDicField* f = t.GetField(i);
            // The group and reference fields are skipped here because they are added further down
            // with their own arguments.
            if (f->Name == gid || (!r.empty() && f->Name == r))
                continue;
            // The key, flags, item and language fields are fetched whether they are shown or not.
            const bool role = f->Name == id || f->Name == flags || f->Name == itemID || f->Name == lang;
            // When a designed-column test is given, it alone decides which fields are shown;
            // without one, fields with a non-negative Number are shown.
            const bool shown = designed ? designed(f->Name) : f->Number >= 0;
            if (role || shown)
                conf.AddQueryField(f->Name);
        }
        if (objectTable) {
            if (!date.empty()) {
                q.AddOrderBy("M." + gid);
                q.AddOrderBy("M." + date);
                // The date range parameters FROM_DATE and TO_DATE apply only when the group has
                // gfDateRange.
                if (info.Flags & gfDateRange) {
                    q.AddWhere("M." + date + ">=:FROM_DATE", "M");
                    q.AddWhere("M." + date + "<=:TO_DATE", "M");
                }
            }
            if (!number.empty()) {
                q.AddOrderBy("M." + gid);
                q.AddOrderBy("M." + number);
            }
        } else if (!itemID.empty()) {
            q.AddOrderBy("M." + itemID);
        }
    } else {
        // Fixed columns: rows are ordered by GID and FG, only FG=0 rows are taken, and the date,
        // number and name columns follow the group's flags.
        q.AddOrderBy("M.GID");
        q.AddOrderBy("M.FG");
        if (info.Flags & gfShowDate) {
            q.AddField("XDATE", "M", "", 0);
            q.AddOrderBy("M.XDATE");
        }
        if (info.Flags & gfShowNumber) {
            q.AddField("NUMBER", "M", "", 0);
            q.AddOrderBy("M.NUMBER");
        }
        if (info.Flags & gfShowName)
            q.AddField("OBJ_NAME", "M", "", 0);
        q.AddField("TITLE", "M", "", 0);
        q.AddWhere("M.FG=0", "M");
        if (info.Flags & gfDateRange) {
            q.AddWhere("M.xDate>=:FROM_DATE", "M");
            q.AddWhere("M.xDate<=:TO_DATE", "M");
        }
        q.AddOrderBy("M.TITLE");
    }
    if (!lang.empty()) {
        q.AddWhere("M." + lang + "=:" + lang, "M");
        q.AddField(lang, "M", "", 1);
    }
    if (!r.empty()) {
        q.AddWhere("M." + r + "=:" + r, "M");
        // The reference field gets 1 as its last argument only when the table has no item
        // generator; the language field and the ID always get 1.
        q.AddField(r, "M", "", t.ItemGenerator().empty() ? 1 : 0);
        q.AddOrderBy("M." + r);
    }
    if (objectTable) {
        q.AddField(id, "M", "", 1);
        q.AddField(gid, "M", "", 0);
        // Rows are limited to one group unless a reference field selects them and DefaultGroup is
        // 0.
        if (r.empty() || conf.DefaultGroup != 0)
            q.AddWhere("M." + gid + "=:" + gid, "M");
    } else if (itemID.empty()) {
        // A table with neither an ID nor an item ID field sets AllKeys on the query.
        q.AllKeys = true;
    }
}

} // namespace orv::objects
