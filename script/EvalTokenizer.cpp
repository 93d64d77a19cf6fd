/*
 * Reads a run's text one token at a time from Cur, leaving Tok, the token's line and column, and
 * Cur just past the token and its trailing blanks. NextToken stores each token it reads in the
 * source's cache, with one table per way of reading, so reading the same text again costs only a
 * lookup. A cache or source replaced while texts run is held aside until ReleaseRetiredCaches
 * runs, when no text is running. Runs take their PRIVATE and LOCAL sets from a pool and give them
 * back when they end, and plain variables that only the set held are emptied and kept for the next
 * frame.
 */
#include "script/EvalCache.h"
#include "script/EvalExecutorHelpers.h"

#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace orv::script {

namespace {

// Character classes are compile-time tables indexed by the unsigned byte; bytes not listed are
// false, so NUL is neither a delimiter nor an operator.
struct CharClasses
{
    bool delim[256] = {};
    bool identStart[256] = {};
    bool op[256] = {};
    constexpr CharClasses()
    {
        for (const char* p = "\b\n\r !#$%()*+,-./:;<=>[]^{|}"; *p; ++p)
            delim[static_cast<unsigned char>(*p)] = true;
        // identStart[c + 32] is the lower-case letter, which ASCII places 32 above the upper-case
        // one; bytes of 128 and up never start a name.
        for (int c = 'A'; c <= 'Z'; ++c)
            identStart[c] = identStart[c + 32] = true;
        identStart[unsigned('_')] = true;
        for (const char* p = "!#$*+-/<=>"; *p; ++p)
            op[static_cast<unsigned char>(*p)] = true;
    }
};

constexpr CharClasses classes;

inline const CharClasses& Classes()
{
    return classes;
}

struct Keyword
{
    const char* word;
    size_t len;
    uint8_t code;
};

// Words are upper-case with their lengths, and NULL and NIL give the same code. KeywordCode
// compares length and first letter before the whole word.
const Keyword keywords[] = {
    {"AND", 3, kwAnd}, {"DO", 2, kwDo}, {"ELSE", 4, kwElse}, {"END", 3, kwEnd}, {"ENDDO", 5, kwEndDo},
    {"ENDFOR", 6, kwEndFor}, {"ENDIF", 5, kwEndIf}, {"EXIT", 4, kwExit}, {"FALSE", 5, kwFalse},
    {"FOR", 3, kwFor}, {"IF", 2, kwIf}, {"INHERITED", 9, kwInherited}, {"LOCAL", 5, kwLocal},
    {"NIL", 3, kwNil}, {"NOT", 3, kwNot}, {"NULL", 4, kwNil}, {"OR", 2, kwOr}, {"PRIVATE", 7, kwPrivate},
    {"PUBLIC", 6, kwPublic}, {"RETURN", 6, kwReturn}, {"STEP", 4, kwStep}, {"TO", 2, kwTo},
    {"TRUE", 4, kwTrue}, {"WHILE", 5, kwWhile}, {"XOR", 3, kwXor},
};

// ASCII letters are upper-cased here and other ASCII is left as it is; only bytes of 128 and up go
// to the platform's UpperChar.
inline char Upper(char c)
{
    if (c >= 'a' && c <= 'z')
        return char(c - 32);
    if (static_cast<unsigned char>(c) < 128)
        return c;
    return platform::base::UpperChar(c);
}

} // namespace

bool IsDelimiter(unsigned char c) { return Classes().delim[c]; }
bool IsIdentStart(unsigned char c) { return Classes().identStart[c]; }

// The word must already be upper-cased, as ReadWord leaves it. Lengths outside 2 to 9, the
// shortest and longest keywords, are rejected before the table is searched.
uint8_t KeywordCode(const char* word, size_t len)
{
    if (len < 2 || len > 9)
        return 0;
    for (const Keyword& k : keywords)
        if (k.len == len && k.word[0] == word[0] && std::memcmp(k.word, word, len) == 0)
            return k.code;
    return 0;
}

