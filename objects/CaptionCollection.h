#pragma once

#include "platform/component/Collection.h"

#include <string>

namespace orv::platform::component {
class TComponent;
class TFiler;
} // namespace orv::platform::component

namespace orv::objects {

// A caption in one language.
class TCaptionCollectionItem : public platform::component::TCollectionItem
{
    ORV_CLASS(TCaptionCollectionItem, platform::component::TCollectionItem)

public:
    TCaptionCollectionItem() = default;

    const std::string& Language() const { return m_language; }
    void SetLanguage(const std::string& v);
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v);
    // "ENG - Amount"; "Lang" stands in for an empty language.
    std::string DisplayName() const override;

private:
    std::string m_language;
    std::string m_caption;
};

// Captions by language key; keys compare without regard to case.
class TCaptionCollection : public platform::component::TCollection
{
    ORV_CLASS(TCaptionCollection, platform::component::TCollection)

public:
    explicit TCaptionCollection(platform::component::TPersistent* owner = nullptr);
    TCaptionCollectionItem* Add() { return static_cast<TCaptionCollectionItem*>(TCollection::Add()); }
    TCaptionCollectionItem* Items(int index) const
    {
        return static_cast<TCaptionCollectionItem*>(TCollection::Items(index));
    }
    TCaptionCollectionItem* Find(const std::string& language) const;
};

// What holds captions per language: labels, grid field items.
class ICaptionTranslate
{
public:
    virtual ~ICaptionTranslate() = default;
    // Created empty on first call.
    virtual TCaptionCollection* GetCaptions() = 0;
    virtual platform::component::TComponent* GetCaptionOwner() = 0;
    // Takes the caption of that language when there is one.
    virtual void SetLanguage(const std::string& language) = 0;
};

// The holder's captions as the stored property "CaptionTranslate": written
// only when there is at least one; reading replaces what was there.
void DefineCaptionTranslate(platform::component::TFiler& filer, ICaptionTranslate& holder,
                            const TCaptionCollection* captions);

} // namespace orv::objects
