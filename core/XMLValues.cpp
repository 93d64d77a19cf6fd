// Values as the files write them: date-times, doubles, packed streams and
// texts line by line.
#include "core/XMLTree.h"

#include "core/XMLTreeInternal.h"

#include "platform/base/Base64.h"
#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/base/ZStream.h"
#include "platform/component/ComponentStream.h"

#include <charconv>
#include <cstdio>

using namespace orv::platform::base;
using namespace orv::platform::component;

namespace orv::core {

std::string XMLFloatToStr(double value)
{
    return NumberText(value);
}

// -------------------------------------------------------------- date-time

namespace {

// The day numbers the text form covers: from 0001-01-01 (the day numbers
// above -693594) to 9999-12-31.
bool HasDateText(TDateTime value)
{
    // Both bounds are open, so the end values themselves have no text. Zero lies inside the range
    // and is handled separately by the callers.
    return value > -693594.0 && value < 2958466.0;
}

[[noreturn]] void InvalidDateText(const std::string& s)
{
    throw Exception("'" + s + "' is not a valid date and time");
}

// Reads count ASCII digits at pos as an unsigned decimal number; text that is too short, or a
// non-digit, raises with the whole string. Example: "20040229" at 4 for 2 gives 2.
int DigitsAt(const std::string& s, size_t pos, size_t count)
{
    if (pos + count > s.size())
        InvalidDateText(s);
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            InvalidDateText(s);
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

std::string XMLDateTimeToStr(TDateTime value)
{
    // Zero maps to "" and XMLStrToDateTime maps "" back to 0, so an unset value survives a round
    // trip.
    if (value == 0)
        return {};
    // Such a value would come out as zeros, which no reader takes back.
    if (!HasDateText(value))
        throw Exception("The date and time value " + XMLFloatToStr(value) + " is outside the years 1 to 9999");
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    char buf[32];
    // Example: 29 February 2004 at 12:30:00 gives "20040229T12:30:00", 17 characters, which the
    // buffer holds with room to spare.
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return buf;
}

TDateTime XMLStrToDateTime(const std::string& s)
{
    if (s.empty())
        return 0;
    // Exactly eight digits is always read as a date, never as a day number.
    const bool dateOnly = s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
    if (dateOnly || (s.size() >= 9 && s[8] == 'T')) {
        // A date-time needs exactly 17 characters, with the 'T' at 8 and colons at 11 and 14;
        // "20040229T1230" raises here.
        if (!dateOnly && (s.size() != 17 || s[11] != ':' || s[14] != ':'))
            InvalidDateText(s);
        int year = DigitsAt(s, 0, 4), month = DigitsAt(s, 4, 2), day = DigitsAt(s, 6, 2);
        int hour = dateOnly ? 0 : DigitsAt(s, 9, 2), minute = dateOnly ? 0 : DigitsAt(s, 12, 2),
            second = dateOnly ? 0 : DigitsAt(s, 15, 2);
        // Field ranges are checked before encoding, so "20040231" raises rather than rolling over
        // into March.
        if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, 0))
            InvalidDateText(s);
        TDateTime date = EncodeDate(year, month, day);
        TDateTime time = EncodeTime(hour, minute, second, 0);
        // For a date before day 0 the time is subtracted, so the size of the fraction still gives
        // the time of day: date -1 with time 0.25 gives -1.25, not -0.75.
        return date < 0 ? date - time : date + time;
    }
    // A day number, read the same whatever the locale.
    double v = 0;
    // Any other text must read as a number inside the covered range; "abc" or "9999999" raises.
    if (!ParseNumber(s, v) || (v != 0 && !HasDateText(v)))
        InvalidDateText(s);
    return v;
}

// ------------------------------------------------------- streams and texts

namespace {

// "d" lines: decimal byte values, each followed by one non-digit character.
std::string DecimalBytes(const std::string& s)
{
    std::string bytes;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        int v = 0;
        // At most four digits are read per value; a fifth digit makes the check below raise.
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 4)
            v = v * 10 + (s[j++] - '0');
        // Raises when no digit starts the value, when it exceeds 255, or when the digits run on;
        // the message shows the value and the character after it. Example: "65,300," gives the
        // byte 65, then raises on "300,".
        if (j == i || v > 255 || (j < s.size() && s[j] >= '0' && s[j] <= '9'))
            throw Exception("'" + s.substr(i, j - i + 1) + "' is not a valid byte value");
        bytes += static_cast<char>(v);
        // The character after the digits is skipped, whatever it is; a last value without one
        // simply ends the loop.
        i = j + 1; // the separator
    }
    return bytes;
}

