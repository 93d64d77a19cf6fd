// Expressions are evaluated in one pass over the tokens; skip mode reads the
// same text without computing anything.
#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalClassLoader.h"
#include "platform/base/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace orv::script {

using platform::base::Exception;

namespace {

// Converts number text whose decimal mark is the settings' DecimalSeparator. Each separator
// becomes '.', and the count rejects text with two or more separators, as well as empty text. With
// ',' as separator, "3,25" becomes "3.25" for ParseNumber, while "1,2,3" throws before any
// parsing.
double ToNumber(const std::string& text)
{
    std::string t = text;
    int seps = 0;
    for (char& c : t)
        if (c == EvalSettings().DecimalSeparator) {
            c = '.';
            ++seps;
        }
    if (seps > 1 || t.empty())
        throw Exception("'" + text + "' is not a valid floating point value");
    double value = 0;
    platform::base::ParseNumber(t, value);
    return value;
}

} // namespace

// Every error raised here is marked as positioned, with the reader's place appended.
// LabelCallError relies on that mark to add only a call-level label instead of a second position.
void TSystemEval::Fail(TEvalState& s, const std::string& message)
{
    ErrorPositioned = true;
    throw E_Eval(message + s.Where());
}

// A source with a cache is tried on its compiled form first. Only when RunCompiled declines is the
// text read token by token: one primary, then every binary operator that follows, starting from
// the lowest level.
void TSystemEval::EvalExpression(TEvalState& s, TEvalValue& result, bool skip)
{
    if (s.Source && RunCompiled(*this, s, result, skip))
        return;
    TDepthGuard guard(*this, s);
    ParsePrimary(s, result, skip);
    ParseExpression(s, 0, result, skip);
}

// Precedence climbing over the token stream, combining into left in place. An operator ranked
// above minLevel recurses at its own level, so it binds its operands before the loop goes on. An
// operator at exactly minLevel takes one right operand, parsed at minLevel+1, so equal-level
// operators group from the left. An operator ranked below minLevel returns to the caller that owns
// that level.
void TSystemEval::ParseExpression(TEvalState& s, int minLevel, TEvalValue& left, bool skip)
{
    for (;;) {
        if (s.Tok.Kind != tkOperator)
            return;
        char op = s.Tok.Text[0];
        int level = OperatorLevel(op);
        if (level < 0)
            Fail(s, Fmt(msg::UnknownOperation, std::string(1, op)));
        if (level < minLevel)
            return;
        if (level > minLevel) {
            ParseExpression(s, level, left, skip);
            continue;
        }
        // Short-circuit: a false left before AND, or a true left before OR, reads the right
        // operand in skip mode. Left then stays the result unchanged, and nothing on the right is
        // called or assigned.
        bool rightSkip = skip;
        if (!skip && left.Type == evLogical &&
            ((s.Tok.Keyword == kwAnd && !left.Logical) || (s.Tok.Keyword == kwOr && left.Logical)))
            rightSkip = true;
        NextToken(s);
        TEvalValue right;
        ParsePrimary(s, right, rightSkip);
        ParseExpression(s, minLevel + 1, right, rightSkip);
        if (rightSkip)
            continue;
        // Comparison errors that are not already E_Eval keep their own exception type, with the
        // position added and the positioned mark set. Other operator errors are rethrown through
        // Fail as E_Eval.
        if (IsComparisonOperator(op)) {
            try {
                bool r = EvalCompare(std::move(left), op, std::move(right));
                left = TEvalValue::FromBool(r);
            } catch (E_Eval&) {
                throw;
            } catch (Exception& e) {
                ErrorPositioned = true;
                e.SetMessage(e.Message() + s.Where());
                throw;
            }
        } else {
            try {
                EvalOperate(left, op, std::move(right));
            } catch (E_Eval&) {
                throw;
            } catch (Exception& e) {
                Fail(s, e.Message());
            }
        }
    }
}

