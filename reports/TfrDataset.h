#pragma once

#include "platform/base/Variant.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::data {
class TDataSet;
}
namespace orv::script {
class TPrivateVariables;
}

namespace orv::reports {

class TfrDataBandView;
class TfrReport;

// The records a data band iterates. The base has no rows of its own: the
// band's events, GetEOF and a counted range drive it.
class TfrDataset
{
public:
    explicit TfrDataset(TfrDataBandView* view);
    virtual ~TfrDataset();
    TfrDataset(const TfrDataset&) = delete;
    TfrDataset& operator=(const TfrDataset&) = delete;

    TfrDataBandView* View;
    int RecNo = 0;
    // A counted source (a cross-tab's totals row): this many records,
    // whatever the view's range or GetEOF say; -1 for any other source.
    int Count = -1;

    virtual platform::data::TDataSet* DataSet() { return nullptr; }
    virtual void Open(script::TPrivateVariables* variables, const std::string& sql);
    virtual void Close() {}
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual bool FieldValue(const std::string& name, platform::base::TVariant& value);
    // A script's new value for a field of the current record; false when the
    // source has no such field to take it.
    virtual bool SetFieldValue(const std::string& name, const platform::base::TVariant& value);

    // False when nothing but a stop request could end the records: no rows
    // of its own, no GetEOF, no counted range.
    virtual bool CanEnd() const;

protected:
    TfrReport* m_report = nullptr;
    // The base answer: a counted range, or the GetEOF handler.
    bool BaseEof(bool& decided);
};

// The class of data sources made for data bands with SQL (the database
// source once the gateway has started).
using TfrDataSourceFactory = std::function<std::unique_ptr<TfrDataset>(TfrDataBandView*)>;
TfrDataSourceFactory& DataSourceClass();
// A name starting with a digit 1-9 is a record count: the band's view
// counts that many records (RangeEnd reCount) over a source with no rows of
// its own, made into `dataSet`, and the result is true. Whatever source
// there is then (made or given) is opened with the variables and the name.
bool MakeCountedDataSource(const std::string& name, std::unique_ptr<TfrDataset>& dataSet, TfrDataBandView* view,
                           script::TPrivateVariables* variables);
// The select generated for a band with AutoCreateSQL (filled by the database
// report; without it such a band reads no rows).
using TfrBandSQLGenerator = std::function<std::string(TfrDataBandView*)>;
TfrBandSQLGenerator& BandSQLGenerator();

} // namespace orv::reports
