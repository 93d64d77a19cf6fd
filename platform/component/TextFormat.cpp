/*
 * Converts a TStreamObject tree to and from the text form. TextWriter appends indented lines
 * ending in CRLF to one string, recursing through Object, Properties and Value; EncodeText first
 * checks the nesting with StreamDepthFits. TextReader is a recursive-descent parser with one token
 * of lookahead: the constructor lexes the first token, Next lexes the following one into m_tok and
 * its m_str, m_int, m_float or m_sym field, and Object, Property and Value consume tokens. Binary
 * data bypasses the tokenizer, because ReadHex scans raw characters after '{'. DecodeText either
 * rethrows the first error or returns its message with the partly filled tree.
 */
#include "platform/component/StreamFormat.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv::platform::component {

using base::Exception;
using base::SameText;

namespace {

// Strings longer than this are split into quoted parts of at most this many characters, joined
// with " +".
constexpr size_t kStringChunk = 64;
// Bytes of binary data per output line, which comes to two hex digits per byte.
constexpr size_t kBinaryLine = 32;

class TextWriter
{
public:
    std::string out;

    // Each indent level is two spaces. Callers that already built an indented head pass 0.
    void Line(int indent, std::string_view text)
    {
        out.append(static_cast<size_t>(indent) * 2, ' ');
        out.append(text);
        out += "\r\n";
    }

    // Printable runs go inside quotes, with quotes doubled, and control characters become #code
    // outside them: "it's" plus a newline becomes 'it''s'#10.
    static std::string Quote(std::string_view s)
    {
        std::string r;
        bool inQuote = false;
        for (char ch : s) {
            auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7F) {
                if (inQuote) {
                    r += '\'';
                    inQuote = false;
                }
                r += '#';
                r += std::to_string(c);
            } else {
                if (!inQuote) {
                    r += '\'';
                    inQuote = true;
                }
                if (ch == '\'')
                    r += '\'';
                r += ch;
            }
        }
        if (inQuote)
            r += '\'';
        // An empty string produces no characters in the loop, so it is spelled as two quotes.
        if (r.empty())
            r = "''";
        return r;
    }

    // NaN cannot be written and throws. Infinities use an exponent too large for a double.
    static std::string Float(double v)
    {
        if (std::isnan(v))
            throw Exception("Invalid floating point value in component stream");
        if (std::isinf(v))
            return v > 0 ? "1e9999" : "-1e9999";
        std::string s = base::NumberText(v);
        // Text without '.' or 'e' would be read back as an Int, so ".0" is appended to keep the
        // value a Float.
        if (s.find_first_of(".e") == std::string::npos)
            s += ".0";
        return s;
    }