// A leading operator token is taken as a prefix but applied only after the postfix chain. So a
// minus sign before a name with an index negates the indexed element, not the array.
void TSystemEval::ParsePrimary(TEvalState& s, TEvalValue& value, bool skip)
{
    char prefix = 0;
    if (s.Tok.Kind == tkOperator) {
        prefix = s.Tok.Text[0];
        NextToken(s);
    }
    // Starts from NIL, which is the value a NIL keyword and every skipped case leave behind.
    value = TEvalValue();
    bool postfix = false;
    switch (s.Tok.Kind) {
    case tkLParen:
        NextToken(s);
        EvalExpression(s, value, skip);
        if (!IsDelimToken(s, ')'))
            Fail(s, Fmt(msg::Expected, ")"));
        NextToken(s);
        postfix = true;
        break;
    // In skip mode no number is converted, so a malformed number in a skipped branch never raises
    // an error.
    case tkNumber:
        if (!skip)
            value = TEvalValue::FromNumber(s.Tok.HasNumber ? s.Tok.Number : ToNumber(s.Tok.Text));
        NextToken(s);
        break;
    case tkString:
        value = TEvalValue::FromString(s.Tok.Text);
        NextToken(s);
        break;
    case tkLogical:
        value = TEvalValue::FromBool(s.Tok.Text[0] == 'T' || s.Tok.Text[0] == 'Y');
        NextToken(s);
        break;
    case tkKeyword:
        if (s.Tok.Keyword == kwNil) {
            NextToken(s);
        } else if (s.Tok.Keyword == kwIf) {
            bool statementForm = false;
            // The IF form, statement or expression, is left in IsStatementIf for the caller.
            ParseIf(s, value, skip, statementForm);
            IsStatementIf = statementForm;
        }
        break;
    case tkBlockStart: ParseCodeBlock(s, value); break;
    case tkArrayStart: ParseArrayLiteral(s, value, skip); break;
    case tkName:
        // Skip mode never looks the name up, so unknown names in skipped code do not fail.
        if (!skip)
            ReadName(s, value);
        NextToken(s, true, true);
        postfix = true;
        break;
    case tkCall:
        CallFunction(s, value, skip);
        postfix = true;
        break;
    case tkAssign: AssignName(s, value, skip); break;
    case tkRef:
        ParseReference(s, value, skip);
        postfix = true;
        break;
    default: Fail(s, msg::CannotInterprete);
    }
    if (postfix)
        ParsePostfix(s, value, skip);
    if (prefix && !skip) {
        // Only the three prefix characters listed here have a monadic meaning; any other fails
        // before evaluation.
        if (prefix != '-' && prefix != '+' && prefix != 'N')
            Fail(s, Fmt(msg::UnknownMonadic, std::string(1, prefix)));
        try {
            EvalMonadic(value, prefix);
        } catch (E_Eval&) {
            throw;
        } catch (Exception& e) {
            Fail(s, e.Message());
        }
    }
}

// Applies index, member, method, member-assignment and arrow tokens one after another for as long
// as they follow, so chains like a[1]:b:c() evaluate left to right on the same value.
void TSystemEval::ParsePostfix(TEvalState& s, TEvalValue& value, bool skip)
{
    for (;;) {
        switch (s.Tok.Kind) {
        case tkIndex: ParseIndex(s, value, skip); break;
        case tkMember:
        case tkMethod:
        case tkMemberAssign: ParseMember(s, value, skip); break;
        case tkArrow: ParseArrow(s, value, skip); break;
        default: return;
        }
    }
}

