/*
 * Declares the components, type accessors and designer that the inspector tests build on.
 * TTestThing carries a property of each kind the inspector handles, with TTestFont as an
 * expandable sub-object and plain getters and setters over private fields. TOtherThing overlaps it
 * in some property names so that multi-selections have common rows, and TTestForm is the designed
 * root. TTestDesigner makes a TTestForm root, adds things under it, and records each
 * ComponentChanged and SelectComponent call in public vectors that the tests read.
 * RegisterInspectorTestClasses puts the classes, a TNotifyEvent binder and the standard editors in
 * place.
 */
#pragma once

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Event.h"
#include "platform/component/Strings.h"
#include "platform/base/Exception.h"
#include "repository/designer/DesignerGate.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer::test {

// A font-like sub-object: expanded below its row.
class TTestFont : public platform::component::TPersistent
{
    // Paired with ORV_IMPLEMENT_CLASS and the DeclareProperties body in the source file.
    ORV_CLASS(TTestFont, platform::component::TPersistent)

public:
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }
    std::string FontName() const { return m_name; }
    void SetFontName(std::string v) { m_name = std::move(v); }

private:
    // The defaults 8 and Sans are what a fresh Font's sub-rows show.
    int m_size = 8;
    std::string m_name = "Sans";
};

// The values 0 to 4 follow the name order in TestAlignType, so test::taRight compares directly
// with Align().
enum TTestAlign { taNone, taTop, taBottom, taLeft, taRight };

// A designed control with one property of every kind the inspector meets.
class TTestThing : public platform::component::TComponent
{
    ORV_CLASS(TTestThing, platform::component::TComponent)

public:
    explicit TTestThing(platform::component::TComponent* owner);
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int Percent() const { return m_percent; }
    void SetPercent(int v) { m_percent = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    int Align() const { return m_align; }
    void SetAlign(int v) { m_align = v; }
    // A bit set over the TTestSides names; 0 is the empty set.
    int Sides() const { return m_sides; }
    void SetSides(int v) { m_sides = v; }
    std::string Caption() const { return m_caption; }
    void SetCaption(std::string v) { m_caption = std::move(v); }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }
    char Letter() const { return m_letter; }
    void SetLetter(char v) { m_letter = v; }
    int64_t Big() const { return m_big; }
    void SetBig(int64_t v) { m_big = v; }
    // Fixed at 3 and without a setter, so the declared Count property is read-only.
    int Count() const { return 3; }
    int ObjectID() const { return m_objectId; }
    void SetObjectID(int v) { m_objectId = v; }
    std::string TableName() const { return m_tableName; }
    void SetTableName(std::string v) { m_tableName = std::move(v); }
    std::string NameSpace() const { return m_nameSpace; }
    void SetNameSpace(std::string v) { m_nameSpace = std::move(v); }
    // Not owned: Buddy only points at another thing, or is null.
    TTestThing* Buddy() const { return m_buddy; }
    void SetBuddy(TTestThing* v) { m_buddy = v; }
    // Owned by the thing; the pointers stay valid as long as the thing lives.
    platform::component::TStrings* Lines() const { return m_lines.get(); }
    TTestFont* Font() const { return m_font.get(); }

    // Public event fields, bound by the OnClick and OnUnbound property declarations.
    platform::component::TNotifyEvent OnClick;
    platform::component::TNotifyEvent OnUnbound;

private:
    int m_width = 64;
    int m_percent = 50;
    bool m_visible = true;
    int m_align = 0;
    int m_sides = 0;
    std::string m_caption;
    double m_ratio = 0;
    int m_color = 0;
    char m_letter = 'a';
    int64_t m_big = 0;
    int m_objectId = 0;
    std::string m_tableName;
    std::string m_nameSpace;
    TTestThing* m_buddy = nullptr;
    std::unique_ptr<platform::component::TStrings> m_lines;
    std::unique_ptr<TTestFont> m_font;
};

// Another class sharing some properties by name and type, and one by name only.
class TOtherThing : public platform::component::TComponent
{
    ORV_CLASS(TOtherThing, platform::component::TComponent)

public:
    explicit TOtherThing(platform::component::TComponent* owner) : TComponent(owner) {}
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    // An int where TTestThing has a string: the same name with a different type.
    int Caption() const { return m_caption; }
    void SetCaption(int v) { m_caption = v; }
    // A negative height stands for a value the object cannot give.
    int Height() const
    {
        if (m_height < 0)
            throw platform::base::Exception("No height yet");
        return m_height;
    }
    void SetHeight(int v) { m_height = v; }

    platform::component::TNotifyEvent OnClick;

private:
    int m_width = 64;
    bool m_visible = true;
    int m_caption = 0;
    // Starts at 10, so Height reads without throwing until it is set negative.
    int m_height = 10;
};

// The designed root: a form with an event of its own.
class TTestForm : public platform::component::TComponent
{
    ORV_CLASS(TTestForm, platform::component::TComponent)

public:
    explicit TTestForm(platform::component::TComponent* owner) : TComponent(owner) {}
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }

    platform::component::TNotifyEvent OnClick;

private:
    // Set to 300, matching the Width property's declared default.
    int m_width = 300;
};

// Each accessor returns the same descriptor on every call.
const platform::component::TTypeInfo* TestAlignType();
const platform::component::TTypeInfo* TestSidesType();
const platform::component::TTypeInfo* PercentType();

// The classes, a script binder for TNotifyEvent and the standard editors.
void RegisterInspectorTestClasses();

// A designer that counts ComponentChanged and records SelectComponent.
class TTestDesigner : public TComponentDesigner
{
public:
    explicit TTestDesigner(platform::component::TComponent* owner = nullptr);
    // Appends every call in order; nothing in this class clears the vectors.
    void ComponentChanged(platform::component::TPersistent* component) override { Changed.push_back(component); }
    void SelectComponent(platform::component::TPersistent* component) override { Selected.push_back(component); }

    // Valid because the constructor hands the base a TTestForm as its root.
    TTestForm* Form() const { return static_cast<TTestForm*>(m_root); }
    TTestThing* AddThing(const std::string& name);
    TOtherThing* AddOther(const std::string& name);

    std::vector<platform::component::TPersistent*> Changed;
    std::vector<platform::component::TPersistent*> Selected;
};

// Copies the objects into a selection list in the given order.
TKestrinSelectionList SelectionOf(std::initializer_list<platform::component::TPersistent*> objects);

} // namespace orv::repository::designer::test
