/*
 * Converts a component tree of TStreamObject records to and from a compact binary form, and wraps
 * such a body in a named resource header. EncodeBinary checks nesting depth, writes the signature,
 * and then Encoder writes each object as a tag byte, an optional position, the class name, the
 * name, the property list and the children, closed by tEnd. DecodeBinary walks the same grammar
 * through Decoder, which tracks one read offset and raises Exception on any malformed byte.
 * Integers are base-128 variable-length (signed ones zigzag-mapped first), strings carry their
 * length in front, and property lists and sets end with an empty name, that is, a zero length.
 */
#include "platform/component/StreamFormat.h"

#include "platform/base/Exception.h"

#include <cstring>

namespace orv::platform::component {

using base::Exception;

namespace {

// Signature at the start of every binary stream; IsBinaryForm compares only these four characters.
constexpr char kMagic[] = "OVC1";

// Every value starts with one of these bytes; tEnd closes lists, collections and child sequences.
enum Tag : uint8_t {
    tEnd = 0x00,
    tList = 0x01,
    tInt = 0x02,
    tFloat = 0x03,
    tString = 0x04,
    tIdent = 0x05,
    tFalse = 0x06,
    tTrue = 0x07,
    tBinary = 0x08,
    tSet = 0x09,
    tNil = 0x0A,
    tCollection = 0x0B,
    tItem = 0x0C,
    tObject = 0xF0, // low bits: flags
};

// The flags occupy the low three bits of the object tag, which the decoder separates with the mask
// 0xF8.
enum ObjectFlags : uint8_t { fInherited = 1, fInline = 2, fPosition = 4 };

class Encoder
{
public:
    std::string out;