// Only spaces are skipped, not tabs. A // comment runs up to the next CR or the end of the text,
// and the CR itself is left for the caller.
void SkipBlanks(const char* text, int& cur)
{
    for (;;) {
        while (text[cur] == ' ')
            ++cur;
        if (text[cur] == '/' && text[cur + 1] == '/') {
            while (text[cur] && text[cur] != '\r')
                ++cur;
            continue;
        }
        return;
    }
}

// Moves Line and Col forward from TokenPos to newPos, doing nothing unless newPos is past it. A CR
// starts a new line, the LF of a CR LF pair is not counted, and anything else, including a lone
// LF, counts as one column. For "a\r\nb" from 0 to 3: 'a' makes Col 1, the CR adds one to Line and
// sets Col to 0, and the LF adds nothing.
void AdvancePosition(TEvalState& state, int newPos)
{
    const char* t = state.Text;
    for (int i = state.TokenPos; i < newPos; ++i) {
        char c = t[i];
        if (c == '\r') {
            ++state.Line;
            state.Col = 0;
        } else if (c == '\n' && i > 0 && t[i - 1] == '\r') {
            // the LF of a CR LF pair
        } else {
            ++state.Col;
        }
    }
    state.TokenPos = newPos;
}

// Reads a word up to the next delimiter, keeping the first 31 characters
// upper-cased.
static void ReadWord(const char* t, int& cur, std::string& out)
{
    out.clear();
    const CharClasses& cc = Classes();
    // The whole word is passed over even beyond 31 characters, so names that differ only after
    // that point read as the same name.
    while (t[cur] && !cc.delim[static_cast<unsigned char>(t[cur])]) {
        if (out.size() < size_t(MaxNameLength))
            out += Upper(t[cur]);
        ++cur;
    }
}

