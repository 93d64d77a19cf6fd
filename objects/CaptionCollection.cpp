/*
 * Holds one caption per language as collection items and stores the set as a form property. The
 * setters record the value and report the item changed. Find looks a language up without regard to
 * case. DefineCaptionTranslate connects the holder's collection to the filer for both reading and
 * writing.
 */
#include "objects/CaptionCollection.h"

#include "platform/base/Text.h"
#include "platform/component/Filer.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Reader.h"
#include "platform/component/Writer.h"

using namespace orv::platform;
using namespace orv::platform::component;

namespace orv::objects {

ORV_IMPLEMENT_CLASS(TCaptionCollectionItem, TCollectionItem)
ORV_IMPLEMENT_CLASS(TCaptionCollection, TCollection)

void TCaptionCollectionItem::DeclareProperties(TPropertyTable<TCaptionCollectionItem>& p)
{
    p.String("Language", &TCaptionCollectionItem::Language, &TCaptionCollectionItem::SetLanguage,
             types::TComponentName());
    p.String("Caption", &TCaptionCollectionItem::Caption, &TCaptionCollectionItem::SetCaption, types::TCaption());
}

void TCaptionCollectionItem::SetLanguage(const std::string& v)
{
    m_language = v;
    Changed(false);
}

void TCaptionCollectionItem::SetCaption(const std::string& v)
{
    m_caption = v;
    Changed(false);
}

std::string TCaptionCollectionItem::DisplayName() const
{
    // Language "" with caption "Amount" gives "Lang - Amount".
    return (m_language.empty() ? std::string("Lang") : m_language) + " - " + m_caption;
}

void TCaptionCollection::DeclareProperties(TPropertyTable<TCaptionCollection>&) {}

TCaptionCollection::TCaptionCollection(TPersistent* owner) : TCollection(TCaptionCollectionItem::StaticClass(), owner)
{
}

TCaptionCollectionItem* TCaptionCollection::Find(const std::string& language) const
{
    // Both sides are upper-cased, so "eng" finds an item stored as "ENG". When keys repeat, the
    // first match wins; when none matches, the result is nullptr.
    const std::string key = base::UpperCase(language);
    for (int i = 0; i < Count(); ++i)
        if (base::UpperCase(Items(i)->Language()) == key)
            return Items(i);
    return nullptr;
}

void DefineCaptionTranslate(TFiler& filer, ICaptionTranslate& holder, const TCaptionCollection* captions)
{
    // captions may be null; then, as with an empty collection, the property is not written.
    filer.DefineProperty(
        "CaptionTranslate",
        [&holder](TReader& reader, const TStreamValue& value) {
            TCaptionCollection* c = holder.GetCaptions();
            // Clearing first makes the loaded items replace the existing ones rather than add to
            // them.
            c->Clear();
            reader.ReadCollection(*c, value);
        },
        [&holder](TWriter& writer) { return writer.CollectionValue(*holder.GetCaptions()); },
        captions && captions->Count() > 0);
}

} // namespace orv::objects
