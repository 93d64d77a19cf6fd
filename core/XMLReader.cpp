// Text into the tree: the declaration and its encoding, then elements,
// attributes, text and CDATA in one pass.
#include "core/XMLTree.h"

#include "core/XMLTreeInternal.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

using namespace orv::platform::base;

namespace orv::core {

namespace {

// Gives the value of one hexadecimal digit in either case, for example 'b' gives 11, and gives -1
// for any other character so that the caller can refuse the reference.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

namespace {

// The code-page character of a Unicode code point, refusing what the code
// page does not have.
std::string CodePageCharacter(unsigned long cp, const std::string& reference)
{
    // The writer refers to control characters, the zero byte among them.
    if (cp < 0x80)
        return std::string(1, static_cast<char>(cp));
    // Builds the UTF-8 bytes of the code point for FromUtf8Exact: two bytes below 0x800 and three
    // bytes up to 0xFFFF. For example, 0xE9 gives 0xC3 0xA9. Surrogates and code points above
    // 0xFFFF leave utf8 empty, so converted stays unset and the reference is refused below.
    std::string utf8;
    if (cp >= 0x80 && cp < 0x800) {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp >= 0x800 && cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF)) {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    std::optional<std::string> converted;
    if (!utf8.empty())
        converted = FromUtf8Exact(utf8);
    // The result must be exactly one byte; a character that the code page cannot convert to a
    // single byte is refused.
    if (!converted || converted->size() != 1)
        throw Exception("the character reference " + reference + " names a character that the code page does not have");
    return *converted;
}

} // namespace

// Decodes, in one left-to-right pass, the five named entities and the decimal and hexadecimal
// character references. An ampersand that does not start a reference is copied as it is, and a
// broken or unknown reference throws.
std::string XMLUnescape(const std::string& s)
{
    static const std::pair<const char*, char> named[] = {
        {"quot", '"'}, {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}};
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const size_t semi = s.find(';', i + 1);
        if (i + 1 < s.size() && s[i + 1] == '#') {
            // A character reference is decoded exactly or refused.
            const std::string shown = s.substr(i, semi == std::string::npos ? 12 : semi - i + 1);
            const bool hex = i + 2 < s.size() && s[i + 2] == 'x';
            const size_t first = i + (hex ? 3 : 2);
            // Refused when no ';' follows, when no digit stands before it (for example "&#;" or
            // "&#x;"), or when there are more than 8 digits. The cap keeps cp within 32 bits: 8
            // hex digits reach at most 0xFFFFFFFF.
            if (semi == std::string::npos || semi == first || semi - first > 8)
                throw Exception("\"" + shown + "\" is not a complete character reference");
            unsigned long cp = 0;
            for (size_t k = first; k < semi; ++k) {
                const int d = hex ? HexDigit(s[k]) : (s[k] >= '0' && s[k] <= '9' ? s[k] - '0' : -1);
                if (d < 0)
                    throw Exception("\"" + shown + "\" is not a valid character reference");
                // For example, "&#x41;" reads the digits 4 and 1, so cp = 4*16+1 = 65, the letter
                // A; "&#65;" gives the same.
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
            }
            out += CodePageCharacter(cp, shown);
            i = semi + 1;
            continue;
        }
        // A named entity is at most 8 ASCII letters right after the ampersand.
        size_t k = i + 1;
        while (k < s.size() && k - i <= 8 && ((s[k] >= 'a' && s[k] <= 'z') || (s[k] >= 'A' && s[k] <= 'Z')))
            ++k;
        // Only letters followed directly by ';' make a reference: "&amp" without ';' and "& x" are
        // copied literally, while a known form such as "&nbsp;" that is not one of the five
        // throws.
        if (k > i + 1 && k < s.size() && s[k] == ';') {
            const std::string name = s.substr(i + 1, k - i - 1);
            const auto it = std::find_if(std::begin(named), std::end(named),
                                         [&name](const auto& n) { return name == n.first; });
            if (it == std::end(named))
                throw Exception("\"&" + name + ";\" is not a character entity this reader knows");
            out += it->second;
            i = k + 1;
            continue;
        }
        out += s[i++]; // an ampersand that starts no reference
    }
    return out;
}

void TXMLTree::LoadFromFile(const std::string& fileName)
{
    LoadFromString(ReadFileToString(fileName));
}

namespace {

// Turns each CRLF pair, lone CR, LF and tab into one blank, so "a\r\nb" gives "a b"; the result is
// never longer than the input.
std::string BlankLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (c == '\r' || c == '\n' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Always throws; the line number is 1 plus the count of '\n' before offset at in the text passed,
// and at may equal the text's size.
[[noreturn]] void Malformed(const std::string& what, const std::string& text, size_t at)
{
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    throw Exception("Invalid XML text at line " + std::to_string(line) + ": " + what);
}

// The characters that end a tag or attribute name.
bool IsNameBreak(char c)
{
    return IsSpace(c) || c == '=' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// The attributes of a tag text from p on: blank-separated name="value" or
// name='value' pairs, values unescaped; anything else raises.
std::vector<std::pair<std::string, std::string>> ReadAttributes(const std::string& tag, size_t p,
                                                                 const std::string& text, size_t at)
{
    // out keeps the attributes in the order written; seen catches a name given twice.
    std::vector<std::pair<std::string, std::string>> out;
    std::unordered_set<std::string> seen;
    for (;;) {
        const size_t start = p;
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size())
            return out;
        // Each pair needs at least one blank in front of it, so in a="1"b="2" the second pair
        // raises.
        if (p == start)
            Malformed("no blank before attribute in <" + tag + ">", text, at);
        const size_t nameStart = p;
        while (p < tag.size() && !IsNameBreak(tag[p]))
            ++p;
        std::string name = tag.substr(nameStart, p - nameStart);
        if (name.empty())
            Malformed("attribute name expected in <" + tag + ">", text, at);
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            Malformed("attribute " + name + " has no value", text, at);
        ++p;
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\''))
            Malformed("the value of attribute " + name + " is not quoted", text, at);
        // The value ends at the next quote of the same kind that opened it, so title="it's" holds
        // an apostrophe.
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string::npos)
            Malformed("the value of attribute " + name + " is not closed", text, at);
        if (!seen.insert(name).second)
            Malformed("attribute " + name + " is repeated", text, at);
        std::string value;
        // An unescape error is raised again through Malformed so that the message carries the
        // line.
        try {
            value = XMLUnescape(tag.substr(p + 1, close - p - 1));
        } catch (const Exception& e) {
            Malformed("attribute " + name + ": " + e.Message(), text, at);
        }
        out.emplace_back(std::move(name), std::move(value));
        p = close + 1;
    }
}