static void ReadToken(TEvalState& s, bool checkKeywords, bool bracketIsIndex)
{
    const char* t = s.Text;
    int cur = s.Cur;
    TEvalToken& tok = s.Tok;
    tok.Kind = tkNone;
    tok.Keyword = 0;
    tok.HasNumber = false;
    tok.Text.clear();

    // A ';' followed only by blanks and a line break continues the line: the token is read from
    // the first non-blank of the next line. Any other ';' is read below as a delimiter.
    if (t[cur] == ';') {
        int p = cur + 1;
        SkipBlanks(t, p);
        if (t[p] == '\r') {
            ++p;
            if (t[p] == '\n')
                ++p;
            SkipBlanks(t, p);
            cur = p;
        }
    }
    // Line and Col now point at the token's start, which error texts show.
    AdvancePosition(s, cur);

    const CharClasses& cc = Classes();
    unsigned char c = static_cast<unsigned char>(t[cur]);
    if (c == '@') {
        tok.Kind = tkRef;
        ++cur;
    } else if (c == '{') {
        if (t[cur + 1] == '|') {
            tok.Kind = tkBlockStart;
            cur += 2;
        } else {
            tok.Kind = tkArrayStart;
            tok.Text = "{";
            ++cur;
        }
    } else if (c == '.' && cc.identStart[static_cast<unsigned char>(t[cur + 1])]) {
        int p = cur + 1;
        std::string word;
        ReadWord(t, p, word);
        uint8_t kw = KeywordCode(word.data(), word.size());
        if (kw >= kwOr && kw <= kwNot && t[p] == '.') {
            tok.Kind = tkOperator;
            tok.Keyword = kw;
            tok.Text = word;
            cur = p + 1;
        } else if (kw) {
            s.Cur = cur;
            SkipBlanks(t, s.Cur);
            return;
        } else if (word.size() == 1 && std::strchr("TFYN", word[0]) && t[p] == '.') {
            tok.Kind = tkLogical;
            tok.Text = word;
            cur = p + 1;
        } else {
            tok.Text = word;
            SkipBlanks(t, p);
            // Blanks are skipped before looking for := or (, so ".NAME :=" is an assignment too.
            if (t[p] == ':' && t[p + 1] == '=') {
                tok.Kind = tkMemberAssign;
                p += 2;
            } else if (t[p] == '(') {
                tok.Kind = tkMethod;
                ++p;
            } else {
                tok.Kind = tkMember;
            }
            cur = p;
        }
    } else if (c == '[' && bracketIsIndex) {
        tok.Kind = tkIndex;
        ++cur;
    } else if (c == '"' || c == '\'' || c == '[') {
        char closer = c == '[' ? ']' : char(c);
        int p = cur + 1;
        // The scan stops at the closer, a line break, the end of the text, or once the content
        // passes MaxTokenText. Content of 400 characters makes a string; 401 characters, or no
        // closer on the line, leaves tkNone with Cur at the opening quote.
        while (t[p] && t[p] != closer && t[p] != '\r' && t[p] != '\n' && p - cur - 1 <= MaxTokenText)
            ++p;
        if (t[p] == closer && p - cur - 1 <= MaxTokenText) {
            tok.Kind = tkString;
            tok.Text.assign(t + cur + 1, p - cur - 1);
            cur = p + 1;
        }
    } else if (c == '(') {
        tok.Kind = tkLParen;
        tok.Text = "(";
        ++cur;
    } else if (cc.op[c]) {
        tok.Kind = tkOperator;
        char n = t[cur + 1];
        if (c == '-' && n == '>') {
            tok.Kind = tkArrow;
            cur += 2;
        } else {
            char o = char(c);
            int len = 1;
            if (c == '!') {
                o = 'N';
            } else if (c == '<' && n == '=') {
                o = 'B', len = 2;
            } else if (c == '<' && n == '>') {
                o = '#', len = 2;
            } else if (c == '=' && n == '=') {
                o = 'Q', len = 2;
            } else if (c == '>' && n == '<') {
                o = '#', len = 2;
            } else if (c == '>' && n == '=') {
                o = 'C', len = 2;
            }
            tok.Text.assign(1, o);
            cur += len;
        }
    } else if (c && cc.delim[c]) {
        tok.Kind = tkDelim;
        tok.Text.assign(1, char(c));
        ++cur;
    } else if (c >= '0' && c <= '9') {
        int p = cur;
        // Dots are stored as the settings' decimal separator, so the text is in the form that
        // NumberValue and the parser convert.
        while ((t[p] >= '0' && t[p] <= '9') || t[p] == '.') {
            if (tok.Text.size() < size_t(MaxTokenText))
                tok.Text += t[p] == '.' ? EvalSettings().DecimalSeparator : t[p];
            ++p;
        }
        // A trailing dot belongs to what follows: "3.AND." reads 3, then the operator .AND.
        if (t[p - 1] == '.') {
            --p;
            if (!tok.Text.empty())
                tok.Text.pop_back();
        }
        // A literal longer than a token can hold is not read at all.
        if (p - cur > MaxTokenText) {
            tok.Text.clear();
        } else {
            tok.Kind = tkNumber;
            cur = p;
        }
    } else if (cc.identStart[c]) {
        ReadWord(t, cur, tok.Text);
        SkipBlanks(t, cur);
        // With checkKeywords false, a keyword's word is read as a plain name, call or assignment.
        uint8_t kw = checkKeywords ? KeywordCode(tok.Text.data(), tok.Text.size()) : 0;
        if (kw) {
            tok.Keyword = kw;
            // TRUE and FALSE keep their text as logicals, and AND, OR, XOR, NOT keep theirs as
            // operators; other keywords, NIL and NULL among them, keep only the code.
            if (kw == kwTrue || kw == kwFalse) {
                tok.Kind = tkLogical;
            } else if (kw >= kwOr && kw <= kwNot) {
                tok.Kind = tkOperator;
            } else {
                tok.Kind = tkKeyword;
                tok.Text.clear();
            }
        } else if (t[cur] == ':' && t[cur + 1] == '=') {
            tok.Kind = tkAssign;
            cur += 2;
        } else if (t[cur] == '(') {
            tok.Kind = tkCall;
            ++cur;
        } else {
            tok.Kind = tkName;
        }
    }
    // A token that failed leaves Cur at its start with blanks unskipped.
    if (tok.Kind != tkNone)
        SkipBlanks(t, cur);
    s.Cur = cur;
}