// Shared walker for lists between an opener and a closer. The opener counts like a comma: each
// true return leaves the reader on an item, and the closer is consumed on the false return. An
// empty list is recognised only right after the opener. Traced for arguments: "(,b)" gives an
// empty item, then b; "(a,)" gives a, then a true return standing on ')', which the caller records
// as an empty item.
bool TSystemEval::NextListItem(TEvalState& s, char closer, bool& first)
{
    if (IsDelimToken(s, closer)) {
        NextToken(s, true, true);
        return false;
    }
    if (s.Tok.Kind == tkNone)
        Fail(s, msg::CannotInterprete);
    // Any delimiter other than a comma between items is reported as a missing closer.
    if (s.Tok.Kind == tkDelim && s.Tok.Text[0] != ',')
        Fail(s, Fmt(msg::ExpectedFound, std::string(1, closer), s.Tok.Text));
    NextToken(s);
    if (first && IsDelimToken(s, closer)) {
        NextToken(s, true, false);
        return false;
    }
    first = false;
    return true;
}

// Arguments that are left out, shown by a delimiter where an item should be, become empty slots.
// Positions are kept, so f(,x) passes x second.
std::unique_ptr<TEvalFuncArgs> TSystemEval::ParseArguments(TEvalState& s, bool skip)
{
    auto args = std::make_unique<TEvalFuncArgs>();
    bool first = true;
    while (NextListItem(s, ')', first)) {
        if (s.Tok.Kind == tkDelim) {
            args->AddValue();
            continue;
        }
        TEvalValue v;
        EvalExpression(s, v, skip);
        args->AddMoved(std::move(v));
    }
    return args;
}

// The block is checked, not evaluated. Its parameter names, optionally marked LOCAL or PUBLIC, and
// its comma-separated expressions are read in skip mode only to find the closing brace. The text
// from just after the opener up to that brace's token becomes the block value.
void TSystemEval::ParseCodeBlock(TEvalState& s, TEvalValue& value)
{
    TDepthGuard guard(*this, s);
    int start = s.Cur;
    bool first = true;
    while (NextListItem(s, '|', first)) {
        if (s.Tok.Kind == tkKeyword && (s.Tok.Keyword == kwLocal || s.Tok.Keyword == kwPublic))
            NextToken(s);
        if (s.Tok.Kind != tkName)
            Fail(s, Fmt(msg::Expected, msg::Variable));
        NextToken(s);
    }
    for (;;) {
        if (IsDelimToken(s, '}'))
            break;
        if (s.Tok.Kind == tkNone)
            Fail(s, msg::CannotInterprete);
        TEvalValue ignored;
        EvalExpression(s, ignored, true);
        if (IsDelimToken(s, ',')) {
            NextToken(s);
            continue;
        }
        if (!IsDelimToken(s, '}'))
            Fail(s, Fmt(msg::ExpectedFound, "}", s.Tok.Text));
    }
    int end = s.TokenPos;
    // An empty span gives empty text instead of a reversed range.
    value = TEvalValue::FromBlock(std::string(s.Text + start, s.Text + (end > start ? end : start)));
    NextToken(s, true, true);
}

// An item that is left out becomes a NIL element. In skip mode no array is built, and value stays
// NIL.
void TSystemEval::ParseArrayLiteral(TEvalState& s, TEvalValue& value, bool skip)
{
    TDepthGuard guard(*this, s);
    std::shared_ptr<TEvalArray> arr;
    if (!skip)
        arr = std::make_shared<TEvalArray>();
    bool first = true;
    while (NextListItem(s, '}', first)) {
        TEvalValue v;
        if (s.Tok.Kind != tkDelim)
            EvalExpression(s, v, skip);
        if (arr)
            arr->AddMoved(std::move(v));
    }
    if (arr)
        value = TEvalValue::FromArray(std::move(arr));
}

// The value holds a shared handle to the variable itself, so it stays usable after the scope that
// declared the variable ends.
void TSystemEval::ParseReference(TEvalState& s, TEvalValue& value, bool skip)
{
    NextToken(s);
    if (s.Tok.Kind != tkName)
        Fail(s, Fmt(msg::Expected, msg::Variable));
    if (!skip) {
        TEvalVariable* var = FindVariable(s.Tok.Text, &s, nullptr);
        if (!var)
            Fail(s, Fmt(msg::UnknownVariable, s.Tok.Text));
        value = TEvalValue::FromReference(std::static_pointer_cast<TEvalVariable>(var->shared_from_this()));
    }
    NextToken(s, true, true);
}