    void Byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Writes seven bits per byte, least significant first, with the high bit marking that more
    // bytes follow: 300 is written as 0xAC 0x02.
    void Unsigned(uint64_t v)
    {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    // Zigzag mapping keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3.
    void Signed(int64_t v) { Unsigned((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Str(std::string_view s)
    {
        Unsigned(s.size());
        out.append(s);
    }

    void Value(const TStreamValue& v)
    {
        using T = TStreamValue::Type;
        switch (v.type) {
        case T::Null:
            // Null has no tag, so it cannot be written.
            throw Exception("Invalid stream value");
        case T::List:
            Byte(tList);
            for (const auto& e : v.list)
                Value(e);
            Byte(tEnd);
            break;
        case T::Int:
            Byte(tInt);
            Signed(v.intValue);
            break;
        case T::Float: {
            Byte(tFloat);
            uint64_t bits;
            // Writes the double's bit pattern as eight bytes, lowest first.
            std::memcpy(&bits, &v.floatValue, 8);
            for (int i = 0; i < 8; ++i)
                Byte(static_cast<uint8_t>(bits >> (8 * i)));
            break;
        }
        case T::String:
            Byte(tString);
            Str(v.text);
            break;
        case T::Ident:
            Byte(tIdent);
            Str(v.text);
            break;
        case T::False:
            Byte(tFalse);
            break;
        case T::True:
            Byte(tTrue);
            break;
        case T::Binary:
            Byte(tBinary);
            Str(v.text);
            break;
        case T::Set:
            Byte(tSet);
            for (const auto& n : v.names)
                Str(n);
            // A zero length reads back as the empty name that ends the set.
            Unsigned(0);
            break;
        case T::Nil:
            Byte(tNil);
            break;
        case T::Collection:
            Byte(tCollection);
            for (const auto& item : v.items) {
                Byte(tItem);
                Properties(item);
            }
            Byte(tEnd);
            break;
        }
    }

    void Properties(const std::vector<TStreamProperty>& props)
    {
        for (const auto& p : props) {
            // An empty name would read back as the end of the list.
            if (p.name.empty())
                throw Exception("Invalid property name");
            Str(p.name);
            Value(p.value);
        }
        Unsigned(0);
    }

    void Object(const TStreamObject& o)
    {
        if (o.isInherited && o.isInline)
            throw Exception("Invalid component record: inherited and inline at once");
        // A non-negative position is written after the tag; a negative one means there is no
        // position.
        uint8_t flags = (o.isInherited ? fInherited : 0) | (o.isInline ? fInline : 0) | (o.position >= 0 ? fPosition : 0);
        Byte(tObject | flags);
        if (o.position >= 0)
            Unsigned(static_cast<uint64_t>(o.position));
        Str(o.className);
        Str(o.name);
        Properties(o.properties);
        for (const auto& c : o.children)
            Object(c);
        Byte(tEnd);
    }
};

class Decoder
{
public:
    Decoder(std::string_view data, size_t start) : m_data(data), m_pos(start) {}

    [[noreturn]] void Fail(const std::string& what) const
    {
        // Reports the current read offset, which is where reading stopped.
        throw Exception("Invalid component stream at offset " + std::to_string(m_pos) + ": " + what);
    }

    uint8_t Byte()
    {
        if (m_pos >= m_data.size())
            Fail("unexpected end of stream");
        return static_cast<uint8_t>(m_data[m_pos++]);
    }
    uint8_t Peek()
    {
        if (m_pos >= m_data.size())
            Fail("unexpected end of stream");
        return static_cast<uint8_t>(m_data[m_pos]);
    }
    uint64_t Unsigned()
    {
        uint64_t v = 0;
        // Reads at most ten bytes; if the tenth still has its high bit set, decoding fails.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        Fail("number too long");
    }
    int64_t Signed()
    {
        uint64_t u = Unsigned();
        // Reverses the zigzag mapping: the low bit decides whether the rest is inverted, so 3
        // gives -2.
        return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    std::string Str()
    {
        uint64_t n = Unsigned();
        // Compares n with the remaining bytes instead of adding it to m_pos, so a huge length
        // cannot overflow.
        if (n > m_data.size() - m_pos)
            Fail("string length beyond the end");
        std::string s(m_data.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    std::string Name(bool dotted, bool allowEmpty)
    {
        std::string s = Str();
        // An empty name passes only when allowEmpty is set, where it serves as a list terminator.
        // Otherwise the name must be a valid identifier, dotted or not as requested.
        if (s.empty() ? !allowEmpty : !IsStreamIdent(s, dotted))
            Fail("invalid name");
        return s;
    }

    void Value(TStreamValue& v, int depth)
    {
        // Each level of list or collection nesting adds one, and going past kMaxStreamDepth fails
        // before anything more is read.
        if (depth > kMaxStreamDepth)
            Fail("nesting too deep");
        using T = TStreamValue::Type;
        uint8_t tag = Byte();
        switch (tag) {
        case tList:
            v.type = T::List;
            // tEnd is zero and no value tag is zero, so peeking for it tells the end apart from
            // another element; the increment below consumes it.
            while (Peek() != tEnd) {
                TStreamValue e;
                Value(e, depth + 1);
                v.list.push_back(std::move(e));
            }
            ++m_pos;
            break;
        case tInt:
            v.type = T::Int;
            v.intValue = Signed();
            break;
        case tFloat: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= static_cast<uint64_t>(Byte()) << (8 * i);
            v.type = T::Float;
            std::memcpy(&v.floatValue, &bits, 8);
            // Only NaN differs from itself, and it is refused.
            if (v.floatValue != v.floatValue)
                Fail("not a number");
            break;
        }
        case tString:
            v.type = T::String;
            v.text = Str();
            break;
        case tIdent:
            v.type = T::Ident;
            // Identifiers may be dotted, but they may not be empty or reserved words.
            v.text = Name(true, false);
            if (IsReservedStreamWord(v.text))
                Fail("reserved word as identifier");
            break;
        case tFalse:
            v.type = T::False;
            break;
        case tTrue:
            v.type = T::True;
            break;
        case tBinary:
            v.type = T::Binary;
            v.text = Str();
            break;
        case tSet:
            v.type = T::Set;
            for (;;) {
                // Set members are plain undotted names, and the empty name ends the set.
                std::string n = Name(false, true);
                if (n.empty())
                    break;
                if (IsReservedStreamWord(n))
                    Fail("reserved word as identifier");
                v.names.push_back(std::move(n));
            }
            break;
        case tNil:
            v.type = T::Nil;
            break;
        case tCollection:
            v.type = T::Collection;
            // Each item is introduced by tItem. The loop stops at the first other byte, which has
            // already been consumed, so the check below reads it at the previous offset.
            while (Byte() == tItem) {
                v.items.emplace_back();
                Properties(v.items.back(), depth + 1);
            }
            if (m_data[m_pos - 1] != tEnd)
                Fail("bad collection item");
            break;
        default:
            Fail("unknown value tag");
        }
    }

    void Properties(std::vector<TStreamProperty>& props, int depth)
    {
        for (;;) {
            std::string name = Name(true, true);
            if (name.empty())
                return;
            if (IsReservedStreamWord(name))
                Fail("reserved word as property name");
            TStreamProperty p;
            p.name = std::move(name);
            Value(p.value, depth);
            props.push_back(std::move(p));
        }
    }

    void Object(TStreamObject& o, int depth)
    {
        if (depth > kMaxStreamDepth)
            Fail("nesting too deep");
        uint8_t tag = Byte();
        // The upper five bits must match tObject; the rest are flags.
        if ((tag & 0xF8) != tObject)
            Fail("object record expected");
        o.isInherited = tag & fInherited;
        o.isInline = tag & fInline;
        // An inherited record updates a component the ancestor already made
        // inline; the text form has one keyword for either.
        if (o.isInherited && o.isInline)
            Fail("inherited and inline at once");
        if (tag & fPosition) {
            uint64_t pos = Unsigned();
            // The position is stored as an int, so larger values are refused.
            if (pos > INT32_MAX)
                Fail("position out of range");
            o.position = static_cast<int>(pos);
        }
        // A class name is required; the component name may be empty.
        o.className = Name(false, false);
        o.name = Name(false, true);
        // Property values count depth from zero again, as ObjectDepthFits does on the writing
        // side.
        Properties(o.properties, 0);
        // Children follow until tEnd, each one level deeper.
        while (Peek() != tEnd) {
            o.children.emplace_back();
            Object(o.children.back(), depth + 1);
        }
        ++m_pos;
    }

    size_t Position() const { return m_pos; }

private:
    std::string_view m_data;
    size_t m_pos;
};

} // namespace

bool IsBinaryForm(std::string_view data)
{
    return data.substr(0, 4) == kMagic;
}

namespace {

// Mirrors the decoder's depth counting for values: list elements and the values of collection
// items go one level deeper, so EncodeBinary can refuse a tree that the decoder would reject.
bool ValueDepthFits(const TStreamValue& v, int depth)
{
    if (depth > kMaxStreamDepth)
        return false;
    for (const auto& e : v.list)
        if (!ValueDepthFits(e, depth + 1))
            return false;
    for (const auto& item : v.items)
        for (const auto& p : item)
            if (!ValueDepthFits(p.value, depth + 1))
                return false;
    return true;
}

bool ObjectDepthFits(const TStreamObject& o, int depth)
{
    if (depth > kMaxStreamDepth)
        return false;
    for (const auto& p : o.properties)
        if (!ValueDepthFits(p.value, 0))
            return false;
    for (const auto& c : o.children)
        if (!ObjectDepthFits(c, depth + 1))
            return false;
    return true;
}

} // namespace

bool StreamDepthFits(const TStreamObject& root)
{
    return ObjectDepthFits(root, 0);
}

std::string EncodeBinary(const TStreamObject& root)
{
    // Checking before encoding means no partial output is built for a tree that is too deep.
    if (!StreamDepthFits(root))
        throw Exception("Component stream nested too deep to write");
    Encoder e;
    e.out = kMagic;
    e.Object(root);
    return std::move(e.out);
}

TParseResult DecodeBinary(std::string_view data, bool strict)
{
    TParseResult r;
    // Without strict, the error goes into r.errors instead of being thrown. At most one error is
    // recorded, because decoding stops at the first.
    if (!IsBinaryForm(data)) {
        std::string msg = "Invalid component stream: binary form signature missing";
        if (strict)
            throw Exception(msg);
        r.errors.push_back(msg);
        return r;
    }
    // Decoding starts past the four signature bytes.
    Decoder d(data, 4);
    try {
        d.Object(r.root, 0);
        // The root object must take up the whole input.
        if (d.Position() != data.size())
            d.Fail("data after the end of the root");
    } catch (const Exception& e) {
        if (strict)
            throw;
        // r.root keeps whatever was read before the failure.
        r.errors.push_back(e.Message());
    }
    return r;
}

namespace {
// The resource header is these four bytes, a version byte, a name-length byte, the name, and the
// body length as four little-endian bytes, followed by the body.
constexpr char kResMagic[] = "\xFF" "ORV";
constexpr uint8_t kResVersion = 1;
} // namespace

bool IsResourceForm(std::string_view data)
{
    // Only the first byte is tested; ParseResource checks the full header.
    return !data.empty() && static_cast<uint8_t>(data[0]) == 0xFF;
}

std::string WrapResource(std::string_view name, std::string_view binary)
{
    // The name length must fit in a single byte.
    if (!IsStreamIdent(name, false) || name.size() > 255)
        throw Exception("Invalid resource name");
    if (binary.size() > UINT32_MAX)
        throw Exception("Resource too large");
    std::string out(kResMagic, 4);
    out.push_back(static_cast<char>(kResVersion));
    out.push_back(static_cast<char>(name.size()));
    out.append(name);
    // The size check above makes this narrowing exact.
    uint32_t n = static_cast<uint32_t>(binary.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(n >> (8 * i)));
    out.append(binary);
    return out;
}

namespace {

// Name offset and length, body offset; raises on a malformed header.
void ParseResource(std::string_view res, size_t& nameLen, size_t& bodyPos)
{
    // The first six bytes are the signature, the version and the name length.
    if (res.size() < 6 || res.substr(0, 4) != std::string_view(kResMagic, 4))
        throw Exception("Invalid component resource: header missing");
    if (static_cast<uint8_t>(res[4]) != kResVersion)
        throw Exception("Invalid component resource: unknown version");
    nameLen = static_cast<uint8_t>(res[5]);
    // For example, a five-character name needs 6 + 5 + 4 = 15 bytes of header, so the body starts
    // at offset 15.
    if (res.size() < 6 + nameLen + 4)
        throw Exception("Invalid component resource: truncated header");
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(res[6 + nameLen + i])) << (8 * i);
    bodyPos = 6 + nameLen + 4;
    // The stored length must equal the remaining bytes exactly, so trailing bytes are refused too.
    if (res.size() - bodyPos != n)
        throw Exception("Invalid component resource: size does not match");
}

} // namespace

std::string_view ResourceBody(std::string_view resource)
{
    size_t nameLen = 0, bodyPos = 0;
    ParseResource(resource, nameLen, bodyPos);
    return resource.substr(bodyPos);
}

std::string ResourceName(std::string_view resource)
{
    size_t nameLen = 0, bodyPos = 0;
    ParseResource(resource, nameLen, bodyPos);
    // The name starts right after the six-byte prefix.
    return std::string(resource.substr(6, nameLen));
}

} // namespace orv::platform::component