namespace {

// Holds caches replaced while texts run, because a run may still be reading tokens of the old
// cache. The list is allocated once and never freed.
std::vector<std::shared_ptr<TEvalSourceCache>>& RetiredCaches()
{
    static auto* retired = new std::vector<std::shared_ptr<TEvalSourceCache>>;
    return *retired;
}

std::vector<std::shared_ptr<TEvalSource>>& RetiredSources()
{
    static auto* retired = new std::vector<std::shared_ptr<TEvalSource>>;
    return *retired;
}

} // namespace

void KeepSourceWhileRunning(const std::shared_ptr<TEvalSource>& source)
{
    // A source needs keeping only while some text runs (runningTexts above zero); otherwise its
    // last holder may free it at once.
    if (source && runningTexts > 0)
        RetiredSources().push_back(source);
}

void ReleaseRetiredCaches()
{
    // freeing a source may free members and their sources: they are let go
    // at once, as no text runs now
    if (!RetiredSources().empty()) {
        std::vector<std::shared_ptr<TEvalSource>> retired;
        retired.swap(RetiredSources());
    }
    if (!RetiredCaches().empty()) {
        std::vector<std::shared_ptr<TEvalSourceCache>> retired;
        retired.swap(RetiredCaches());
    }
}

TEvalSourceCache* NewSourceCache(TEvalState& s)
{
    TEvalSource* source = s.Source;
    // The cache indexes positions in the source's own text, so a run reading any other buffer gets
    // no cache, even if the contents are the same.
    if (!source || s.Text != source->Text.c_str())
        return nullptr;
    // The old cache is retired rather than freed, because runs under way may hold its tokens.
    if (source->Cache)
        RetiredCaches().push_back(std::move(source->Cache));
    source->Cache = std::make_shared<TEvalSourceCache>();
    // Number texts carry the separator that was in force when they were read, so NumberValue must
    // convert with that separator and not with a later setting.
    source->Cache->DecimalSeparator = EvalSettings().DecimalSeparator;
    return source->Cache.get();
}

// A number token's value as the parser converts it; false where the
// conversion fails, which the parser then reports when it reaches the token.
static bool NumberValue(const std::string& text, char sep, double& value)
{
    // Each separator becomes '.', the form ParseNumber reads: with ',' as separator "1,5" gives
    // 1.5, while "1,2,3" has two separators and fails.
    std::string t = text;
    int seps = 0;
    for (char& c : t)
        if (c == sep) {
            c = '.';
            ++seps;
        }
    if (seps > 1 || t.empty())
        return false;
    return platform::base::ParseNumber(t, value);
}

void NextToken(TEvalState& s, bool checkKeywords, bool bracketIsIndex)
{
    TEvalSourceCache* cache = SourceCache(s);
    if (!cache) {
        ReadToken(s, checkKeywords, bracketIsIndex);
        return;
    }
    // The same text reads differently under each combination of the two flags, so each combination
    // has its own table: index 1 for keywords, 2 for brackets as index, 3 for both.
    std::vector<int32_t>& table = cache->TokenAt[(checkKeywords ? 1 : 0) | (bracketIsIndex ? 2 : 0)];
    // There is one entry per position plus one for the end of the text. 0 means the position has
    // not been read yet; otherwise the entry is the token's index in Tokens plus one.
    if (table.empty())
        table.assign(s.Source->Text.size() + 1, 0);
    int start = s.Cur;
    if (int32_t slot = table[size_t(start)]) {
        const TCachedToken& c = cache->Tokens[size_t(slot - 1)];
        TEvalToken& tok = s.Tok;
        tok.Kind = c.Kind;
        tok.Keyword = c.Keyword;
        tok.HasNumber = c.HasNumber;
        tok.Number = c.Number;
        SetTokenText(tok.Text, c.Text);
        // A cached token sets the position fields directly, as AdvancePosition would have done
        // from this start.
        s.TokenPos = c.TokenPos;
        s.Line = c.Line;
        s.Col = c.Col;
        s.Cur = c.End;
        return;
    }
    ReadToken(s, checkKeywords, bracketIsIndex);
    TCachedToken& c = cache->Tokens.emplace_back();
    c.Kind = s.Tok.Kind;
    c.Keyword = s.Tok.Keyword;
    c.Text = s.Tok.Text;
    if (c.Kind == tkNumber)
        c.HasNumber = NumberValue(c.Text, cache->DecimalSeparator, c.Number);
    c.TokenPos = s.TokenPos;
    c.Line = s.Line;
    c.Col = s.Col;
    c.End = s.Cur;
    // Stored after emplace_back, so size() is the new token's index plus one.
    table[size_t(start)] = int32_t(cache->Tokens.size());
    // A freshly read number gets its value just as a cached one would, so callers need not tell
    // the two apart.
    s.Tok.HasNumber = c.HasNumber;
    s.Tok.Number = c.Number;
}

