/*
 * Declares the test classes: a persistent font, two collection item types, a component carrying
 * one property of each published kind plus owned sub-objects, and a parent/child node component.
 * Getters and setters are plain field accessors, which the property tables in the .cpp bind by
 * name. The three enums pair with the type functions below, whose name lists follow the same
 * order. TTestComponent owns its font, lines and items, and creates its captions on demand. Buddy,
 * link, parent and child pointers do not own what they point to.
 */
#pragma once

// Classes with every kind of published property, shared by the tests.

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Event.h"
#include "platform/component/Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::component::test {

// The enumerator order must match the name list in TestAlignType, because each value is used as
// the index of its name.
enum TTestAlign { alNone, alTop, alBottom, alClient };
enum TTestOption { toFirst, toSecond, toThird };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// Each function returns the same type pointer on every call.
const TTypeInfo* TestAlignType();
const TTypeInfo* TestOptionsType();
const TTypeInfo* FontStylesType();

class TTestFont : public TPersistent
{
    ORV_CLASS(TTestFont, TPersistent)

public:
    TTestFont() = default;
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& v) { m_name = v; }
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }
    uint32_t Style() const { return m_style; }
    void SetStyle(uint32_t v) { m_style = v; }
    void Assign(const TPersistent* source) override;

private:
    // These initializers equal the defaults declared in TTestFont::DeclareProperties.
    std::string m_name = "Arial";
    int m_size = 8;
    int m_color = int32_t(0xFF000008);
    uint32_t m_style = 0;
};

class TTestSubItem : public TCollectionItem
{
    ORV_CLASS(TTestSubItem, TCollectionItem)

public:
    TTestSubItem() = default;
    int64_t Value() const { return m_value; }
    void SetValue(int64_t v) { m_value = v; }

private:
    int64_t m_value = 0;
};

class TTestItem : public TCollectionItem
{
    ORV_CLASS(TTestItem, TCollectionItem)

public:
    TTestItem() = default;
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    int ObjectId() const { return m_objectId; }
    void SetObjectId(int v) { m_objectId = v; }
    TCollection* SubItems() const { return m_subItems.get(); }
    TTestFont* Font() const { return m_font.get(); }
    TComponent* Link() const { return m_link; }
    void SetLink(TComponent* v) { m_link = v; }

private:
    std::string m_caption;
    int m_width = 64;
    int m_objectId = 0;
    // The sub-item collection is created with this item as its owner, and each of its items is a
    // TTestSubItem.
    std::unique_ptr<TCollection> m_subItems = std::make_unique<TCollection>(TTestSubItem::StaticClass(), this);
    std::unique_ptr<TTestFont> m_font = std::make_unique<TTestFont>();
    // The link is not owned, and nothing in this class clears it when the target is freed.
    TComponent* m_link = nullptr;
};

class TCaptionItem : public TCollectionItem
{
    ORV_CLASS(TCaptionItem, TCollectionItem)

public:
    TCaptionItem() = default;
    const std::string& Language() const { return m_language; }
    void SetLanguage(const std::string& v) { m_language = v; }
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }

private:
    std::string m_language, m_caption;
};

class TTestComponent : public TComponent
{
    ORV_CLASS(TTestComponent, TComponent)

public:
    explicit TTestComponent(TComponent* owner);
    ~TTestComponent() override;

    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    int64_t Big() const { return m_big; }
    void SetBig(int64_t v) { m_big = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    double When() const { return m_when; }
    void SetWhen(double v) { m_when = v; }
    char Letter() const { return m_letter; }
    void SetLetter(char v) { m_letter = v; }
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TTestAlign Align() const { return m_align; }
    void SetAlign(TTestAlign v) { m_align = v; }
    uint32_t Options() const { return m_options; }
    void SetOptions(uint32_t v) { m_options = v; }
    int Color() const { return m_color; }
    void SetColor(int v) { m_color = v; }
    int Cursor() const { return m_cursor; }
    void SetCursor(int v) { m_cursor = v; }
    int ObjectId() const { return m_objectId; }
    void SetObjectId(int v) { m_objectId = v; }
    const std::string& TableName() const { return m_tableName; }
    void SetTableName(const std::string& v) { m_tableName = v; }
    int PaperSize() const { return m_paperSize; }
    TTestFont* Font() const { return m_font.get(); }
    // The setter copies v's values into the owned font through Assign, so Font() keeps returning
    // the same object.
    void SetFont(TTestFont* v) { m_font->Assign(v); }
    TStrings* Lines() const { return m_lines.get(); }
    TCollection* Items() const { return m_items.get(); }
    TTestComponent* Buddy() const { return m_buddy; }
    void SetBuddy(TTestComponent* v);
    // Extra stored property "CaptionTranslate", written only when it has items.
    TCollection* Captions();
    // This is false until Captions() has created the collection and at least one item has been
    // added.
    bool HasCaptions() const { return m_captions && m_captions->Count() > 0; }

    TNotifyEvent OnClick;
    // The count is incremented once per Loaded call.
    int loadedCalls = 0;
    // The component does not own the log. A null log disables logging. A non-null log must outlive
    // the component, because the destructor writes to it.
    std::vector<std::string>* log = nullptr;

    void Loaded() override;
    void DefineProperties(TFiler& filer) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int m_count = 0;
    int64_t m_big = 0;
    double m_ratio = 0;
    double m_when = 0;
    char m_letter = 'A';
    std::string m_caption;
    bool m_enabled = true;
    TTestAlign m_align = alNone;
    uint32_t m_options = 0;
    int m_color = int32_t(0xFF00000F);
    int m_cursor = 0;
    int m_objectId = 0;
    std::string m_tableName;
    // The paper size has no setter and is published as not stored, so it stays 9.
    int m_paperSize = 9;
    std::unique_ptr<TTestFont> m_font = std::make_unique<TTestFont>();
    std::unique_ptr<TStrings> m_lines = std::make_unique<TStrings>();
    std::unique_ptr<TCollection> m_items = std::make_unique<TCollection>(TTestItem::StaticClass(), this);
    // This stays null until Captions() is first called.
    std::unique_ptr<TCollection> m_captions;
    // The buddy is not owned. Notification resets it to null when the buddy is freed.
    TTestComponent* m_buddy = nullptr;
};

// A component with a parent component: streamed as a child of its parent,
// owned by the root, so parent order and owner order differ.
class TTestNode : public TComponent
{
    ORV_CLASS(TTestNode, TComponent)

public:
    explicit TTestNode(TComponent* owner) : TComponent(owner) {}
    ~TTestNode() override;

    int Value() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    TTestNode* Parent() const { return m_parent; }
    void SetParent(TTestNode* parent);
    // The children are listed in attachment order, which SetChildOrder can change.
    const std::vector<TTestNode*>& Children() const { return m_children; }

    // A node counts as having a parent exactly when m_parent is set.
    bool HasParent() const override { return m_parent != nullptr; }
    TComponent* GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return nullptr; }
    void SetChildOrder(TComponent* child, int order) override;

private:
    int m_value = 0;
    // The parent is not owned. The destructor detaches this node from it.
    TTestNode* m_parent = nullptr;
    // The children are not owned. They belong to their owner component, and the destructor only
    // unlinks them.
    std::vector<TTestNode*> m_children;
};

// Registers the test classes (idempotent).
void RegisterTestClasses();

} // namespace orv::platform::component::test