    // Writes "<head><value>" starting on the current line (head already has
    // the indentation), continuing on further lines as the value needs.
    void Value(int indent, std::string head, const TStreamValue& v)
    {
        using T = TStreamValue::Type;
        switch (v.type) {
        case T::Null:
            throw Exception("Invalid stream value");
        case T::Int:
            Line(0, head + std::to_string(v.intValue));
            break;
        case T::Float:
            Line(0, head + Float(v.floatValue));
            break;
        case T::String: {
            // Short strings fit after the head on one line.
            if (v.text.size() <= kStringChunk) {
                Line(0, head + Quote(v.text));
                break;
            }
            // After "Name =" the parts go on lines of their own; a list
            // element starts on its own line.
            bool bare = head.find_first_not_of(' ') == std::string::npos;
            if (!bare) {
                head.pop_back();
                Line(0, head);
            }
            // For 150 characters the parts are 0–63, 64–127 and 128–149; the first two end in "
            // +", and TextReader::Value joins them back together.
            for (size_t i = 0; i < v.text.size(); i += kStringChunk) {
                std::string part = Quote(std::string_view(v.text).substr(i, kStringChunk));
                if (i + kStringChunk < v.text.size())
                    part += " +";
                if (bare && i == 0)
                    Line(0, head + part);
                else
                    Line(indent + 1, part);
            }
            break;
        }
        case T::Ident:
            Line(0, head + v.text);
            break;
        case T::False:
            Line(0, head + "False");
            break;
        case T::True:
            Line(0, head + "True");
            break;
        case T::Nil:
            Line(0, head + "nil");
            break;
        case T::Set: {
            std::string s = "[";
            for (size_t i = 0; i < v.names.size(); ++i)
                s += (i ? ", " : "") + v.names[i];
            Line(0, head + s + "]");
            break;
        }
        case T::Binary: {
            static const char hex[] = "0123456789ABCDEF";
            // Empty binary data is written as "{}" on the head's line.
            if (v.text.empty()) {
                Line(0, head + "{}");
                break;
            }
            Line(0, head + "{");
            for (size_t i = 0; i < v.text.size(); i += kBinaryLine) {
                std::string line;
                for (size_t j = i; j < v.text.size() && j < i + kBinaryLine; ++j) {
                    auto c = static_cast<unsigned char>(v.text[j]);
                    line += hex[c >> 4];
                    line += hex[c & 15];
                }
                // The closing brace goes on the last hex line. For 40 bytes that is a line of 64
                // digits, then a line of 16 digits ending in '}'.
                if (i + kBinaryLine >= v.text.size())
                    line += '}';
                Line(indent + 1, line);
            }
            break;
        }
        case T::List: {
            if (v.list.empty()) {
                Line(0, head + "()");
                break;
            }
            Line(0, head + "(");
            for (size_t i = 0; i < v.list.size(); ++i) {
                // Each element gets a head of indentation only, which is what makes a long string
                // inside a list count as bare.
                Value(indent + 1, std::string(static_cast<size_t>(indent + 1) * 2, ' '), v.list[i]);
                // Every value case ends its output with "\r\n", so removing the last two
                // characters reopens the last element's line.
                if (i + 1 == v.list.size()) {
                    out.resize(out.size() - 2); // close on the last element's line
                    out += ")\r\n";
                }
            }
            break;
        }
        case T::Collection: {
            if (v.items.empty()) {
                Line(0, head + "<>");
                break;
            }
            Line(0, head + "<");
            for (size_t i = 0; i < v.items.size(); ++i) {
                Line(indent + 1, "item");
                Properties(indent + 2, v.items[i]);
                // The final item closes the whole collection with "end>".
                Line(indent + 1, i + 1 == v.items.size() ? "end>" : "end");
            }
            break;
        }
        }
    }

    void Properties(int indent, const std::vector<TStreamProperty>& props)
    {
        for (const auto& p : props)
            Value(indent, std::string(static_cast<size_t>(indent) * 2, ' ') + p.name + " = ", p.value);
    }

    void Object(int indent, const TStreamObject& o)
    {
        // inline is tested before inherited, so a record with both flags is written as inline.
        std::string head = o.isInline ? "inline " : o.isInherited ? "inherited " : "object ";
        if (!o.name.empty())
            head += o.name + ": ";
        head += o.className;
        // A position of -1 or any other negative value means none is given, and the bracket is
        // left out.
        if (o.position >= 0)
            head += " [" + std::to_string(o.position) + "]";
        Line(indent, head);
        Properties(indent + 1, o.properties);
        for (const auto& c : o.children)
            Object(indent + 1, c);
        Line(indent, "end");
    }
};

enum class Tok { End, Ident, Int, Float, String, Symbol };

class TextReader
{
public:
    // The first token is read here, so Object can start by inspecting it.
    explicit TextReader(std::string_view text) : m_text(text) { Next(); }

