/*
 * TDataSource stands between one data set and its list of links. The data set calls DataEvent,
 * which either recomputes the state or forwards the event to every link and then to the source's
 * own handlers. The state mirrors the data set's, but it is inactive while the source is disabled
 * or has no data set, and inactive sources pass nothing on.
 */
#include "platform/data/DataSource.h"

#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>

namespace orv::platform::data {

// --- Data source ----------------------------------------------------------------

ORV_IMPLEMENT_CLASS(TDataSource, component::TComponent)

void TDataSource::DeclareProperties(component::TPropertyTable<TDataSource>& p)
{
    p.Bool("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
    p.Object("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    p.Bool("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
}

TDataSource::TDataSource(component::TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Detaching first stops the data set from reaching this source while the links are being cut.
    SetDataSet(nullptr);
    // Each link is detached and told to update; the loop runs over a copy in case a link's update
    // changes the list.
    for (TDataLink* link : std::vector<TDataLink*>(m_links)) {
        link->m_dataSource = nullptr;
        link->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    UpdateState();
    Notify(TDataEvent::deLayoutChange, nullptr);
}

void TDataSource::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    UpdateState();
}

void TDataSource::Edit()
{
    // Only a data set in browse mode is put into edit; an edit or insert already under way is left
    // alone.
    if (m_autoEdit && m_dataSet && m_dataSet->State() == TDataSetState::dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::UpdateState()
{
    TDataSetState state =
        m_enabled && m_dataSet ? m_dataSet->State() : TDataSetState::dsInactive;
    // dsCalcFields is never passed on, so links and handlers do not see it. An unchanged state is
    // also not reported.
    if (state == TDataSetState::dsCalcFields || state == m_state)
        return;
    TDataSetState prior = m_state;
    m_state = state;
    for (TDataLink* link : std::vector<TDataLink*>(m_links))
        link->UpdateState();
    if (OnStateChange)
        OnStateChange(this);
    // Becoming active fires OnDataChange with a null field, so handlers can fill in from the data.
    if (prior == TDataSetState::dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::Notify(TDataEvent event, TField* field)
{
    if (m_state == TDataSetState::dsInactive)
        return;
    // As in the data set: a copy only where another link could be told.
    if (m_links.size() == 1) {
        m_links.front()->DataEvent(event, field);
        return;
    }
    for (TDataLink* link : std::vector<TDataLink*>(m_links))
        link->DataEvent(event, field);
}

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    // deUpdateState is handled even while inactive, because it is how the source becomes active.
    if (event == TDataEvent::deUpdateState) {
        UpdateState();
        return;
    }
    if (m_state == TDataSetState::dsInactive)
        return;
    Notify(event, field);
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == TDataEvent::deFieldChange ? field : nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddLink(TDataLink* link)
{
    m_links.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

} // namespace orv::platform::data