// The end of the markup that starts at i ('<'), past its '>'; quoted values
// may hold '>'. npos when the text ends first.
size_t MarkupEnd(const std::string& s, size_t i)
{
    // A quoted run is skipped whole, so a '>' inside quotes does not end the tag: <a t="x>y"> ends
    // after its last '>'. A '<' outside quotes means the tag was never closed.
    for (size_t j = i + 1; j < s.size(); ++j) {
        const char c = s[j];
        if (c == '>')
            return j + 1;
        if (c == '"' || c == '\'') {
            j = s.find(c, j + 1);
            if (j == std::string::npos)
                return j;
        } else if (c == '<') {
            return std::string::npos;
        }
    }
    return std::string::npos;
}

// The UTF-8 byte order mark.
const std::string Utf8Bom = "\xEF\xBB\xBF";

// Text in the code page for text in UTF-8, refusing what it cannot hold.
std::string FromUtf8Checked(const std::string& utf8)
{
    std::optional<std::string> converted = FromUtf8Exact(utf8);
    if (!converted)
        throw Exception("The XML file holds characters that the code page cannot represent");
    return std::move(*converted);
}

} // namespace

// Clears first, so a failed load leaves the tree empty rather than holding the previous document.
void TXMLTree::LoadFromString(const std::string& content)
{
    Clear();
    ClearAttributes();

    std::string text = content;
    // Set once the byte order mark made the text convert, so that a declaration naming UTF-8 does
    // not convert it a second time.
    bool converted = false;
    if (text.compare(0, Utf8Bom.size(), Utf8Bom) == 0) {
        // A file saved by an editor as UTF-8: read it in the code page, or
        // refuse rather than lose characters the code page cannot hold.
        text = FromUtf8Checked(text.substr(Utf8Bom.size()));
        converted = true;
    }
    // Only the writer's own declaration, matched exactly as the whole first line, is dropped
    // together with one CRLF, CR or LF. Any other "<?xml" followed by a blank or '?' is read for
    // its encoding.
    size_t firstEnd = text.find_first_of("\r\n");
    std::string firstLine = text.substr(0, firstEnd);
    if (firstLine == XMLDeclaration) {
        size_t next = firstEnd;
        if (next != std::string::npos && text[next] == '\r')
            ++next;
        if (next != std::string::npos && next < text.size() && text[next] == '\n')
            ++next;
        text = next == std::string::npos ? std::string() : text.substr(next);
    } else if (text.compare(0, 5, "<?xml") == 0 && text.size() > 5 && (IsSpace(text[5]) || text[5] == '?')) {
        // Another declaration: it names the encoding of what follows.
        const size_t end = text.find("?>");
        if (end == std::string::npos)
            Malformed("the XML declaration is not closed", text, 0);
        std::string encoding;
        // The declaration's attributes follow the same rules as a tag's; only encoding is used,
        // and version or standalone are read but ignored.
        for (const auto& [name, value] : ReadAttributes(text.substr(5, end - 5), 0, text, 0))
            if (name == "encoding")
                encoding = value;
        std::string rest = text.substr(end + 2);
        // UTF-8 text is converted unless the byte order mark already caused it. windows-1251,
        // cp1251, the ASCII names or no encoding at all leave the text as it is; any other name
        // raises.
        if (SameText(encoding, "UTF-8") || SameText(encoding, "UTF8")) {
            if (!converted)
                rest = FromUtf8Checked(rest);
        } else if (!encoding.empty() && !SameText(encoding, "windows-1251") && !SameText(encoding, "cp1251") &&
                   !SameText(encoding, "US-ASCII") && !SameText(encoding, "ASCII")) {
            throw Exception("The XML encoding \"" + encoding + "\" is not supported");
        }
        text = std::move(rest);
    }

    try {
        Parse(text);
    } catch (...) {
        Clear(); // no half-read document
        throw;
    }
}