    // m_tokLine is the line where the current token began, so the message points at the offending
    // token.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Exception("Invalid component text at line " + std::to_string(m_tokLine) + ": " + what);
    }

    // Parses "object|inherited|inline [Name:] Class [n]", then properties, then child records, up
    // to "end".
    void Object(TStreamObject& o, int depth)
    {
        if (depth > kMaxStreamDepth)
            Fail("nesting too deep");
        if (!IsWord("object") && !IsWord("inherited") && !IsWord("inline"))
            Fail("\"object\" expected");
        o.isInherited = IsWord("inherited");
        o.isInline = IsWord("inline");
        Next();
        std::string first = Ident(false);
        // A colon after the first identifier makes it the name; otherwise it is the class name and
        // the name stays empty.
        if (IsSymbol(':')) {
            Next();
            o.name = first;
            o.className = Ident(false);
        } else {
            o.className = first;
        }
        if (IsSymbol('[')) {
            Next();
            // The position must be a non-negative integer that fits an int.
            if (m_tok != Tok::Int || m_int < 0 || m_int > INT32_MAX)
                Fail("child position expected");
            o.position = static_cast<int>(m_int);
            Next();
            Expect(']');
        }
        while (!IsWord("end")) {
            if (IsWord("object") || IsWord("inherited") || IsWord("inline")) {
                o.children.emplace_back();
                Object(o.children.back(), depth + 1);
                continue;
            }
            // Properties must all precede the first child; one that follows a child is an error.
            if (!o.children.empty())
                Fail("property after child objects");
            o.properties.push_back(Property(0));
        }
        Next();
    }

    bool AtEnd() const { return m_tok == Tok::End; }

