/*
 * Splits one line of script into coloured spans by the tokenizer's rules, passing a small state
 * from line to line. Within a line the scan keeps a stack of open brackets and a flag that says
 * whether a '[' at the current point indexes or opens a bracket-quoted string. The flag is set
 * after a name, '@', a member or a closed list with items. The state handed back is non-zero only
 * when the line ends in a ';' continuation. It then records whether a '[' at the start of the next
 * line would index.
 */
#include "script/debugger/EvalHighlighter.h"

#include "platform/base/Text.h"
#include "script/EvalKeywords.h"

namespace orv::script {

using platform::editor::TSynAttr;
using platform::editor::TSynSpan;

namespace {

// Line state: the statement goes on in the next line, and whether a '['
// there would be an index.
constexpr int Continued = 1;
// These are bits combined in the line state; ContinuedIndex is only ever set together with
// Continued.
constexpr int ContinuedIndex = 2;

// An open bracket: what closes it and whether the list has an item yet.
struct Open
{
    char closer;
    bool list;
    // item() sets hasItem when any token starts inside the bracket. After a list closed with no
    // item, a '[' opens a string.
    bool hasItem = false;
};

bool OnlyBlanksOrComment(const std::string& line, size_t i)
{
    while (i < line.size() && line[i] == ' ')
        ++i;
    // A ';' counts as a continuation only when nothing but spaces or a // comment follows it.
    return i >= line.size() || line.compare(i, 2, "//") == 0;
}

} // namespace

void TEvalHighlighter::ScanLine(const std::string& line, int& state, std::vector<TSynSpan>& spans) const
{
    spans.clear();
    const int n = static_cast<int>(line.size());
    // at() returns 0 past the end, so lookahead such as at(i + 1) never reads outside the line.
    auto at = [&](int i) -> unsigned char { return i < n ? static_cast<unsigned char>(line[i]) : 0; };
    auto add = [&](int start, int end, TSynAttr attr) { spans.push_back({start, end - start, attr}); };
    auto wordEnd = [&](int i) {
        while (i < n && !IsDelimiter(at(i)))
            ++i;
        return i;
    };
    auto skipBlanks = [&](int i) {
        while (at(i) == ' ')
            ++i;
        return i;
    };
    // Whether a '[' here is an index (the tokenizer's BracketIsIndex).
    bool index = state & ContinuedIndex;
    bool arrowName = false;
    std::vector<Open> opens;
    auto item = [&] {
        if (!opens.empty())
            opens.back().hasItem = true;
    };
    state = 0;
    int i = 0;
    while (i < n) {
        unsigned char c = at(i);
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == '/' && at(i + 1) == '/') {
            add(i, n, TSynAttr::Comment);
            break;
        }
        if (c == ';' && OnlyBlanksOrComment(line, i + 1)) {
            add(i, i + 1, TSynAttr::Symbol);
            state = Continued | (index ? ContinuedIndex : 0);
            ++i;
            continue;
        }
        // arrowName lasts exactly one token: the word right after '->' is never looked up as a
        // keyword.
        bool wasArrow = arrowName;
        arrowName = false;
        if (c == '@') {
            add(i, i + 1, TSynAttr::Symbol);
            item();
            ++i;
            index = true;
            continue;
        }
        if (c == '{') {
            // '{|' is taken as one two-character symbol and opens the same kind of list as '{'.
            int len = at(i + 1) == '|' ? 2 : 1;
            add(i, i + len, TSynAttr::Symbol);
            item();
            opens.push_back({'}', true});
            i += len;
            index = false;
            continue;
        }
        if (c == '.' && IsIdentStart(at(i + 1))) {
            int e = wordEnd(i + 1);
            std::string word = platform::base::UpperCase(line.substr(i + 1, std::min(e - i - 1, MaxNameLength)));
            uint8_t code = KeywordCode(word.data(), word.size());
            // A keyword whose code lies from kwOr to kwNot and is followed by a dot becomes one
            // keyword span, dots included.
            if (code >= kwOr && code <= kwNot && at(e) == '.') {
                add(i, e + 1, TSynAttr::Keyword);
                i = e + 1;
                index = false;
            } else if (code) {
                // '.TRUE.' and a member named like a keyword are not read.
                int end = at(e) == '.' ? e + 1 : e;
                add(i, end, TSynAttr::Text);
                i = end;
                index = false;
            } else if (word.size() == 1 && std::string_view("TFYN").find(word[0]) != std::string_view::npos &&
                       at(e) == '.') {
                add(i, e + 1, TSynAttr::Keyword);
                i = e + 1;
                index = false;
            } else {
                // A member: the name right after the dot.
                add(i, i + 1, TSynAttr::Symbol);
                i = e;
                index = true;
                // A member followed by '(' is a call; its parentheses count as a list, so after
                // ')' a '[' indexes only if arguments were given.
                int k = skipBlanks(i);
                if (at(k) == '(') {
                    add(k, k + 1, TSynAttr::Symbol);
                    opens.push_back({')', true});
                    i = k + 1;
                    index = false;
                }
            }
            item();
            continue;
        }
        if (c == '[' && index) {
            add(i, i + 1, TSynAttr::Symbol);
            opens.push_back({']', true});
            ++i;
            index = false;
            continue;
        }
        if (c == '"' || c == '\'' || c == '[') {
            char closer = c == '[' ? ']' : char(c);
            int j = i + 1;
            // The scan stops after MaxTokenText characters of content. A string that is longer, or
            // has no closer on this line, is handled as unclosed.
            while (j < n && line[j] != closer && j - i - 1 < MaxTokenText)
                ++j;
            item();
            if (j < n && line[j] == closer) {
                add(i, j + 1, TSynAttr::String);
                i = j + 1;
            } else {
                // Unclosed: the tokenizer reads nothing here.
                add(i, i + 1, TSynAttr::Text);
                ++i;
            }
            index = false;
            continue;
        }
        if (c == '(') {
            add(i, i + 1, TSynAttr::Symbol);
            item();
            opens.push_back({')', false});
            ++i;
            index = false;
            continue;
        }
        if (IsOperatorChar(c)) {
            int len = 1;
            if (c == '-' && at(i + 1) == '>') {
                len = 2;
                arrowName = true;
            } else if ((c == '<' && (at(i + 1) == '=' || at(i + 1) == '>')) || (c == '=' && at(i + 1) == '=') ||
                       (c == '>' && (at(i + 1) == '<' || at(i + 1) == '='))) {
                len = 2;
            }
            add(i, i + len, TSynAttr::Symbol);
            item();
            i += len;
            index = false;
            continue;
        }
        if (c == ')' || c == ']' || c == '}') {
            add(i, i + 1, TSynAttr::Symbol);
            // After a list with items a '[' indexes; after a parenthesised
            // expression or an empty list it opens a string.
            index = false;
            // A closer that does not match the innermost open bracket is still coloured, but it
            // leaves the stack unchanged and '[' then opens a string.
            if (!opens.empty() && opens.back().closer == char(c)) {
                index = opens.back().list && opens.back().hasItem;
                opens.pop_back();
            }
            ++i;
            continue;
        }
        if (IsDelimiter(c)) {
            add(i, i + 1, TSynAttr::Symbol);
            ++i;
            index = false;
            continue;
        }
        if (c >= '0' && c <= '9') {
            int j = i;
            while (j < n && ((at(j) >= '0' && at(j) <= '9') || at(j) == '.'))
                ++j;
            // The trailing dot is given back. For example, "1.AND." becomes the number "1"
            // followed by the keyword ".AND.". j > i holds here because the first character was a
            // digit.
            if (line[j - 1] == '.')
                --j;
            add(i, j, TSynAttr::Number);
            item();
            i = j;
            index = false;
            continue;
        }
        if (IsIdentStart(c)) {
            int e = wordEnd(i);
            std::string word = platform::base::UpperCase(line.substr(i, std::min(e - i, MaxNameLength)));
            // The word is cut to MaxNameLength before the keyword lookup.
            uint8_t code = wasArrow ? 0 : KeywordCode(word.data(), word.size());
            item();
            if (code) {
                add(i, e, TSynAttr::Keyword);
                i = e;
                index = false;
                continue;
            }
            i = e;
            index = true;
            int k = skipBlanks(i);
            // A name followed by '(' is a function call, and its parentheses count as a list in
            // the same way as a member call's.
            if (at(k) == '(') {
                add(k, k + 1, TSynAttr::Symbol);
                opens.push_back({')', true});
                i = k + 1;
                index = false;
            }
            continue;
        }
        // A tab, '~' or a character from 128 up where a token starts.
        add(i, i + 1, TSynAttr::Text);
        ++i;
        index = false;
    }
}

} // namespace orv::script