// The class of the root in a component stream's text form ("object
// Name: TClass"), which names its resource.
std::string StreamClassName(const std::string& text)
{
    // Only the first line counts. Example: "object Main: TMainForm [0]" leaves "Main: TMainForm
    // [0]" after the first blank, "TMainForm [0]" after the colon, and "TMainForm" at the blank; a
    // line with no blank gives "".
    std::string first = Trim(text.substr(0, text.find_first_of("\r\n")));
    size_t blank = first.find(' ');
    std::string rest = blank == std::string::npos ? std::string() : Trim(first.substr(blank + 1));
    size_t colon = rest.find(':');
    if (colon != std::string::npos)
        rest = Trim(rest.substr(colon + 1));
    size_t end = rest.find_first_of(" [");
    return rest.substr(0, end);
}

} // namespace

TXMLNode* XMLWriteStream(TXMLNode* parent, const std::string& tag, TStream& stream)
{
    // The stream is rewound, so the whole content is packed whatever its position.
    stream.SetPosition(0);
    std::string data = stream.ReadAll();
    if (data.empty())
        return nullptr;
    const std::string packed = Base64Encode(ZCompress(data, ZLevel::Max));
    TXMLNode* node = XMLAddChild(parent, tag);
    // Example: 200 packed characters become three "m" children of 80, 80 and 40.
    for (size_t p = 0; p < packed.size(); p += 80)
        XMLAddChild(node, "m")->SetText(packed.substr(p, 80));
    return node;
}

void XMLReadStream(const TXMLNode* node, TStream& stream)
{
    std::string packed;
    bool hasM = false, hasD = false;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const TXMLNode* c = node->GetChild(i);
        const std::string tag = c->GetTagName();
        // Tags are compared exactly here, unlike the case-blind FindChild.
        if (tag == "m") {
            hasM = true;
            packed += c->GetText();
        } else if (tag == "d") {
            hasD = true;
        }
    }
    // When any "m" child exists the "d" children are ignored; the "m" texts are joined in child
    // order before decoding.
    if (hasM) {
        stream.WriteString(ZDecompress(Base64Decode(packed)));
        return;
    }
    if (hasD) {
        std::string text;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const TXMLNode* c = node->GetChild(i);
            if (c->GetTagName() == "d")
                text += DecimalBytes(c->GetText());
        }
        // The "d" text is the component stream's text form; it is turned into resource form named
        // by its root class in upper case. With neither "m" nor "d" children, nothing is written.
        stream.WriteString(ObjectTextToResource(text, UpperCase(StreamClassName(text))));
    }
}

TXMLNode* XMLWriteText(TXMLNode* parent, const std::string& tag, TStream& stream)
{
    stream.SetPosition(0);
    const std::string data = stream.ReadAll();
    // Unlike XMLWriteStream, an empty stream still adds the element, with no "t" children.
    TXMLNode* node = XMLAddChild(parent, tag);
    std::string line;
    // CR, LF and CR LF each end a line; TABs stay in the line (the element
    // text writes them as references), so the text reads back unchanged.
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            // The LF of a CR LF pair was already ended by its CR. Example: "a\r\nb" gives "a" and
            // "b"; "\n\n" gives two empty lines.
            if (c == '\n' && i > 0 && data[i - 1] == '\r')
                continue;
            XMLAddChild(node, "t")->SetText(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A final line without a terminator is still written; a text that ends in a line break gets no
    // empty last "t".
    if (!line.empty())
        XMLAddChild(node, "t")->SetText(line);
    return node;
}

std::string XMLReadText(const TXMLNode* node, const std::string& tag)
{
    // Only the first child of that tag, matched ignoring case, is read.
    const TXMLNode* textNode = node->FindChild(tag);
    if (!textNode)
        return {};
    std::string s;
    for (int i = 0; i < textNode->GetChildCount(); ++i) {
        const TXMLNode* c = textNode->GetChild(i);
        if (c->GetTagName() == "t") {
            s += c->GetText();
            // Every line gets CR LF, the last one too, so "a" and "b" read back as "a\r\nb\r\n".
            s += CrLf;
        }
    }
    return s;
}

} // namespace orv::core