// True when ':' '=' follows; consumes it.
static bool TakeAssign(TEvalState& s)
{
    // Matches only when the ':' token is followed directly by '=' in the raw text. The reader
    // steps over the '=' and reads the token after it.
    if (s.Tok.Kind == tkDelim && s.Tok.Text[0] == ':' && s.Text[s.Cur] == '=') {
        ++s.Cur;
        SkipBlanks(s.Text, s.Cur);
        NextToken(s);
        return true;
    }
    return false;
}

void TSystemEval::ParseIndex(TEvalState& s, TEvalValue& value, bool skip)
{
    TDepthGuard guard(*this, s);
    EvalDeref(value);
    // An object is indexed by exactly one string or number key that resolves through MemberAt.
    // When the member assignment follows, it writes through WriteMember and the assigned value
    // becomes the result.
    if (!skip && (value.Type == evObject || value.Type == evObjectRef)) {
        TEvalValue target = std::move(value);
        NextToken(s);
        TEvalValue idx;
        EvalExpression(s, idx, false);
        EvalDeref(idx);
        if (idx.Type != evString && idx.Type != evNumber)
            Fail(s, Fmt(msg::ExpectedFound, "String", EvalTypeName(idx.Type)));
        if (!IsDelimToken(s, ']'))
            Fail(s, Fmt(msg::ExpectedFound, "]", s.Tok.Text));
        TEvalObjVMT* vmt = target.Type == evObject ? target.Object()->Vmt : target.Vmt;
        TNativeObject* inst = target.Type == evObject ? target.Object()->Instance() : target.Native;
        int i = vmt->MemberAt(inst, idx);
        if (i < 0)
            Fail(s, Fmt(msg::FieldNotFound, idx.Type == evString ? idx.Text : std::string()));
        NextToken(s, true, true);
        // the member's value, NIL where a class reads nothing there
        value = TEvalValue();
        if (TakeAssign(s)) {
            EvalExpression(s, value, false);
            vmt->WriteMember(inst, i, value);
        } else {
            vmt->ReadMember(inst, i, value);
        }
        return;
    }
    // Arrays take one or more comma-separated indexes, each one going a level deeper into nested
    // arrays. last and lastIndex record the innermost array and its element for a following
    // assignment.
    std::shared_ptr<TEvalArray> last;
    int lastIndex = 0;
    bool first = true;
    while (NextListItem(s, ']', first)) {
        if (s.Tok.Kind == tkDelim)
            Fail(s, Fmt(msg::ExpectedFound, "]", s.Tok.Text));
        TEvalValue idx;
        EvalExpression(s, idx, skip);
        if (skip)
            continue;
        EvalDeref(value);
        if (value.Type != evArray)
            Fail(s, Fmt(msg::ExpectedFound, "Array or Object", EvalTypeName(value.Type)));
        EvalDeref(idx);
        if (idx.Type != evNumber)
            Fail(s, Fmt(msg::ExpectedFound, "Double", EvalTypeName(idx.Type)));
        // Indexes count from 1 after EvalRound: in a three-element array an index that rounds to 3
        // is the last element, and 0 or 4 fails.
        double r = EvalRound(idx.Number);
        // NaN fails every comparison, so the test is written to let only a
        // number inside the range through.
        if (!(r >= 1 && r <= value.Array()->Count()))
            Fail(s, Fmt(msg::ArrayRange, EvalNumberToText(r)));
        last = value.ArrayPtr();
        lastIndex = int(r) - 1;
        value = last->Raw(lastIndex);
    }
    if (TakeAssign(s)) {
        EvalExpression(s, value, skip);
        // The right side may have shrunk the array, so the slot is checked again. last keeps the
        // array alive while the check runs.
        if (!skip && last && lastIndex < last->Count())
            last->Raw(lastIndex) = value;
    }
}

