/*
 * Wraps a TStringList as a persistent object. SetText, SetList, Add and Clear change the list and
 * then call Changed, which notifies the shower before OnChange subscribers. The lines are streamed
 * through a defined property, "Strings", whose value is a list of string values.
 */
#include "platform/component/Strings.h"

#include "platform/component/Filer.h"

namespace orv::platform::component {

ORV_IMPLEMENT_CLASS_NO_PROPS(TStrings, TPersistent)


void TStrings::SetText(std::string_view text)
{
    m_list.SetText(text);
    Changed();
}

void TStrings::SetList(const base::TStringList& list)
{
    m_list = list;
    Changed();
}

int TStrings::Add(std::string s)
{
    int i = m_list.Add(std::move(s));
    Changed();
    return i;
}

void TStrings::Clear()
{
    m_list.Clear();
    Changed();
}

void TStrings::Changed()
{
    // The shower runs first and is a plain callback, so it is reached even when OnChange has no
    // handler.
    if (m_shower)
        m_shower();
    OnChange(this);
}

void TStrings::Assign(const TPersistent* source)
{
    // Copying from another TStrings goes through SetList, so the receiver gets a single change
    // notification. Any other source is left to TPersistent.
    if (auto* other = ObjectAs<TStrings>(source)) {
        SetList(other->m_list);
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler& filer)
{
    // An empty list is written where the ancestor has lines: a descendant that
    // cleared them would otherwise get the ancestor's lines back on loading.
    const auto* ancestor = ObjectAs<TStrings>(filer.Ancestor());
    filer.DefineProperty(
        "Strings",
        [this](TReader&, const TStreamValue& value) {
            // Anything but a list whose elements are all strings throws before the current lines
            // are touched.
            if (value.type != TStreamValue::Type::List)
                throw base::Exception("Invalid property value");
            base::TStringList lines;
            for (const auto& v : value.list) {
                if (v.type != TStreamValue::Type::String)
                    throw base::Exception("Invalid property value");
                lines.Add(v.text);
            }
            // The lines are collected first and then replaced in one step, so a bad element leaves
            // the list unchanged and a good load raises one change.
            SetList(lines);
        },
        [this](TWriter&) {
            std::vector<TStreamValue> lines;
            for (const auto& s : m_list.Items())
                lines.push_back(TStreamValue::String(s));
            return TStreamValue::ListOf(std::move(lines));
        },
        m_list.Count() > 0 || (ancestor && ancestor->m_list.Count() > 0));
}

} // namespace orv::platform::component
