#pragma once

#include "platform/component/Component.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataTypes.h"

#include <string>
#include <vector>

namespace orv::platform::data {

class TDataLink;

// Connects a data set to data-aware controls: forwards the data set's
// notifications to its links and to its own OnDataChange / OnStateChange.
class TDataSource : public component::TComponent
{
    ORV_CLASS(TDataSource, component::TComponent)

public:
    explicit TDataSource(component::TComponent* owner = nullptr);
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Controls may put the data set into edit mode when the user types.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // The data set's state as seen through the source (inactive when disabled).
    TDataSetState State() const { return m_state; }
    // Puts the data set into edit mode when AutoEdit allows it.
    void Edit();

    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnStateChange;
    TDataSourceNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);
    void UpdateState();
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void Notify(TDataEvent event, TField* field);

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<TDataLink*> m_links;
};

} // namespace orv::platform::data