private:
    // depth: the nesting of the property's value (see kMaxStreamDepth).
    TStreamProperty Property(int depth)
    {
        TStreamProperty p;
        p.name = Ident(true);
        // Dotted names are allowed, but a reserved word such as "end" cannot be a property name.
        if (IsReservedStreamWord(p.name))
            Fail("property name expected");
        Expect('=');
        Value(p.value, depth);
        return p;
    }

    // depth counts value nesting, separately from the record depth counted in Object. Each list
    // element and collection item adds one.
    void Value(TStreamValue& v, int depth)
    {
        if (depth > kMaxStreamDepth)
            Fail("nesting too deep");
        using T = TStreamValue::Type;
        switch (m_tok) {
        case Tok::Int:
            v.type = T::Int;
            v.intValue = m_int;
            Next();
            return;
        case Tok::Float:
            v.type = T::Float;
            v.floatValue = m_float;
            Next();
            return;
        case Tok::String:
            v.type = T::String;
            v.text = m_str;
            Next();
            // Adjacent string tokens joined by '+' form one value, which reverses the writer's
            // chunking.
            while (IsSymbol('+')) {
                Next();
                if (m_tok != Tok::String)
                    Fail("string expected after '+'");
                v.text += m_str;
                Next();
            }
            return;
        case Tok::Ident:
            // True, False and nil match in any letter case and become their own value types, not
            // identifiers.
            if (SameText(m_str, "True")) {
                v.type = T::True;
            } else if (SameText(m_str, "False")) {
                v.type = T::False;
            } else if (SameText(m_str, "nil")) {
                v.type = T::Nil;
            } else {
                // Other identifier values may be dotted but may not be reserved words.
                if (IsReservedStreamWord(m_str) || !IsStreamIdent(m_str, true))
                    Fail("value expected");
                v.type = T::Ident;
                v.text = m_str;
            }
            Next();
            return;
        case Tok::Symbol:
            break;
        case Tok::End:
            Fail("unexpected end of text");
        }
        char c = m_sym;
        if (c == '[') {
            v.type = T::Set;
            Next();
            while (!IsSymbol(']')) {
                // A comma is needed before each member but the first, so "[]" gives an empty set
                // and "[a, b]" gives two members.
                if (!v.names.empty())
                    Expect(',');
                std::string n = Ident(false);
                if (IsReservedStreamWord(n))
                    Fail("set member expected");
                v.names.push_back(std::move(n));
            }
            Next();
        } else if (c == '(') {
            v.type = T::List;
            Next();
            while (!IsSymbol(')')) {
                TStreamValue e;
                // List elements are any values, nested one level deeper.
                Value(e, depth + 1);
                v.list.push_back(std::move(e));
            }
            Next();
        } else if (c == '<') {
            v.type = T::Collection;
            Next();
            while (!IsSymbol('>')) {
                if (!IsWord("item"))
                    Fail("\"item\" expected");
                Next();
                v.items.emplace_back();
                // Counted as the binary form counts: an item's values sit
                // one below the collection.
                while (!IsWord("end")) {
                    auto p = Property(depth + 1);
                    v.items.back().push_back(std::move(p));
                }
                Next();
            }
            Next();
        } else if (c == '{') {
            v.type = T::Binary;
            // The tokenizer stopped just after '{', so ReadHex consumes raw text through the
            // closing '}' and Next then lexes what follows.
            ReadHex(v.text);
            Next();
        } else {
            Fail("value expected");
        }
    }

    // Decodes pairs of hex digits in either case into bytes. Blanks and line breaks may appear
    // anywhere between digits.
    void ReadHex(std::string& out)
    {
        auto digit = [](char ch) -> int {
            if (ch >= '0' && ch <= '9')
                return ch - '0';
            if (ch >= 'A' && ch <= 'F')
                return ch - 'A' + 10;
            if (ch >= 'a' && ch <= 'f')
                return ch - 'a' + 10;
            return -1;
        };
        int high = -1;
        while (m_pos < m_text.size()) {
            char ch = m_text[m_pos++];
            // A '}' left over with half a byte is an error.
            if (ch == '}') {
                if (high >= 0)
                    Fail("odd number of hex digits");
                return;
            }
            // Newlines are counted here because this text never passes through Next.
            if (ch == '\n')
                ++m_line;
            if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')
                continue;
            int d = digit(ch);
            if (d < 0)
                Fail("hex digit expected");
            if (high < 0) {
                high = d;
            } else {
                out.push_back(static_cast<char>(high * 16 + d));
                high = -1;
            }
        }
        Fail("unexpected end of text in binary data");
    }

    // The lexer accepts dots inside any identifier, so the dotted rule is applied here. Names and
    // class names pass false.
    std::string Ident(bool dotted)
    {
        if (m_tok != Tok::Ident || !IsStreamIdent(m_str, dotted))
            Fail("identifier expected");
        std::string s = m_str;
        Next();
        return s;
    }

    void Expect(char c)
    {
        if (!IsSymbol(c))
            Fail(std::string("'") + c + "' expected");
        Next();
    }

    bool IsWord(const char* w) const { return m_tok == Tok::Ident && SameText(m_str, w); }
    bool IsSymbol(char c) const { return m_tok == Tok::Symbol && m_sym == c; }

    // Skips blanks while counting lines, then lexes one token: an identifier, a number, a string,
    // or a single-character symbol.
    void Next()
    {
        while (m_pos < m_text.size()) {
            char ch = m_text[m_pos];
            if (ch == '\n')
                ++m_line;
            if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
                break;
            ++m_pos;
        }
        // The line is recorded after skipping, so errors report where the token starts.
        m_tokLine = m_line;
        if (m_pos >= m_text.size()) {
            m_tok = Tok::End;
            return;
        }
        char ch = m_text[m_pos];
        auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (alpha(ch)) {
            size_t start = m_pos;
            // Dots are taken into the identifier, so "Font.Name" is a single token.
            while (m_pos < m_text.size() && (alpha(m_text[m_pos]) || digit(m_text[m_pos]) || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok = Tok::Ident;
            m_str.assign(m_text.substr(start, m_pos - start));
            return;
        }
        // A sign starts a number only when a digit follows it, so "-5" is an Int while a lone '+'
        // stays a symbol for concatenation.
        if (digit(ch) || ((ch == '-' || ch == '+') && m_pos + 1 < m_text.size() && digit(m_text[m_pos + 1]))) {
            size_t start = m_pos++;
            bool isFloat = false;
            while (m_pos < m_text.size()) {
                char c = m_text[m_pos];
                if (digit(c)) {
                    ++m_pos;
                } else if (c == '.' || c == 'e' || c == 'E') {
                    isFloat = true;
                    ++m_pos;
                    // A sign directly after 'e' belongs to the exponent, as in "1.5e-3".
                    if ((c == 'e' || c == 'E') && m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
                        ++m_pos;
                } else {
                    break;
                }
            }
            std::string num(m_text.substr(start, m_pos - start));
            if (isFloat) {
                if (!base::ParseNumber(num, m_float))
                    Fail("bad number");
                m_tok = Tok::Float;
            } else {
                // A leading '+' is skipped because std::from_chars does not accept one. Overflow
                // and trailing characters such as a second '-' fail.
                const char* b = num.c_str() + (num[0] == '+' ? 1 : 0);
                auto r = std::from_chars(b, num.c_str() + num.size(), m_int);
                if (r.ec != std::errc() || r.ptr != num.c_str() + num.size())
                    Fail("bad integer");
                m_tok = Tok::Int;
            }
            return;
        }
        // A string token is a run of quoted parts and #codes with no blanks between them:
        // 'a'#13#10'b' gives "a", CR, LF, "b".
        if (ch == '\'' || ch == '#') {
            m_str.clear();
            while (m_pos < m_text.size() && (m_text[m_pos] == '\'' || m_text[m_pos] == '#')) {
                if (m_text[m_pos] == '\'') {
                    ++m_pos;
                    for (;;) {
                        // A quoted part must close on the same line.
                        if (m_pos >= m_text.size() || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')
                            Fail("unterminated string");
                        char c = m_text[m_pos++];
                        if (c == '\'') {
                            if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
                                m_str += '\'';
                                ++m_pos;
                                continue;
                            }
                            break;
                        }
                        m_str += c;
                    }
                } else {
                    ++m_pos;
                    size_t start = m_pos;
                    // At most four digits are read after '#'. No digits, or a value above 255,
                    // fails.
                    while (m_pos < m_text.size() && digit(m_text[m_pos]) && m_pos - start < 4)
                        ++m_pos;
                    int code = 0;
                    auto r = std::from_chars(m_text.data() + start, m_text.data() + m_pos, code);
                    if (r.ec != std::errc() || code > 255)
                        Fail("bad character code");
                    m_str += static_cast<char>(code);
                }
            }
            m_tok = Tok::String;
            return;
        }
        m_tok = Tok::Symbol;
        m_sym = ch;
        ++m_pos;
        // m_sym is set before the check, so the error is reported on this token's line.
        if (std::string_view("=:[](),<>{}+").find(ch) == std::string_view::npos)
            Fail(std::string("unexpected character"));
        if (ch == '{')
            return; // the hex reader takes over at m_pos
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    int m_tokLine = 1;
    Tok m_tok = Tok::End;
    std::string m_str;
    int64_t m_int = 0;
    double m_float = 0;
    char m_sym = 0;
};

} // namespace

std::string EncodeText(const TStreamObject& root)
{
    // The depth is checked before any text is produced, so a tree that is too deep yields no
    // partial output.
    if (!StreamDepthFits(root))
        throw Exception("Component stream nested too deep to write");
    TextWriter w;
    w.Object(0, root);
    return std::move(w.out);
}

TParseResult DecodeText(std::string_view text, bool strict)
{
    TParseResult r;
    try {
        TextReader reader(text);
        reader.Object(r.root, 0);
        // Only one root record is allowed, and anything left after its "end" fails.
        if (!reader.AtEnd())
            reader.Fail("text after the final \"end\"");
    } catch (const Exception& e) {
        // In non-strict mode the error message is returned together with whatever the parser
        // filled in before it failed.
        if (strict)
            throw;
        r.errors.push_back(e.Message());
    }
    return r;
}

} // namespace orv::platform::component
