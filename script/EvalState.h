#pragma once

#include "script/EvalObjVMT.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::script {

// Token kinds of the tokenizer.
enum : uint8_t {
    tkNone = 0, tkDelim = 1, tkOperator = 2, tkLParen = 3, tkNumber = 4, tkLogical = 5, tkKeyword = 6,
    tkString = 7, tkBlockStart = 8, tkName = 9, tkCall = 10, tkAssign = 11, tkArrow = 12, tkMember = 13,
    tkMethod = 14, tkMemberAssign = 15, tkIndex = 16, tkArrayStart = 17, tkRef = 18,
};

// Keyword codes.
enum : uint8_t {
    kwTrue = 1, kwFalse, kwOr, kwAnd, kwXor, kwNot, kwNil, kwIf, kwElse, kwDo, kwWhile, kwFor, kwTo, kwStep,
    kwEnd, kwEndDo, kwEndIf, kwEndFor, kwPublic, kwPrivate, kwLocal, kwReturn, kwExit, kwInherited,
};

// How deep runs nest (a procedure calling itself, a block evaluating
// itself) and expressions nest within one run, whatever stack the thread
// has: a runaway recursion stops at once, and the error, the debugger's
// stop and its labels take the same time on every machine. What runs at a
// debugger's stop at the error may nest StopRunLevels deeper.
inline constexpr int MaxRunLevels = 3000;
inline constexpr int MaxExpressionNesting = 2000;
inline constexpr int StopRunLevels = 100;

inline constexpr int MaxTokenText = 400;
inline constexpr int MaxNameLength = 31;

struct TEvalToken
{
    uint8_t Kind = tkNone;
    uint8_t Keyword = 0;
    // A number token's value, when the token came from the cache.
    bool HasNumber = false;
    double Number = 0;
    std::string Text;
};

// Flags of a structure record that belong to one run, not to the text.
struct TEvalRunStruct
{
    bool ForInit;
    bool SavedSkip;
};

// One run of the executor. The members a new run starts with empty are
// kept together, so that making a state (every call does) is a few wide
// stores.
struct TEvalState
{
    // Unique among all runs: lookups a run remembers are its own.
    uint64_t Serial = ++detail::stateSerial;
    TCustomEvalObject* Obj = nullptr;
    TNativeObject* Instance = nullptr;
    TEvalObjVMT* Vmt = nullptr;
    TPrivateVariables* Privates = nullptr;
    TPrivateVariables* Locals = nullptr;
    TEvalState* Parent = nullptr;
    // The run that was the thread's innermost when this one began.
    TEvalState* Below = nullptr;

    // Run bookkeeping.
    TSystemEval* Eval = nullptr;
    TEvalSource* Source = nullptr;
    TEvalStructRec* CurStruct = nullptr;
    int TokenPos = 0;
    int Line = 0;
    int Col = 0;
    int Cur = 0;
    // Expressions and code blocks of this run being read inside each other.
    int Nesting = 0;
    unsigned PollCount = 0;
    bool Step = false;
    bool Skip = false;
    bool Stop = false;
    // The line about to run is an assignment whose value the next line
    // replaces: the assignment need not keep a copy of what it stores.
    bool Unused = false;
    // By record id; the first ones in the state itself, as most texts
    // have few structures and a call should not allocate for them.
    // Filled on first use (the bits of SmallRunUsed): clearing them all
    // would cost every call.
    uint16_t SmallRunUsed = 0;
    // While the run is under way: its place among the runs of the thread,
    // and the place of the outermost caller in an unbroken chain of
    // callers below it (-1 when its callers are not such a chain).
    int Level = -1;
    int Floor = -1;
    const char* Text = "";
    std::chrono::steady_clock::time_point PollClock{};
    TEvalToken Tok;
    std::vector<TEvalRunStruct> RunStructs;
    // Sets created by this run that it frees at its end.
    std::unique_ptr<TPrivateVariables> OwnPrivates;
    std::unique_ptr<TPrivateVariables> OwnLocals;
    TEvalRunStruct SmallRunStructs[16];

    ~TEvalState()
    {
        if (OwnPrivates || OwnLocals) [[unlikely]]
            ReturnOwnSets();
    }
    void ReturnOwnSets();
    TEvalRunStruct& RunOf(const TEvalStructRec* rec)
    {
        size_t id = size_t(rec->Id);
        if (id >= std::size(SmallRunStructs))
            return MoreRunStructs(id);
        if (!((SmallRunUsed >> id) & 1u)) {
            SmallRunUsed = uint16_t(SmallRunUsed | (1u << id));
            SmallRunStructs[id] = TEvalRunStruct{false, false};
        }
        return SmallRunStructs[id];
    }
    TEvalRunStruct& MoreRunStructs(size_t id);
    TPrivateVariables& EnsurePrivates();
    TPrivateVariables& EnsureLocals();
    // The error position text of the current token.
    std::string Where() const;
};

// Sets a token's text, which mostly is what it was already.
inline void SetTokenText(std::string& to, const std::string& from)
{
    size_t n = from.size();
    if (to.size() == n &&
        (n == 0 || (to[0] == from[0] && (n == 1 || std::char_traits<char>::compare(to.data() + 1, from.data() + 1, n - 1) == 0))))
        return;
    to = from;
}

// Empties a value; one that holds no text or shared part is just cleared.
void ResetHeldValue(TEvalValue& v);
[[gnu::always_inline]] inline void ResetValue(TEvalValue& v)
{
    if (!v.Shared && v.Text.empty()) [[likely]] {
        v.Type = evNull;
        v.Logical = 0;
        v.RefKind = 0;
        v.Number = 0;
        v.Native = nullptr;
        v.Vmt = nullptr;
    } else {
        ResetHeldValue(v);
    }
}

// Tokenizer.
void NextToken(TEvalState& state, bool checkKeywords = true, bool bracketIsIndex = false);
void SkipBlanks(const char* text, int& cur);
void AdvancePosition(TEvalState& state, int newPos);
// The keyword code of an upper-cased word, 0 when it is none.
uint8_t KeywordCode(const char* word, size_t len);
bool IsDelimiter(unsigned char c);
bool IsIdentStart(unsigned char c);

inline bool IsDelimToken(const TEvalState& s, char c)
{
    return s.Tok.Kind == tkDelim && s.Tok.Text[0] == c;
}

// The binding level of an operator by its one-letter code (0 logical,
// 1 comparison, 2 additive, 3 multiplicative; -1 for none): one table, so
// the reader and the compiler group expressions alike.
inline int OperatorLevel(char op)
{
    switch (op) {
    case 'A': case 'O': case 'X': return 0;
    case '=': case 'Q': case '#': case '<': case '>': case 'B': case 'C': case '$': return 1;
    case '+': case '-': return 2;
    case '*': case '/': return 3;
    default: return -1;
    }
}

// The comparisons among them ('$', containment, is not one).
inline bool IsComparisonOperator(char op)
{
    return OperatorLevel(op) == 1 && op != '$';
}

} // namespace orv::script