void TSystemEval::ParseMember(TEvalState& s, TEvalValue& value, bool skip)
{
    uint8_t kind = s.Tok.Kind;
    std::string name = s.Tok.Text;
    // Skip mode consumes the call's arguments or the assigned expression without needing an
    // object.
    if (skip) {
        if (kind == tkMethod) {
            ParseArguments(s, true);
        } else {
            NextToken(s, true, kind == tkMember);
            if (kind == tkMemberAssign) {
                TEvalValue ignored;
                EvalExpression(s, ignored, true);
            }
        }
        return;
    }
    EvalDeref(value);
    if (value.Type != evObject && value.Type != evObjectRef)
        Fail(s, Fmt(msg::Expected, "Object"));
    TEvalValue target = std::move(value);
    TEvalObject* obj = target.Type == evObject ? target.Object() : nullptr;
    TEvalObjVMT* vmt = obj ? obj->Vmt : target.Vmt;
    TNativeObject* inst = obj ? obj->Instance() : target.Native;
    if (kind == tkMethod) {
        TEvalValue result;
        if (!CallObjectMethod(s, obj, inst, vmt, name, result, false))
            Fail(s, Fmt(msg::UnknownFunction, name));
        value = std::move(result);
        return;
    }
    // keep owns what FindMemberAccess returned, so prop stays valid while it is read or written.
    auto keep = FindMemberAccess(vmt, inst, name);
    TEvalVariable* prop = keep.get();
    if (!prop)
        Fail(s, Fmt(msg::UnknownVariable, name));
    if (kind == tkMember) {
        TEvalValue result;
        prop->GetValue(obj, inst, result);
        value = std::move(result);
        NextToken(s, true, true);
        return;
    }
    NextToken(s);
    TEvalValue result;
    EvalExpression(s, result, false);
    // The setter gets a copy, and the expression's own value becomes the result of the assignment.
    TEvalValue copy = result;
    prop->SetValue(obj, inst, copy, true);
    value = std::move(result);
}

// The target becomes the object that names are resolved against. With "obj->(expr)", the whole
// expression reads the target's members. "obj->name" reads one member by index and "obj->name :="
// writes one.
void TSystemEval::ParseArrow(TEvalState& s, TEvalValue& value, bool skip)
{
    TEvalValue target;
    TEvalObject* obj = nullptr;
    TEvalObjVMT* vmt = nullptr;
    TNativeObject* inst = nullptr;
    if (!skip) {
        EvalDeref(value);
        if (value.Type != evObject && value.Type != evObjectRef)
            Fail(s, Fmt(msg::NotObject, ""));
        target = std::move(value);
        obj = target.Type == evObject ? target.Object() : nullptr;
        vmt = obj ? obj->Vmt : target.Vmt;
        inst = obj ? obj->Instance() : target.Native;
    }
    NextToken(s, false, false);
    if (s.Tok.Kind == tkLParen) {
        NextToken(s);
        TEvalValue result;
        {
            // The previous object context is saved even in skip mode. Restore puts it back on
            // every exit, including an error, so the caller's names bind as before.
            TCustomEvalObject* o = s.Obj;
            TNativeObject* i = s.Instance;
            TEvalObjVMT* d = s.Vmt;
            if (!skip) {
                s.Obj = obj;
                s.Instance = inst;
                s.Vmt = vmt;
            }
            // Names inside mean the target's members: remembered lookups
            // are made again, inside and after.
            struct Restore
            {
                TEvalState& s;
                TCustomEvalObject* o;
                TNativeObject* i;
                TEvalObjVMT* d;
                ~Restore()
                {
                    s.Obj = o, s.Instance = i, s.Vmt = d;
                    BumpBindingEpoch();
                }
            } restore{s, o, i, d};
            BumpBindingEpoch();
            EvalExpression(s, result, skip);
        }
        if (!IsDelimToken(s, ')'))
            Fail(s, Fmt(msg::Expected, ")"));
        NextToken(s);
        value = std::move(result);
        return;
    }
    if (s.Tok.Kind != tkName && s.Tok.Kind != tkAssign)
        Fail(s, msg::ErrorOperationWithObject);
    bool assign = s.Tok.Kind == tkAssign;
    int i = -1;
    if (!skip) {
        i = vmt ? vmt->IndexOfMember(inst, s.Tok.Text) : -1;
        if (i < 0)
            Fail(s, Fmt(msg::FieldNotFound, s.Tok.Text));
    }
    if (!assign) {
        TEvalValue result;
        if (!skip)
            vmt->ReadMember(inst, i, result);
        value = std::move(result);
        NextToken(s, true, true);
        return;
    }
    NextToken(s);
    TEvalValue result;
    EvalExpression(s, result, skip);
    if (!skip) {
        vmt->WriteMember(inst, i, result);
    }
    value = std::move(result);
}

