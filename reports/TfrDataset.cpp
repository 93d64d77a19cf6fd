/*
 * Implements the base record source of a data band, which has no rows of its own. Moving through
 * records only changes RecNo and fires the band view's events. The end of data comes from a fixed
 * Count, the view's GetEOF handler or a counted range. Each source is listed in its report's
 * DataSources while it lives. MakeCountedDataSource turns a numeric name into such a counted
 * source, and two shared function-local hooks hold the data source factory and the SQL generator.
 */
#include "reports/TfrDataset.h"

#include "reports/TfrBandView.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"

#include <algorithm>
#include <limits>

namespace orv::reports {

using platform::component::ObjectAs;

TfrDataset::TfrDataset(TfrDataBandView* view) : View(view)
{
    // A view with no ParentPage leaves m_report null. Such a source is never added to a report
    // list, so the destructor has nothing to remove.
    if (view && view->ParentPage)
        m_report = view->ParentPage->Report();
    if (m_report)
        m_report->DataSources.push_back(this);
}

TfrDataset::~TfrDataset()
{
    if (m_report)
        std::erase(m_report->DataSources, this);
}

void TfrDataset::Open(script::TPrivateVariables*, const std::string&)
{
    if (View)
        View->BeforeOpen(View);
}

void TfrDataset::First()
{
    // Every move fires its matching event and then OnCalcFields, so calculated fields see the new
    // position.
    RecNo = 0;
    if (View) {
        View->OnFirst(View);
        View->OnCalcFields(View);
    }
}

void TfrDataset::Next()
{
    RecNo++;
    if (View) {
        View->OnNext(View);
        View->OnCalcFields(View);
    }
}

void TfrDataset::Prior()
{
    RecNo--;
    if (View) {
        View->OnPrior(View);
        View->OnCalcFields(View);
    }
}

bool TfrDataset::BaseEof(bool& decided)
{
    decided = false;
    // The checks run in priority order, and each one sets decided when it answers. With Count=3
    // the source ends once RecNo reaches 3, whatever GetEOF or RangeEnd say. With no view and no
    // count, the answer is false and undecided.
    if (Count >= 0) {
        decided = true;
        return RecNo >= Count;
    }
    if (!View)
        return false;
    if (View->GetEOF.Assigned()) {
        // A handler that yields no value (one that only sets a variable)
        // answers "not at the end"; a plain source that never ends is held
        // by the progress window's Cancel.
        std::optional<bool> eof;
        View->GetEOF(eof);
        decided = true;
        return eof.value_or(false);
    }
    if (View->RangeEnd == reCount) {
        decided = true;
        return RecNo >= View->RangeEndCount;
    }
    return false;
}

bool TfrDataset::Eof()
{
    bool decided;
    return BaseEof(decided);
}

bool TfrDataset::FieldValue(const std::string&, platform::base::TVariant&) { return false; }

bool TfrDataset::SetFieldValue(const std::string&, const platform::base::TVariant&) { return false; }

bool TfrDataset::CanEnd() const
{
    // True in the same cases in which BaseEof sets decided.
    return Count >= 0 || (View && (View->GetEOF.Assigned() || View->RangeEnd == reCount));
}

bool MakeCountedDataSource(const std::string& name, std::unique_ptr<TfrDataset>& dataSet, TfrDataBandView* view,
                           script::TPrivateVariables* variables)
{
    bool created = false;
    // Only a leading digit 1-9 marks a count, and every later character must also be a digit. So
    // "12" gives 12, while "1a" throws.
    if (!name.empty() && name[0] >= '1' && name[0] <= '9') {
        int count = 0;
        for (char c : name) {
            // The check runs before multiplying. For "2147483648", count is 214748364 at the last
            // digit, which is above (2147483647-8)/10 = 214748363, so the call throws instead of
            // overflowing.
            if (c < '0' || c > '9' || count > (std::numeric_limits<int>::max() - (c - '0')) / 10)
                throw platform::base::Exception("'" + name + "' is not a valid integer value");
            count = count * 10 + (c - '0');
        }
        // Not the database source: the number is no SQL to run.
        dataSet = std::make_unique<TfrDataset>(view);
        view->RangeEnd = reCount;
        view->RangeEndCount = count;
        created = true;
    }
    if (dataSet)
        dataSet->Open(variables, name);
    return created;
}

TfrDataSourceFactory& DataSourceClass()
{
    static TfrDataSourceFactory factory;
    return factory;
}

TfrBandSQLGenerator& BandSQLGenerator()
{
    static TfrBandSQLGenerator generator;
    return generator;
}

} // namespace orv::reports
