#pragma once

#include "platform/data/DataTypes.h"

#include <string>

namespace orv::platform::data {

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