// Lookup order: the frame's locals first, then the current object's properties, then its indexed
// members, then FindVariable. Only when all of these miss does the name fail as unknown.
void TSystemEval::ReadName(TEvalState& s, TEvalValue& value)
{
    const std::string& name = s.Tok.Text;
    if (s.Locals)
        if (TEvalVariable* v = s.Locals->Find(name)) {
            v->GetValue(s.Obj, s.Instance, value);
            return;
        }
    TEvalObjVMT* d = s.Obj ? s.Obj->Vmt : s.Vmt;
    TNativeObject* inst = s.Obj ? s.Obj->Instance() : s.Instance;
    if (d) {
        if (TEvalVariable* v = d->FindProperty(name)) {
            v->GetValue(s.Obj, s.Instance, value);
            return;
        }
        int i = d->IndexOfMember(inst, name);
        if (i >= 0) {
            d->ReadMember(inst, i, value);
            return;
        }
    }
    if (TEvalVariable* v = FindVariable(name, &s, nullptr)) {
        v->GetValue(this, this, value);
        return;
    }
    Fail(s, Fmt(msg::UnknownVariable, name));
}

void TSystemEval::AssignName(TEvalState& s, TEvalValue& value, bool skip)
{
    if (skip) {
        NextToken(s);
        EvalExpression(s, value, true);
        return;
    }
    // The target is chosen before the right side runs, in the same order as ReadName. keep holds
    // the target alive in case evaluating the right side removes it from its set.
    std::string name = s.Tok.Text;
    std::shared_ptr<TNameCollectionItem> keep;
    TEvalVariable* target = nullptr;
    TCustomEvalObject* obj = s.Obj;
    TNativeObject* inst = s.Instance;
    int member = -1;
    TEvalObjVMT* d = s.Obj ? s.Obj->Vmt : s.Vmt;
    TNativeObject* dInst = s.Obj ? s.Obj->Instance() : s.Instance;
    if (s.Locals)
        target = s.Locals->Find(name);
    if (!target && d) {
        target = d->FindProperty(name);
        if (!target)
            member = d->IndexOfMember(dInst, name);
    }
    // Variables found through FindVariable are set with the engine as their owner, not the current
    // object.
    if (!target && member < 0) {
        target = FindVariable(name, &s, nullptr);
        obj = nullptr;
        inst = this;
    }
    if (target)
        keep = target->shared_from_this();
    NextToken(s);
    EvalExpression(s, value, false);
    if (target) {
        TEvalValue copy = value;
        target->SetValue(obj, inst, copy, true);
    } else if (member >= 0) {
        d->WriteMember(dInst, member, value);
    } else {
        // A name that nothing resolves is declared in the frame's PRIVATE set, created when
        // needed, and then receives the value.
        auto var = std::make_shared<TVariable>();
        s.EnsurePrivates().Declare(name, var);
        TEvalValue copy = value;
        var->SetValue(nullptr, nullptr, copy, true);
    }
}