std::string TEvalState::Where() const
{
    // Line and Col count from zero; the text shows them counting from one.
    return PositionText(Line + 1, Col + 1);
}

// The run's own sets go with it; no other run could see them.
void TEvalState::ReturnOwnSets()
{
    if (OwnPrivates)
        ReturnFrameSet(OwnPrivates);
    if (OwnLocals)
        ReturnFrameSet(OwnLocals);
}

void ResetHeldValue(TEvalValue& v)
{
    v = TEvalValue();
}

TEvalRunStruct& TEvalState::MoreRunStructs(size_t id)
{
    // Ids past the 16 kept in the state go to RunStructs, so id 20 lands at index 4. The vector
    // grows with 16 to spare, and resize value-initializes the new flags to false.
    id -= std::size(SmallRunStructs);
    if (id >= RunStructs.size())
        RunStructs.resize(id + 16);
    return RunStructs[id];
}

TPrivateVariables& TEvalState::EnsurePrivates()
{
    // A run whose Privates is already set keeps that set. Only a set created here is owned by the
    // run, and only that set is returned when the run ends.
    if (!Privates) {
        OwnPrivates = TakeFrameSet();
        OwnPrivates->Unannounced = false;
        Privates = OwnPrivates.get();
    }
    return *Privates;
}

TPrivateVariables& TEvalState::EnsureLocals()
{
    if (!Locals) {
        OwnLocals = TakeFrameSet();
        OwnLocals->Unannounced = false;
        Locals = OwnLocals.get();
    }
    return *Locals;
}

namespace {

// Sets and variables kept for the next calls, enough for each level of a
// recursion as deep as runs may nest: a deep one would otherwise allocate
// them again on every level each time it runs.
constexpr size_t MaxSpare = size_t(MaxRunLevels);

// Sets of ended frames, emptied, for the next calls: a call would otherwise
// allocate a set and its lists each time.
std::vector<std::unique_ptr<TPrivateVariables>>& FramePool()
{
    // never freed: the sets must not outlive the class registry at exit
    static auto* pool = new std::vector<std::unique_ptr<TPrivateVariables>>;
    return *pool;
}

} // namespace

std::unique_ptr<TPrivateVariables> TakeFrameSet()
{
    auto& pool = FramePool();
    if (pool.empty()) {
        auto set = std::make_unique<TPrivateVariables>();
        set->Unannounced = true;
        return set;
    }
    // Pooled sets come back emptied and already marked Unannounced by ReturnFrameSet, matching a
    // new set.
    std::unique_ptr<TPrivateVariables> set = std::move(pool.back());
    pool.pop_back();
    return set;
}

namespace {

// Plain variables of ended frames that nothing else held, emptied.
std::vector<std::shared_ptr<TVariable>>& SpareVariables()
{
    static auto* spare = new std::vector<std::shared_ptr<TVariable>>;
    return *spare;
}

} // namespace

std::shared_ptr<TVariable> NewFrameVariable()
{
    auto& spare = SpareVariables();
    if (spare.empty())
        return std::make_shared<TVariable>();
    std::shared_ptr<TVariable> v = std::move(spare.back());
    spare.pop_back();
    return v;
}

