#pragma once

#include "platform/base/Exception.h"
#include "platform/component/Event.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orv::platform::data {

class TDataSet;
class TField;
class TDataSource;

// Field data types; the numbers are the ones designs and scripts store.
enum class TFieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBlob = 15,
    ftMemo = 16,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
};

const char* FieldTypeName(TFieldType type);

enum class TFieldKind { fkData = 0, fkCalculated = 1 };

enum class TDataSetState {
    dsInactive = 0,
    dsBrowse = 1,
    dsEdit = 2,
    dsInsert = 3,
    dsCalcFields = 5,
};

// What a data set tells its data sources and their links.
enum class TDataEvent {
    deFieldChange,      // info: the field
    deRecordChange,     // the current record's values changed (info: field or null)
    deDataSetChange,    // the whole content may have changed
    deDataSetScroll,    // the cursor moved
    deLayoutChange,     // fields were added, removed or reordered
    deUpdateRecord,     // controls should write their values into the fields
    deUpdateState,      // the state changed
    deCheckBrowseMode,  // an edit is about to end
};

// Status of a row under cached updates.
enum class TUpdateStatus { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

enum class TUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };

struct TLocateOptions
{
    bool CaseInsensitive = false;
    bool PartialKey = false;
};

// One key of a data set's row order: a field by name, rising or falling.
struct TSortKey
{
    std::string FieldName;
    bool Descending = false;
};

// Identifies a row for as long as the data set stays open; 0 is no row.
using TBookmark = std::uint64_t;

// Events go through the component layer's event type, which holds them
// while a dying owner frees its data sets, fields and sources.
using TDataSetNotifyEvent = component::TEvent<TDataSet*>;
using TFieldNotifyEvent = component::TEvent<TField*>;
using TFieldGetTextEvent = component::TEvent<TField*, std::string&, bool>;
using TFieldSetTextEvent = component::TEvent<TField*, const std::string&>;
using TDataChangeEvent = component::TEvent<TDataSource*, TField*>;
using TDataSourceNotifyEvent = component::TEvent<TDataSource*>;
using TDataSetErrorEvent = component::TEvent<TDataSet*, const std::exception&>;

// Errors of the data-set layer (closed data set, unknown field, bad value ...).
class EDatabaseError : public base::Exception
{
public:
    using base::Exception::Exception;
};

[[noreturn]] void DatabaseError(const std::string& message);

} // namespace orv::platform::data
