#pragma once

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "repository/designer/ClassEditorCore.h"
#include "repository/tests/RepositoryTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer::test {

// A column of a designed grid, with an object-id property.
class TTestColumn : public platform::component::TCollectionItem
{
    ORV_CLASS(TTestColumn, platform::component::TCollectionItem)

public:
    std::string FieldName() const { return m_fieldName; }
    void SetFieldName(std::string v) { m_fieldName = std::move(v); }
    int LimitGroup() const { return m_limitGroup; }
    void SetLimitGroup(int v) { m_limitGroup = v; }

private:
    std::string m_fieldName;
    int m_limitGroup = 0;
};

// A designed control.
class TTestControl : public platform::component::TComponent
{
    ORV_CLASS(TTestControl, platform::component::TComponent)

public:
    explicit TTestControl(platform::component::TComponent* owner);
    std::string Caption() const { return m_caption; }
    void SetCaption(std::string v) { m_caption = std::move(v); }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int ObjectId() const
    {
        if (ReadingObjectId)
            ReadingObjectId();
        return m_objectId;
    }
    // Called whenever a control's object id is read (while a class is saved).
    static inline std::function<void()> ReadingObjectId;
    void SetObjectId(int v) { m_objectId = v; }
    platform::component::TCollection* Columns() const { return m_columns.get(); }

private:
    std::string m_caption;
    int m_width = 64;
    int m_objectId = 0;
    std::unique_ptr<platform::component::TCollection> m_columns;
};

// The designed root.
class TTestFrame : public platform::component::TComponent
{
    ORV_CLASS(TTestFrame, platform::component::TComponent)

public:
    explicit TTestFrame(platform::component::TComponent* owner) : TComponent(owner) {}
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }

private:
    int m_color = 0;
};

void RegisterTestDesignClasses();
// A designer over a new TTestFrame.
IKestrinClassInterface* NewTestDesigner(platform::component::TComponent* owner);
TTestControl* AddControl(IKestrinClassInterface* designer, const std::string& name);
TTestControl* Control(IKestrinClassInterface* designer, const std::string& name);

// Answers the class editor's questions from a queue; records what it showed.
class TScriptedView : public IClassEditorView
{
public:
    std::deque<TSaveAnswer> SaveAnswers;
    std::deque<bool> ConfirmAnswers;
    std::vector<std::string> Asked;
    std::vector<std::string> Errors;
    int Shown = 0;

    TSaveAnswer AskSave(const std::string& question) override;
    bool Confirm(const std::string& question) override;
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ClassShown(TMyObjText*) override { ++Shown; }
};

// The store on a fresh database, the engine started with "MAIN" as its class
// source, the "SYSFRAMEGRID" factory over the test frame and the hub on a
// class editor core.
class DesignerTestBase : public repository::test::RepositoryTestBase
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A class with procedures, published and (when keepOut) checked out again.
    void Define(const std::string& name, const std::string& parent, const TClassItems& items = {},
                bool keepOut = false);
    std::string StoredForm(const std::string& name, int isLock = 1);
    // The script text's result in a fresh evaluator.
    std::string Run(const std::string& text);

    TScriptedView view;
    std::unique_ptr<TClassEditorCore> editor;
};

} // namespace orv::repository::designer::test