void ReturnFrameSet(std::unique_ptr<TPrivateVariables>& set)
{
    if (!set)
        return;
    set->Unannounced = true;
    // The items are dropped in order, as clearing does; a plain variable
    // that only the set held is emptied and kept for the next frame.
    static std::vector<std::shared_ptr<TNameCollectionItem>> items;
    // The static buffer lends its capacity. Swapping it out first means that a script run while
    // values are freed, if it ends frames of its own, finds the buffer empty instead of this list.
    std::vector<std::shared_ptr<TNameCollectionItem>> taken;
    taken.swap(items);
    set->TakeItems(taken);
    for (auto& item : taken) {
        // Only an exact TVariable that nothing else holds is recycled; derived items and shared
        // items are simply dropped.
        if (item.use_count() == 1 && typeid(*item) == typeid(TVariable) && SpareVariables().size() < MaxSpare) {
            auto* v = static_cast<TVariable*>(item.get());
            // emptying may free objects whose ends run scripts
            TEvalValue old = std::move(v->Cell());
            v->Cell() = TEvalValue();
            v->ReadOnly = false;
            auto keep = std::static_pointer_cast<TVariable>(std::move(item));
            // The old value is freed only after the variable is emptied. The checks are then
            // repeated, because freeing can run scripts that take a reference or fill the spares.
            old = TEvalValue();
            if (keep.use_count() == 1 && SpareVariables().size() < MaxSpare)
                SpareVariables().push_back(std::move(keep));
        } else {
            item.reset();
        }
    }
    taken.clear();
    // Whichever buffer has more capacity stays for the next call.
    if (items.capacity() < taken.capacity())
        items.swap(taken);
    set->SlotCount = 0;
    if (FramePool().size() < MaxSpare)
        FramePool().push_back(std::move(set));
    // Frees the set if the pool was full; after a move it is already empty.
    set.reset();
}

void ReturnParamSet(const TEvalParams* params, std::unique_ptr<TPrivateVariables>& set)
{
    if (!set)
        return;
    set->Unannounced = true;
    // A set goes back ready only when it was built for these parameters (same LayoutId), still
    // holds all its layout items, and the parameters keep fewer than MaxReadySets.
    bool reusable = params && params->LayoutId && set->LayoutId == params->LayoutId &&
                    set->Count() >= set->LayoutCount && params->ReadyCount < MaxReadySets;
    // The layout holds while the first items are still the plain variables
    // made. The values go in order, as dropping the variables would drop
    // them, then the variables the run declared after the parameters; at
    // an item that does not hold, the frame's way drops the rest in order.
    for (int i = 0; reusable && i < set->LayoutCount; ++i) {
        const auto& item = set->ItemPtr(i);
        auto* v = static_cast<TVariable*>(item.get());
        // A layout variable that is shared with another holder or made read-only cannot be reused.
        reusable = item.use_count() == 1 && !v->ReadOnly;
        if (!reusable)
            break;
        TEvalValue& cell = v->Cell();
        // A plain value is cleared in place. One with text or a shared part is moved out and
        // dropped, so the cell is already empty when the freeing runs.
        if (!cell.Shared && cell.Text.empty()) {
            ResetValue(cell);
        } else {
            TEvalValue old = std::move(cell);
            cell = TEvalValue();
        }
    }
    if (!reusable) {
        ReturnFrameSet(set);
        return;
    }
    if (set->Count() > set->LayoutCount)
        set->DropFrom(set->LayoutCount);
    // freeing a value can run a script: it cannot see this set, but check
    if (set->LayoutId != params->LayoutId || set->Count() != set->LayoutCount) {
        ReturnFrameSet(set);
        return;
    }
    params->KeepReady(set);
}

TEvalParams::~TEvalParams()
{
    // Ready sets form a list through NextReady, owned by the parameters and deleted here.
    while (TPrivateVariables* p = Ready) {
        Ready = p->NextReady;
        delete p;
    }
}

} // namespace orv::script

#include "script/EvalKeywords.h"

namespace orv::script {

// Reads the same operator table that ReadToken uses.
bool IsOperatorChar(unsigned char c) { return Classes().op[c]; }

} // namespace orv::script