void TSystemEval::CallLabelled(TEvalState& s, const std::string& name, bool bareName,
                               const std::function<void()>& call)
{
    try {
        call();
    } catch (platform::base::EAbort&) {
        throw;
    } catch (Exception& e) {
        LabelCallError(s, name, bareName, e);
        throw;
    }
}

void TSystemEval::LabelCallError(TEvalState& s, const std::string& name, bool bareName, Exception& e)
{
    // An error that already has a position gets one "name(line)" label per calling level as it
    // climbs. m_labels restarts whenever the message differs from the one built last time, which
    // marks a new error. The first 20 labels go into inner. Later ones enter outer at the front,
    // with the oldest of them dropped and counted once there are more than 20. With 50 levels,
    // inner has the 20 innermost, outer the 20 outermost, and 10 are counted as omitted.
    if (ErrorPositioned) {
        // One label per calling level, outermost first. A chain longer than
        // a screen holds (a runaway's, up to the bound of nested runs) keeps
        // its innermost and outermost labels and counts those between.
        constexpr int KeptLabels = 20;
        TLabelChain& c = m_labels;
        if (e.Message() != c.message) {
            c.inner = e.Message();
            c.innerLabels = 0;
            c.outer.clear();
            c.omitted = 0;
        }
        std::string label = name + "(" + std::to_string(s.Line + 1) + ")\n";
        if (c.innerLabels < KeptLabels) {
            c.inner.insert(0, label);
            ++c.innerLabels;
        } else {
            c.outer.insert(c.outer.begin(), std::move(label));
            if (c.outer.size() > size_t(KeptLabels)) {
                c.outer.pop_back();
                ++c.omitted;
            }
        }
        std::string message;
        for (const std::string& l : c.outer)
            message += l;
        if (c.omitted)
            message += Fmt(msg::LevelsOmitted, std::to_string(c.omitted)) + "\n";
        message += c.inner;
        e.SetMessage(message);
        c.message = std::move(message);
    } else {
        // A first error from inside the call gets the function's context, with the position
        // appended. It is then marked positioned, so callers only add labels.
        e.SetMessage(Fmt(bareName ? msg::ErrorInFunctionArgs : msg::ErrorInObjectFunction, name) + e.Message() +
                     s.Where());
        ErrorPositioned = true;
    }
}

bool TSystemEval::CallObjectMethod(TEvalState& s, TCustomEvalObject* obj, TNativeObject* instance,
                                   TEvalObjVMT* vmt, const std::string& name, TEvalValue& result, bool bareName)
{
    // False when there is no class or no member of that name. In that case no arguments have been
    // read, so the caller can try another lookup at the same token.
    TEvalObjVMT* cls = obj ? obj->Vmt : vmt;
    if (!cls)
        return false;
    std::shared_ptr<TEvalMember> member = cls->FindMember(name);
    if (!member)
        return false;
    std::unique_ptr<TEvalFuncArgs> args = ParseArguments(s, false);
    CallLabelled(s, name, bareName, [&] { CallMember(result, member, *args, obj, instance, vmt, &s); });
    return true;
}

void TSystemEval::CallFunction(TEvalState& s, TEvalValue& value, bool skip)
{
    if (skip) {
        ParseArguments(s, true);
        return;
    }
    std::string name = s.Tok.Text;
    // A bare call is tried first as a method of the current object, then as a member of the
    // engine's own class. Only after both miss does it fail as an unknown function.
    if ((s.Obj || s.Vmt) && CallObjectMethod(s, s.Obj, s.Instance, s.Vmt, name, value, true))
        return;
    if (Vmt) {
        auto it = Vmt->Members.find(name);
        if (it != Vmt->Members.end()) {
            std::shared_ptr<TEvalMember> member = it->second;
            std::unique_ptr<TEvalFuncArgs> args = ParseArguments(s, false);
            CallLabelled(s, name, true,
                         [&] { CallMember(value, member, *args, s.Obj, s.Instance, s.Vmt, &s); });
            return;
        }
    }
    Fail(s, Fmt(msg::UnknownFunction, name));
}

} // namespace orv::script
