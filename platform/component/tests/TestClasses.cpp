/*
 * Defines the shared test classes' published properties, streaming hooks and parent/buddy
 * bookkeeping, and registers those classes. Each DeclareProperties call binds a property name to a
 * getter, an optional setter and optionally a default value. Every declared default equals the
 * matching field initializer in the header. TTestComponent streams an extra "CaptionTranslate"
 * collection through its filer, tracks its buddy through free notifications, and appends
 * destruction and Loaded events to an optional log. TTestNode keeps a parent/child list apart from
 * ownership and reports children to streaming only when the given root owns them.
 */
#include "platform/component/tests/TestClasses.h"

#include "platform/component/ClassRegistry.h"
#include "platform/component/Filer.h"
#include "platform/component/PropAccess.h"
#include "platform/component/Reader.h"
#include "platform/component/Writer.h"

#include <algorithm>

namespace orv::platform::component::test {

const TTypeInfo* TestAlignType()
{
    // The function-local static builds the type once, on first call, and returns the same pointer
    // after that. The names follow the order of enum TTestAlign, so each enumerator's value
    // indexes its own name.
    static const TTypeInfo* t = NewEnumType("TTestAlign", {"alNone", "alTop", "alBottom", "alClient"});
    return t;
}

const TTypeInfo* TestOptionsType()
{
    // The element names follow the order of enum TTestOption in the header.
    static const TTypeInfo* t = NewSetType("TTestOptions", NewEnumType("TTestOption", {"toFirst", "toSecond", "toThird"}));
    return t;
}

const TTypeInfo* FontStylesType()
{
    // The element names follow the order of enum TFontStyle.
    static const TTypeInfo* t =
        NewSetType("TFontStyles", NewEnumType("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
    return t;
}

ORV_IMPLEMENT_CLASS(TTestFont, TPersistent)
ORV_IMPLEMENT_CLASS(TTestSubItem, TCollectionItem)
ORV_IMPLEMENT_CLASS(TTestItem, TCollectionItem)
ORV_IMPLEMENT_CLASS(TCaptionItem, TCollectionItem)
ORV_IMPLEMENT_CLASS(TTestComponent, TComponent)
ORV_IMPLEMENT_CLASS(TTestNode, TComponent)

void TTestFont::DeclareProperties(TPropertyTable<TTestFont>& p)
{
    // These defaults repeat the header's field initializers, so a newly constructed font already
    // holds every default.
    p.String("Name", &TTestFont::Name, &TTestFont::SetName).Default("Arial");
    p.Integer("Size", &TTestFont::Size, &TTestFont::SetSize).Default(8);
    p.Integer("Color", &TTestFont::Color, &TTestFont::SetColor, types::TColor()).Default(int32_t(0xFF000008));
    p.Set("Style", FontStylesType(), &TTestFont::Style, &TTestFont::SetStyle).Default(0);
}

void TTestFont::Assign(const TPersistent* source)
{
    // Only another TTestFont is copied property by property. Any other source goes to the base
    // class.
    if (auto* f = ObjectAs<TTestFont>(source)) {
        CopyPublishedProperties(*this, *f);
        return;
    }
    TPersistent::Assign(source);
}

void TTestSubItem::DeclareProperties(TPropertyTable<TTestSubItem>& p)
{
    p.Int64("Value", &TTestSubItem::Value, &TTestSubItem::SetValue).Default(0);
}

void TTestItem::DeclareProperties(TPropertyTable<TTestItem>& p)
{
    p.String("Caption", &TTestItem::Caption, &TTestItem::SetCaption, types::KS_CAPTION_TRANSLATE());
    p.Integer("Width", &TTestItem::Width, &TTestItem::SetWidth).Default(64);
    p.Integer("ObjectId", &TTestItem::ObjectId, &TTestItem::SetObjectId, types::KS_OBJECT_ID()).Default(0);
    // SubItems and Font have no setter. The item owns these objects for its whole lifetime.
    p.Object("SubItems", &TTestItem::SubItems);
    p.Object("Font", &TTestItem::Font);
    // Link has a setter and is a plain non-owning pointer.
    p.Object("Link", &TTestItem::Link, &TTestItem::SetLink);
}

void TCaptionItem::DeclareProperties(TPropertyTable<TCaptionItem>& p)
{
    p.String("Language", &TCaptionItem::Language, &TCaptionItem::SetLanguage, types::TComponentName());
    p.String("Caption", &TCaptionItem::Caption, &TCaptionItem::SetCaption, types::TCaption());
}

void TTestComponent::DeclareProperties(TPropertyTable<TTestComponent>& p)
{
    p.Integer("Count", &TTestComponent::Count, &TTestComponent::SetCount);
    p.Int64("Big", &TTestComponent::Big, &TTestComponent::SetBig).Default(0);
    p.Float("Ratio", &TTestComponent::Ratio, &TTestComponent::SetRatio);
    p.DateTime("When", &TTestComponent::When, &TTestComponent::SetWhen);
    p.Char("Letter", &TTestComponent::Letter, &TTestComponent::SetLetter).Default(int('A'));
    p.String("Caption", &TTestComponent::Caption, &TTestComponent::SetCaption, types::TCaption());
    p.Bool("Enabled", &TTestComponent::Enabled, &TTestComponent::SetEnabled).Default(true);
    p.Enum("Align", TestAlignType(), &TTestComponent::Align, &TTestComponent::SetAlign).Default(alNone);
    p.Set("Options", TestOptionsType(), &TTestComponent::Options, &TTestComponent::SetOptions).Default(0);
    p.Integer("Color", &TTestComponent::Color, &TTestComponent::SetColor, types::TColor()).Default(int32_t(0xFF00000F));
    p.Integer("Cursor", &TTestComponent::Cursor, &TTestComponent::SetCursor, types::TCursor()).Default(0);
    p.Integer("ObjectId", &TTestComponent::ObjectId, &TTestComponent::SetObjectId, types::KS_OBJECT_ID()).Default(0);
    p.String("TableName", &TTestComponent::TableName, &TTestComponent::SetTableName, types::KS_TABLE_NAME());
    // PaperSize has no setter and is not stored, so it is published read-only and keeps its
    // initializer value of 9.
    p.Integer("PaperSize", &TTestComponent::PaperSize, nullptr, types::KS_READONLY_INTEGER()).Stored(false);
    // SetFont copies into the existing font through Assign, so the owned pointer is never
    // replaced.
    p.Object("Font", &TTestComponent::Font, &TTestComponent::SetFont);
    p.Object("Lines", &TTestComponent::Lines);
    p.Object("Items", &TTestComponent::Items);
    p.Object("Buddy", &TTestComponent::Buddy, &TTestComponent::SetBuddy);
    p.Event("OnClick", types::TNotifyEvent(), &TTestComponent::OnClick);
}

TTestComponent::TTestComponent(TComponent* owner) : TComponent(owner) {}

TTestComponent::~TTestComponent()
{
    // The log is optional. When present, each destroyed component appends "free <name>".
    if (log)
        log->push_back("free " + Name());
}

void TTestComponent::SetBuddy(TTestComponent* v)
{
    // Setting the same buddy again returns early instead of removing and re-adding the
    // notification.
    if (m_buddy == v)
        return;
    // The notification on the old buddy is dropped so that it no longer reports its freeing to
    // this component.
    if (m_buddy)
        m_buddy->RemoveFreeNotification(this);
    m_buddy = v;
    // Registering here makes Notification clear m_buddy when the buddy is freed.
    if (v)
        v->FreeNotification(this);
}

TCollection* TTestComponent::Captions()
{
    // The collection is created lazily. Until it exists, HasCaptions stays false.
    if (!m_captions)
        m_captions = std::make_unique<TCollection>(TCaptionItem::StaticClass(), this);
    return m_captions.get();
}

void TTestComponent::Loaded()
{
    TComponent::Loaded();
    ++loadedCalls;
    // The buddy's name is recorded as it stands at load time, for example "loaded A buddy=B".
    if (log)
        log->push_back("loaded " + Name() + (m_buddy ? " buddy=" + m_buddy->Name() : std::string()));
}

void TTestComponent::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    // Written also when empty if the ancestor has items, or emptying them in a descendant would be lost.
    const auto* ancestor = ObjectAs<TTestComponent>(filer.Ancestor());
    // The reader callback fills Captions(), creating the collection if needed, and the writer
    // callback returns its streamed value. The last argument decides whether the property is
    // written. For example, if the ancestor has 2 captions and this component has 0, the property
    // is still written.
    filer.DefineProperty(
        "CaptionTranslate", [this](TReader& reader, const TStreamValue& value) { reader.ReadCollection(*Captions(), value); },
        [this](TWriter& writer) { return writer.CollectionValue(*Captions()); },
        HasCaptions() || (ancestor && ancestor->HasCaptions()));
}

void TTestComponent::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clearing the pointer prevents a later use of the freed buddy.
    if (operation == opRemove && component == m_buddy)
        m_buddy = nullptr;
}

void TTestNode::DeclareProperties(TPropertyTable<TTestNode>& p)
{
    p.Integer("Value", &TTestNode::Value, &TTestNode::SetValue).Default(0);
}

TTestNode::~TTestNode()
{
    // The node first detaches from its own parent so that the parent's list drops this pointer.
    SetParent(nullptr);
    // The loop runs over a copy because SetParent(nullptr) erases each child from m_children while
    // the loop is running.
    for (TTestNode* c : std::vector<TTestNode*>(m_children))
        c->SetParent(nullptr);
}

void TTestNode::SetParent(TTestNode* parent)
{
    if (m_parent == parent)
        return;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        // The erase-remove step deletes every occurrence of this node from the old parent's list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    // New children are appended, so the list keeps attachment order until SetChildOrder moves an
    // entry.
    if (parent)
        parent->m_children.push_back(this);
}

void TTestNode::SetParentComponent(TComponent* parent)
{
    SetParent(ObjectAs<TTestNode>(parent));
}

void TTestNode::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The loop runs over a copy so that proc can reparent nodes safely. Only children owned by
    // root are passed to proc.
    for (TTestNode* c : std::vector<TTestNode*>(m_children))
        if (c->Owner() == root)
            proc(c);
}

void TTestNode::SetChildOrder(TComponent* child, int order)
{
    // A child that is not in the list leaves the order unchanged.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    auto* node = *it;
    m_children.erase(it);
    // The clamp happens after the erase, so the valid range is 0 to the remaining count. For
    // example, with 3 children and order 10, 2 remain, order becomes 2, and the node goes last. A
    // negative order puts it first.
    order = std::clamp(order, 0, static_cast<int>(m_children.size()));
    m_children.insert(m_children.begin() + order, node);
}

void RegisterTestClasses()
{
    // The base component classes are registered before the test classes.
    RegisterComponentClasses();
    RegisterClasses({TTestFont::StaticClass(), TTestSubItem::StaticClass(), TTestItem::StaticClass(),
                     TCaptionItem::StaticClass(), TTestComponent::StaticClass(), TTestNode::StaticClass()});
}

} // namespace orv::platform::component::test
