// Names and expressions of a report, the formatting of values, and the
// aggregate functions with their collection, accumulation and reset.

#include "reports/TfrReport.h"

#include "reports/ReportScript.h"
#include "reports/TfrBand.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"

#include "platform/base/DateTimeFormat.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"

#include "script/SystemEval.h"

#include <cstdlib>

namespace orv::reports {

using platform::base::Exception;
using platform::base::TVariant;
using platform::base::TVarType;
using platform::component::ObjectAs;

namespace {

// Aggregate codes are stored in slot keys as one char and the print pass switches on them; any
// other code accumulates nothing.
enum : int { agAVG = 7, agCOUNT = 8, agMAX = 9, agMIN = 10, agSUM = 11 };

// Only spaces are trimmed, not tabs or line breaks; an all-space string gives an empty one.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Text after the last '\1' is dropped, so a key made by MakeKey (which ends in '\1') splits into 4
// fields, or 5 with a column prefix, when no part contains the separator.
std::vector<std::string> SplitKey(const std::string& key)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == '\1') {
            fields.push_back(key.substr(start, i - start));
            start = i + 1;
        }
    return fields;
}

std::string MakeKey(const std::string& band, int code, const std::string& expr, const std::string& extra)
{
    // Layout: footer band name, code as one char, expression, extra argument, each ended by '\1';
    // e.g. SUM of [Price] in Footer1 gives "Footer1\1" + char 11 + "\1[Price]\1\1".
    return band + '\1' + char(code) + '\1' + expr + '\1' + extra + '\1';
}

// A key of a cross-tab column starts with the column number ("0" for the
// template the columns are made from); it is taken off here. -1: no column.
int TakeColumn(std::vector<std::string>& fields)
{
    // Fewer than five fields means no column prefix; atoi turns a non-numeric first field into
    // column 0.
    if (fields.size() < 5)
        return -1;
    int column = std::atoi(fields[0].c_str());
    fields.erase(fields.begin());
    return column;
}

// MIN and MAX start empty: no record yet gives an empty result.
TVariant StartValue(int code) { return code == agMIN || code == agMAX ? TVariant::Null() : TVariant(0.0); }

// Holds the name being resolved for the guard's lifetime and restores the previous one on exit, by
// exception too, so ResolveName can spot a name that leads back to itself through the script.
class TNameGuard
{
public:
    explicit TNameGuard(const std::string& name) : m_saved(frEngine().NameUnderResolution)
    {
        frEngine().NameUnderResolution = name;
    }
    ~TNameGuard() { frEngine().NameUnderResolution = m_saved; }

private:
    std::string m_saved;
};

} // namespace

// Builds a multi-line message from the current view's memo lines, the report and view names and
// the error text, separated by \r, and stops the master report through Terminated; nothing is
// rethrown.
void ReportCalcError(const std::exception& error)
{
    auto& e = frEngine();
    e.ErrorFlag = true;
    e.ErrorText = "An error occured during calculating";
    TfrView* v = e.CurView;
    if (v)
        for (const auto& line : v->Memo.List().Items())
            e.ErrorText += "\r" + line;
    std::string report;
    // The current report is named if there is one, else the master; each falls back from Name to
    // Caption to Title.
    for (TfrReport* r : {e.CurReport, e.MasterReport})
        if (r && report.empty())
            report = !r->Name().empty() ? r->Name() : !r->Caption.empty() ? r->Caption : r->Title;
    e.ErrorText += "\r\rReport: " + report + "\r";
    if (v)
        e.ErrorText += "Object: " + v->Name() + "\r";
    e.ErrorText += std::string("\r") + error.what();
    if (e.MasterReport)
        e.MasterReport->Terminated = true;
}

std::string TfrReport::FormatValue(const TVariant& value, const std::string& format)
{
    // Separators and the date format are the reader's: the settings of the
    // program's run, which come from the system locale.
    const platform::base::TFormatSettings& settings = platform::base::FormatSettings();
    // Every numeric variant, integers included, is formatted as a double with the given picture;
    // empty and null print as nothing.
    switch (value.Type()) {
    case TVarType::Empty:
    case TVarType::Null: return std::string();
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Bcd: return platform::base::FormatFloat(format, value.AsDouble(), settings);
    // Without a picture: the short date, and the time when there is one.
    case TVarType::Date: return platform::base::FormatDateTime(format.empty() ? "c" : format, value.AsDateTime(), settings);
    default: return value.AsString();
    }
}

