/*
 * Builds the transaction list's select statement and, when a level filter is dropped, a note for
 * the filter screen. The columns are the date, sum and auto flag, and the document id outside
 * document mode. Then, for the debit side and the credit side each, come the account name and id,
 * three level objects with their titles in langId, and the CD/QD or CC/QC fields. Document mode
 * filters on the document, while debit and credit modes filter on the account and its level
 * objects. The date bounds stay as named parameters for the caller to bind.
 */
#include "accounting/TransactionQuery.h"

namespace orv::accounting {

TListQuery BuildTransactionQuery(const TListRequest& request, const ITransactionFilter* filter, int langId)
{
    auto title = [&](const std::string& expr, const std::string& alias) {
        return "(select TITLE from V_OBJ where ID=" + expr + " and LangID=" + std::to_string(langId) + ") " + alias;
    };
    TListQuery r;
    std::string& s = r.sql;
    s = "select B.XDATE, B.XSUM, B.ISAUTO,";
    if (request.mode != TListMode::Document)
        s += " B.ObjID,";
    s += "(select name from account where id=b.dr) dr_name, B.DR," + title("B.OD1", "ODV1") + ",B.OD1," +
        title("B.OD2", "ODV2") + ",B.OD2," + title("B.OD3", "ODV3") + ",B.OD3," + "B.CD,B.QD1, B.QD2," +
        "(select name from account where id=b.cr) cr_name, B.CR," + title("B.OC1", "OCV1") + ",B.OC1," +
        title("B.OC2", "OCV2") + ",B.OC2," + title("B.OC3", "OCV3") + ",B.OC3," + "B.CC,B.QC1,B.QC2" +
        " from TRN B where";
    if (request.mode == TListMode::Document) {
        s += " B.ObjID=" + std::to_string(request.id);
    } else {
        std::string prefix = request.mode == TListMode::Debit ? "OD" : "OC";
        s += (request.mode == TListMode::Debit ? " B.DR=" : " B.CR=") + std::to_string(request.id);
        // A level is considered only below a chosen outer level.
        bool outer = true;
        // Levels apply outer first. In debit mode, obj {5, 0, 7} with no filter adds OD1=5, skips
        // level 2 and ignores level 3, with a note naming Detail Levels 3 and 2. Only the first
        // such note is kept.
        for (int level = 1; level <= 3; ++level) {
            int o = request.obj[level - 1];
            if (o == 0 && filter)
                o = filter->LevelObject(level);
            if (o == 0) {
                outer = false;
                continue;
            }
            if (!outer) {
                if (r.note.empty())
                    r.note = "Detail Level " + std::to_string(level) + " is ignored: choose Detail Level " +
                        std::to_string(level - 1) + " first.";
                continue;
            }
            s += " and " + prefix + std::to_string(level) + "=" + std::to_string(o);
        }
    }
    if (request.fromDate)
        s += " and xDate >= :FROM_DATE";
    if (request.toDate)
        s += " and xDate <= :TO_DATE";
    s += " order by B.xDate, B.DR, B.CR";
    return r;
}

} // namespace orv::accounting
