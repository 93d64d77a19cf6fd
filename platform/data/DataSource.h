#pragma once

#include "platform/component/Component.h"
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

// A control's connection to a data source. Subclasses react to the virtuals.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Puts the data set into edit mode (when allowed); true when it is editing then.
    bool Edit();
    // Writes this link's pending value through UpdateData.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void RecordChanged(TField* field) {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field);
    void UpdateState();

    TDataSource* m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

// The link of a control that shows and edits one field.
class TFieldDataLink : public TDataLink
{
public:
    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& name);
    // The bound field; nullptr while the data set is closed or has no such field.
    TField* Field() const { return m_field; }
    bool CanModify() const;
    // The control marks its value changed; UpdateData then writes it.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Forgets the control's change and shows the field again.
    void Reset();

    // The control reloads its value from the field.
    TDataSourceNotifyEvent OnDataChange;
    // The control writes its value into the field.
    TDataSourceNotifyEvent OnUpdateData;
    TDataSourceNotifyEvent OnEditingChange;
    TDataSourceNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    void UpdateField();
    void Fire(const TDataSourceNotifyEvent& event) { if (event) event(DataSource()); }

    std::string m_fieldName;
    TField* m_field = nullptr;
    bool m_modified = false;
};

} // namespace orv::platform::data