void TfrReport::ResolveName(const std::string& text, TVariant& value)
{
    auto& e = frEngine();
    // value starts at 0, which is what a self-referring name gives during aggregate collection.
    value = TVariant(0);
    // A blank text (a memo with an empty line) is nothing to print, not an
    // undefined symbol.
    if (Trim(text).find_first_not_of("\r\n\t") == std::string::npos) {
        value = TVariant(std::string());
        return;
    }
    // Resolution order: VALUE in any letter case, then a field of the current data band's dataset,
    // then the script; the first that answers wins.
    if (platform::base::SameText(text, "VALUE")) {
        value = e.CurValue;
        return;
    }
    if (TfrBand* d = CurrentDataBand(); d && d->DataSet && d->DataSet->FieldValue(text, value))
        return;
    // When evaluating a name leads back to that same name, it is not evaluated again: it throws,
    // or during collection yields 0.
    if (text != e.NameUnderResolution) {
        TNameGuard guard(text);
        value = EvaluateScript(text);
        return;
    }
    if (!e.AggrCollecting)
        throw Exception("Undefined symbol \"" + text + "\"");
}

std::string TfrReport::ExpressionValue(const std::string& text)
{
    auto& e = frEngine();
    // CurValue is reset so VALUE read during this resolution gives 0, then it holds the result for
    // later reads.
    e.CurValue = TVariant(0);
    TVariant value;
    ResolveName(text, value);
    e.CurValue = value;
    auto* memo = ObjectAs<TfrMemoView>(e.CurView);
    // Only a double exactly 0 is hidden; integer zeros still print.
    if (memo && memo->GetFlag(TfrMemoView::flHideZeros) && value.Type() == TVarType::Double && value.AsDouble() == 0)
        value = TVariant(std::string());
    // During collection only the registration of aggregates matters, not the text.
    if (e.AggrCollecting)
        return std::string();
    return FormatValue(value, e.CurView ? e.CurView->Format : std::string());
}

TVariant TfrReport::Aggregate(int code, const std::string& arg1, const std::string& arg2)
{
    auto& e = frEngine();
    // Arguments differ: COUNT takes (band, extra), the others (expression, band); COUNT keeps no
    // expression.
    std::string expr = code == agCOUNT ? std::string() : arg1;
    std::string bandName = code == agCOUNT ? arg1 : arg2;
    std::string extra = code == agCOUNT ? arg2 : std::string();
    TfrBand* cur = e.CurBand;
    if (!cur)
        return TVariant(0.0);
    // Collection pass: register a slot in the data band being collected and return 0; the print
    // pass reads the slot.
    if (e.AggrCollecting) {
        TfrBand* collected = e.AggrBand;
        if (!collected)
            return TVariant(0.0);
        if (Trim(bandName).empty()) {
            // A blank band name is taken from the footer's kind: e.g. a detail footer totals the
            // detail data band, a page footer or summary the master data band; other band kinds
            // register nothing.
            int kind = -1;
            switch (cur->Typ) {
            case btReportSummary:
            case btPageFooter:
            case btMasterFooter:
            case btGroupFooter: kind = btMasterData; break;
            case btDetailFooter: kind = btDetailData; break;
            case btSubDetailFooter: kind = btSubDetailData; break;
            case btCrossFooter: kind = btCrossData; break;
            default: break;
            }
            if (collected->Typ != kind)
                return TVariant(0.0);
            // A footer of a data level totals the data band above it, also
            // when other bands of that kind follow on the page.
            const bool levelFooter =
                cur->Typ == btMasterFooter || cur->Typ == btDetailFooter || cur->Typ == btSubDetailFooter;
            if (levelFooter && cur->DataBand && cur->DataBand->Typ == kind && cur->DataBand != collected)
                return TVariant(0.0);
            bandName = collected->Name;
        }
        // A named band registers only while that band is the one being collected.
        if (!platform::base::SameText(Trim(bandName), collected->Name))
            return TVariant(0.0);
        std::string key = MakeKey(cur->Name, code, expr, extra);
        // In a cross template the key gets the "0\1" prefix; DoAggregate copies it to each real
        // column.
        collected->Values.SetValue(e.AggrCrossTemplate ? "0\1" + key : key, StartValue(code));
        // The footer remembers the data band holding its slots, which ResetAggregates and the
        // print pass use.
        cur->AggrBand = collected;
        return TVariant(0.0);
    }
    // A cross data cell reads its row band's slot of the current column.
    TfrBand* row = cur->Typ == btCrossData && e.CrossRowBand ? e.CrossRowBand : nullptr;
    TfrBand* aggr = row ? row->AggrBand : cur->AggrBand;
    if (!aggr)
        return TVariant(0.0);
    // For a cross data cell in column 2 of row band Row1 the key is "2\1" followed by Row1's plain
    // key.
    std::string key = row ? std::to_string(e.CrossColumn) + '\1' + MakeKey(row->Name, code, expr, extra)
                          : MakeKey(cur->Name, code, expr, extra);
    int index = aggr->Values.IndexOf(key);
    // A slot never registered reads as the start value, as if no record were counted yet.
    TVariant v = index < 0 ? StartValue(code) : aggr->Values.GetValueByIndex(index);
    // MIN and MAX of no record are an empty text: printable and joinable.
    if (v.IsNull())
        return code == agMIN || code == agMAX ? TVariant(std::string()) : TVariant(0.0);
    if (code == agAVG) {
        auto count = aggr->AvgCounts.find(key);
        // AVG divides the sum by the records counted in DoAggregate, e.g. 30 over 4 records gives
        // 7.5; with no count it gives 0.
        return TVariant(count != aggr->AvgCounts.end() && count->second ? v.AsDouble() / count->second : 0.0);
    }
    return TVariant(v.AsDouble());
}

