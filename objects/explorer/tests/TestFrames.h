#pragma once

#include "objects/TfrGroupFrame.h"

#include <functional>
#include <string>

namespace orv::platform::data {
class TDataSource;
class TIBDataSet;
} // namespace orv::platform::data

namespace orv::objects::test {

// A folder view over the default object view: its rows in a data set on
// the explorer's transaction, the data set shared as the view's main one.
class TfrTestGrid : public TfrGroupFrame
{
    ORV_CLASS(TfrTestGrid, TfrGroupFrame)

public:
    explicit TfrTestGrid(platform::component::TComponent* owner);

    platform::data::TIBDataSet* Data;
    platform::data::TDataSource* Source;
    int Activations = 0;
    int Deactivations = 0;
    int NewRecords = 0;
    // Told that an object changed elsewhere.
    std::function<void(int objectID)> OnObjectChanged;

    void PrepareFields() override;
    void PrepareData() override;
    void Activate() override;
    void Deactivate() override;
    int GetCurrentID() override;
    void InsertObject() override;
    void EditObject() override;
    void DeleteObject(bool confirm) override;
    void ObjectChanged(int objectID) override
    {
        if (OnObjectChanged)
            OnObjectChanged(objectID);
    }
};

// An edit view: the linked data source of the main view.
class TfrTestEdit : public TfrGroupFrame
{
    ORV_CLASS(TfrTestEdit, TfrGroupFrame)

public:
    explicit TfrTestEdit(platform::component::TComponent* owner) : TfrGroupFrame(owner) {}
    platform::data::TDataSource* Linked = nullptr;
    int Activations = 0;
    void LinkData(platform::data::TDataSource* dataSource) override { Linked = dataSource; }
    void Activate() override { ++Activations; }
    int GetCurrentID() override { return 0; }
};

// Registers "TestGrid" and "TestEdit" over the two test frames.
void RegisterTestFrames();

} // namespace orv::objects::test
