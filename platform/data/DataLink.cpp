/*
 * Connects a control to a data source. TDataLink registers with the source, turns the data set's
 * state into active and editing flags, and turns each data event into a virtual call.
 * TFieldDataLink binds one field by name, looks it up again whenever activity or layout changes,
 * and reports to the control through its notify events. The control's pending value is written
 * back through OnUpdateData when the data set asks its links to update the record.
 */
#include "platform/data/DataLink.h"

#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

namespace orv::platform::data {

// --- Data link ----------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // The source still holds this link, so the link is taken off before it is gone.
    if (m_dataSource)
        m_dataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->RemoveLink(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->AddLink(this);
    // Recomputes the active and editing flags against the new source, or as inactive when it is
    // null, so subclasses hear of the switch.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    UpdateState();
}

void TDataLink::UpdateState()
{
    TDataSetState state = m_dataSource ? m_dataSource->State() : TDataSetState::dsInactive;
    bool active = state != TDataSetState::dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    // A read-only link never counts as editing, even while the data set is in edit or insert mode.
    bool editing = !m_readOnly
                   && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // Returns the editing flag as UpdateState last left it, not whether the call above succeeded.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field)
{
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        // Skipped while this link writes its own value, so the field change that write causes does
        // not reload the control mid-write.
        if (!m_updating)
            RecordChanged(field);
        break;
    case TDataEvent::deDataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        DataSetScrolled();
        break;
    case TDataEvent::deLayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

// --- Field data link ---------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& name)
{
    // Only an identical name returns early; a name that differs only in case still rebinds.
    if (base::SameText(name, m_fieldName) && name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField* field = nullptr;
    if (Active() && !m_fieldName.empty()) {
        // A missing field is reported to the control's user when the data set opens.
        field = &DataSet()->FieldByName(m_fieldName);
    }
    m_field = field;
    m_modified = false;
    Fire(OnDataChange);
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && !m_field->ReadOnly() && DataSet()->CanModify();
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    Fire(OnDataChange);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    Fire(OnActiveChange);
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::EditingChanged()
{
    Fire(OnEditingChange);
}

void TFieldDataLink::RecordChanged(TField* field)
{
    if (field == nullptr || field == m_field) {
        m_modified = false;
        Fire(OnDataChange);
    }
}

void TFieldDataLink::UpdateData()
{
    if (m_modified && m_field) {
        Fire(OnUpdateData);
        m_modified = false;
    }
}

} // namespace orv::platform::data