// Runs a collection pass over a page before printing: for each data band with a dataset, every
// footer kind that can total it evaluates its memos with AggrCollecting set, so each aggregate
// call registers its slot in that data band.
void TfrReport::CollectAggregates(TfrPage* page)
{
    auto& e = frEngine();
    // The guard clears the collection state on every exit, exceptions included.
    struct TCollecting
    {
        TCollecting() { frEngine().AggrCollecting = true; }
        ~TCollecting()
        {
            frEngine().AggrCollecting = false;
            frEngine().AggrBand = nullptr;
            frEngine().CurBand = nullptr;
        }
    } collecting;
    e.CurPage = page;
    auto evaluate = [&](TfrBand* band) {
        for (TfrBand* b = band; b; b = b->Child) {
            e.CurBand = b;
            // A cross column cell is a view whose parent is a cross data band other than b; in a
            // cross footer nothing counts as one.
            auto columnCell = [&](TfrView* v) {
                return b->Typ != btCrossFooter && v->Parent && v->Parent != b && v->Parent->Typ == btCrossData;
            };
            for (TfrView* v : b->Objects) {
                auto* m = ObjectAs<TfrMemoView>(v);
                if (!m || m->Memo.Count() == 0 || m->GetFlag(TfrMemoView::flTextOnly) || columnCell(v))
                    continue;
                e.CurView = m;
                // Collection only registers the aggregates a footer uses; what
                // cannot be evaluated yet is evaluated again when printing.
                try {
                    m->EvaluateText(this);
                } catch (const Exception&) {
                }
            }
            // Cells of the cross data columns keep their aggregates per column.
            for (TfrView* v : b->CrossCells) {
                    auto* m = ObjectAs<TfrMemoView>(v);
                    if (!m || !columnCell(v) || m->Memo.Count() == 0 || m->GetFlag(TfrMemoView::flTextOnly))
                        continue;
                    e.CurView = m;
                    // The flag makes Aggregate register the slot under the column template prefix.
                    e.AggrCrossTemplate = true;
                    try {
                        m->EvaluateText(this);
                    } catch (const Exception&) {
                    }
                    e.AggrCrossTemplate = false;
                }
            // A child chain that loops back to the first band stops there.
            if (b->Child == band)
                break;
        }
    };
    auto kinds = [&](std::initializer_list<int> list) {
        for (int kind : list) {
            // Bands[kind] is the first band of that kind; the others follow through Next.
            TfrBand* first = page->Bands[size_t(kind)];
            evaluate(first);
            for (TfrBand* b = first ? first->Next : nullptr; b; b = b->Next)
                evaluate(b);
        }
    };
    for (int level = 0; level < 3; ++level) {
        // Levels 0, 1 and 2 take the kinds btMasterData, btMasterData+3 and btMasterData+6; each
        // deeper level adds its own footers to the list.
        int dk = btMasterData + 3 * level;
        for (TfrBand* d = page->Bands[size_t(dk)]; d; d = d->Next) {
            if (!d->DataSet)
                continue;
            e.AggrBand = d;
            if (level == 0)
                kinds({btPageFooter, btMasterFooter, btGroupFooter, btReportSummary});
            else if (level == 1)
                kinds({btPageFooter, btMasterFooter, btDetailFooter, btGroupFooter, btReportSummary});
            else
                kinds({btPageFooter, btMasterFooter, btDetailFooter, btSubDetailFooter, btGroupFooter,
                       btReportSummary});
        }
    }
    // Only the first cross data band collects for cross footers.
    if (TfrBand* cross = page->Bands[btCrossData]) {
        e.AggrBand = cross;
        kinds({btCrossFooter});
    }
}