// Reads s in one pass. open holds the names of the open elements for matching closing tags,
// openIsTree says for each whether it was also pushed on trees, and trees starts with this.
// current is the node that receives text and children, and the three stacks are pushed and popped
// together.
void TXMLTree::Parse(const std::string& s)
{
    // Deeper nesting than any file of the system has is taken for damage;
    // it would also exhaust the stack of the recursive writer.
    const size_t maxDepth = 10000;
    std::vector<std::string> open; // tags as written, to match closing tags
    std::vector<TXMLTree*> trees{this};
    std::vector<bool> openIsTree;
    TXMLNode* current = this;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            size_t j = s.find('<', i);
            if (j == std::string::npos)
                j = s.size();
            std::string_view raw(s.data() + i, j - i);
            // A text that starts on a new line is laid out by the writer:
            // the line break and indent in front of it are not part of it.
            size_t b = 0, e = raw.size();
            // Leading blanks are stripped only when the run begins with a line break, while
            // trailing blanks always go. So "\n    Hello  " gives "Hello", but " Hello" keeps its
            // blank.
            if (raw[0] == '\r' || raw[0] == '\n')
                while (b < e && IsSpace(raw[b]))
                    ++b;
            while (e > b && IsSpace(raw[e - 1]))
                --e;
            if (e > b) {
                std::string unescaped;
                try {
                    // Line breaks are blanked before unescaping, so a reference such as &#10;
                    // still yields a real line break.
                    unescaped = XMLUnescape(BlankLineBreaks(raw.substr(b, e - b)));
                } catch (const Exception& error) {
                    Malformed(error.Message(), s, i + b);
                }
                current->SetText(unescaped);
            }
            i = j;
            continue;
        }
        // Comments are skipped and leave nothing in the tree.
        if (s.compare(i, 4, "<!--") == 0) {
            const size_t end = s.find("-->", i + 4);
            if (end == std::string::npos)
                Malformed("a comment is not closed", s, i);
            i = end + 3;
            continue;
        }
        if (s.compare(i, 2, "<?") == 0) {
            const size_t end = s.find("?>", i + 2);
            if (end == std::string::npos)
                Malformed("a processing instruction is not closed", s, i);
            i = end + 2;
            continue;
        }
        // The CDATA marker is matched in either case. A CRLF becomes a backslash, 'n' and a blank,
        // and a tab becomes a backslash, 't' and a blank; a lone CR or LF stays. The content is
        // still unescaped, so "&amp;" inside gives "&".
        if (s.size() - i >= 9 && UpperCase(s.substr(i, 9)) == "<![CDATA[") {
            const size_t end = s.find("]]>", i + 9);
            if (end == std::string::npos)
                Malformed("a CDATA section is not closed", s, i);
            std::string content;
            for (size_t k = i + 9; k < end; ++k) {
                if (s[k] == '\r' && k + 1 < end && s[k + 1] == '\n') {
                    content += "\\n ";
                    ++k;
                } else if (s[k] == '\t') {
                    content += "\\t ";
                } else {
                    content += s[k];
                }
            }
            std::string unescaped;
            try {
                unescaped = XMLUnescape(content);
            } catch (const Exception& error) {
                Malformed(error.Message(), s, i);
            }
            current->SetText(unescaped);
            i = end + 3;
            continue;
        }
        // A plain "<!DOCTYPE root>" is skipped; a '[' before the first '>' is refused.
        if (s.compare(i, 9, "<!DOCTYPE") == 0) {
            // Declarations inside it could define entities this reader
            // does not expand: refused rather than read wrongly.
            const size_t end = s.find_first_of("[>", i);
            if (end == std::string::npos)
                Malformed("a document type is not closed", s, i);
            if (s[end] == '[')
                Malformed("a document type with declarations is not supported", s, i);
            i = end + 1;
            continue;
        }
        const size_t end = MarkupEnd(s, i);
        if (end == std::string::npos)
            Malformed("a tag is not closed by '>'", s, i);
        if (s.compare(i, 2, "<!") == 0)
            Malformed("unknown markup", s, i);
        // The text between '<' and '>', where end - i - 2 drops both brackets: "<a b='1'>" at i=0
        // has end=9, which gives 7 characters, "a b='1'".
        const std::string tag = Trim(BlankLineBreaks(std::string_view(s.data() + i + 1, end - i - 2)));
        // The name must equal the innermost open name exactly, case included; all three stacks pop
        // in step and current moves back to its parent.
        if (!tag.empty() && tag.front() == '/') {
            const std::string name = Trim(tag.substr(1));
            if (open.empty())
                Malformed("closing tag </" + name + "> without an open element", s, i);
            if (name != open.back())
                Malformed("closing tag </" + name + "> does not match <" + open.back() + ">", s, i);
            open.pop_back();
            if (openIsTree.back())
                trees.pop_back();
            openIsTree.pop_back();
            current = current->Parent();
            i = end;
            continue;
        }
        const bool empty = !tag.empty() && tag.back() == '/';
        const std::string body = empty ? TrimRight(tag.substr(0, tag.size() - 1)) : tag;
        size_t nameEnd = 0;
        while (nameEnd < body.size() && !IsNameBreak(body[nameEnd]))
            ++nameEnd;
        // A name starting '?' or '!' would be written back as an instruction
        // or a declaration.
        if (nameEnd == 0 || (nameEnd < body.size() && !IsSpace(body[nameEnd])) || body[0] == '?' || body[0] == '!')
            Malformed("invalid tag <" + tag + ">", s, i);
        const std::string name = body.substr(0, nameEnd);
        const auto attributes = ReadAttributes(body, nameEnd, s, i);
        // The node is added and given its attributes in the order written; an empty element
        // (ending '/') is never pushed, so current stays where it is.
        TXMLNode* node = AddChildFor(current, name, trees);
        for (const auto& [attrName, value] : attributes)
            node->SetAttribute(attrName, value);
        if (!empty) {
            // The depth check covers open elements only and raises without a line number.
            if (open.size() >= maxDepth)
                throw Exception("XML elements are nested too deeply");
            open.push_back(name);
            // Whether the new element is itself a TXMLTree decides if it joins the trees stack
            // until its closing tag.
            auto* tree = dynamic_cast<TXMLTree*>(node);
            openIsTree.push_back(tree != nullptr);
            if (tree)
                trees.push_back(tree);
            current = node;
        }
        i = end;
    }
    // Text that ends with elements still open is reported at the last line.
    if (!open.empty())
        Malformed("the text ends inside element <" + open.back() + ">", s, s.size());
    // Nothing but blanks is an empty document; any other text (an ini file,
    // a note) would read as one too, so it is refused.
    if (GetChildCount() == 0 && std::any_of(s.begin(), s.end(), [](char c) { return !IsSpace(c); }))
        throw Exception("The text is no XML document: it has no root element");
}

} // namespace orv::core
