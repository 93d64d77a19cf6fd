/*
 * Compares stream values and component records for equality, and checks names against the
 * identifier rules of the text form. Values compare by type first and then only by the field that
 * type uses. Records compare every field, children included.
 */
#include "platform/component/StreamValue.h"

#include "platform/base/Text.h"

#include <cstring>

namespace orv::platform::component {

bool TStreamValue::operator==(const TStreamValue& other) const
{
    // A type mismatch decides the result before any payload is looked at, so an Int 1 never equals
    // a Float 1.0.
    if (type != other.type)
        return false;
    switch (type) {
    case Type::Int:
        return intValue == other.intValue;
    case Type::Float:
        // Bitwise, so that -0.0 and NaN payloads count as changes.
        return std::memcmp(&floatValue, &other.floatValue, sizeof floatValue) == 0;
    case Type::String:
    case Type::Ident:
    case Type::Binary:
        return text == other.text;
    case Type::Set:
        return names == other.names;
    case Type::List:
        return list == other.list;
    case Type::Collection:
        return items == other.items;
    // Null, False, True and Nil carry no payload, so equal types are enough.
    default:
        return true;
    }
}

bool TStreamObject::operator==(const TStreamObject& other) const
{
    // Position and the inherited/inline flags take part, so a record that only moved among its
    // siblings still counts as different.
    return isInherited == other.isInherited && isInline == other.isInline && position == other.position &&
           className == other.className && name == other.name && properties == other.properties &&
           children == other.children;
}

bool IsStreamIdent(std::string_view name, bool dotted)
{
    if (name.empty())
        return false;
    // atStart is true before the first character of each dot-separated segment, where a digit is
    // not allowed.
    bool atStart = true;
    for (char c : name) {
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        // A dot is taken only when dotted is set and a segment precedes it: "Font.Name" passes,
        // while ".Name" and "Font..Name" fail.
        if (c == '.' && dotted && !atStart) {
            atStart = true;
            continue;
        }
        if (atStart ? !alpha : !(alpha || digit))
            return false;
        atStart = false;
    }
    // A trailing dot leaves atStart set, so "Font." is rejected.
    return !atStart;
}

bool IsReservedStreamWord(std::string_view word)
{
    // SameText is used for the match, so the text-form words match in any letter case.
    for (const char* w : {"object", "inherited", "inline", "end", "item", "True", "False", "nil"})
        if (base::SameText(word, w))
            return true;
    return false;
}

} // namespace orv::platform::component