// Adds the current record to each slot this data band holds for the given column (0 for slots
// without a column).
void TfrBand::DoAggregate(int column)
{
    TfrReport* r = Parent->Report();
    // On a column's first use each template slot gets a copy with its start value, e.g.
    // "0\1F1\1..." becomes "3\1F1\1..." for column 3; existing copies are left alone.
    if (column > 0)
        for (int i = 0, n = Values.Count(); i < n; ++i) {
            std::string name = Values.Names(i);
            if (name.compare(0, 2, "0\1") != 0)
                continue;
            std::string key = std::to_string(column) + name.substr(1);
            if (Values.IndexOf(key) < 0) {
                auto fields = SplitKey(name);
                // fields[2] holds the code here because the column prefix is still fields[0].
                Values.SetValue(key, StartValue(fields.size() > 2 && !fields[2].empty() ? fields[2][0] : 0));
            }
        }
    std::string prevExpr;
    TVariant prevValue;
    bool hasPrev = false;
    for (int i = 0; i < Values.Count(); ++i) {
        auto fields = SplitKey(Values.Names(i));
        int slotColumn = TakeColumn(fields);
        // Template slots are never accumulated; a plain slot (TakeColumn gives -1) counts only
        // when column is 0, a column slot only for its own column.
        if (fields.size() < 4 || slotColumn == 0 || std::max(slotColumn, 0) != column)
            continue;
        int code = fields[1].empty() ? 0 : fields[1][0];
        const std::string& expr = fields[2];
        const std::string& extra = fields[3];
        TVariant v(0.0);
        if (code != agCOUNT) {
            // Adjacent slots with the same expression share one evaluation; COUNT slots in between
            // leave the cache as it is.
            if (hasPrev && expr == prevExpr) {
                v = prevValue;
            } else {
                // A field of the band comes first, as in every other expression.
                if (!DataSet || !DataSet->FieldValue(expr, v))
                    v = r->EvaluateScript(expr);
                prevExpr = expr;
                prevValue = v;
                hasPrev = true;
            }
        }
        // Only a missing value counts as 0: text of a number adds as that
        // number and a date compares as its day number.
        double d = v.IsNull() ? 0 : v.AsDouble();
        // A hidden band still evaluates the expression but adds nothing unless the extra argument
        // is "1".
        if (!Visible() && Trim(extra) != "1")
            continue;
        TVariant acc = Values.GetValueByIndex(i);
        switch (code) {
        // AVG counts the record, then sums as SUM does.
        case agAVG: AvgCounts[Values.Names(i)]++; [[fallthrough]];
        case agSUM: acc = TVariant((acc.IsNull() ? 0 : acc.AsDouble()) + d); break;
        case agMIN: acc = TVariant(acc.IsNull() ? d : std::min(acc.AsDouble(), d)); break;
        case agMAX: acc = TVariant(acc.IsNull() ? d : std::max(acc.AsDouble(), d)); break;
        case agCOUNT: acc = TVariant((acc.IsNull() ? 0 : acc.AsDouble()) + 1); break;
        default: break;
        }
        Values.SetValueByIndex(i, acc);
    }
}

// Called on a footer: every slot of its data band keyed by this footer's name, in every column,
// goes back to its start value and loses its AVG count; a band that registered nothing is left
// alone.
void TfrBand::ResetAggregates()
{
    if (!AggrBand)
        return;
    for (int i = 0; i < AggrBand->Values.Count(); ++i) {
        auto fields = SplitKey(AggrBand->Values.Names(i));
        TakeColumn(fields);
        if (fields.size() >= 2 && platform::base::SameText(fields[0], Name)) {
            AggrBand->Values.SetValueByIndex(i, StartValue(fields[1].empty() ? 0 : fields[1][0]));
            AggrBand->AvgCounts.erase(AggrBand->Values.Names(i));
        }
    }
}

} // namespace orv::reports
