/*
 * Implements the engine's script values: building them, converting them to and from variants,
 * reading through references, showing them as text, and applying comparison, arithmetic and logic
 * operators. The From* factories set Type and fill either Number, Logical and Text or the Shared
 * and Native pointers, and the accessors cast Shared back on the caller's word that Type matches.
 * Every operator entry first runs EvalDeref on its operands, so by-reference values are replaced
 * by the variable's current value, then branches on Type. A type mismatch raises an Exception
 * whose text Fmt builds from a msg pattern. Number and date text read the process-wide
 * EvalSettings, which is filled from the locale on first use.
 */
#include "script/EvalValue.h"

#include "script/EvalCollections.h"
#include "script/EvalObjVMT.h"
#include "script/EvalVariables.h"
#include "platform/base/DateTimeFormat.h"
#include "platform/base/FormatText.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv::script {

using platform::base::Exception;

TEvalValue TEvalValue::FromObject(std::shared_ptr<TEvalObject> o)
{
    TEvalValue v;
    v.Type = evObject;
    v.Shared = std::move(o);
    return v;
}

TEvalValue TEvalValue::FromArray(std::shared_ptr<TEvalArray> a)
{
    TEvalValue v;
    v.Type = evArray;
    v.Shared = std::move(a);
    return v;
}

TEvalValue TEvalValue::FromBlock(std::string text)
{
    TEvalValue v;
    v.Type = evCodeBlock;
    auto block = std::make_shared<TEvalCodeBlock>();
    block->Text = std::move(text);
    v.Shared = std::move(block);
    return v;
}

// An object reference does not own its native object and leaves Shared empty, so Identity compares
// it by Native instead.
TEvalValue TEvalValue::FromObjectRef(TNativeObject* obj, TEvalObjVMT* vmt)
{
    TEvalValue v;
    v.Type = evObjectRef;
    v.Native = obj;
    v.Vmt = vmt;
    return v;
}

// Native carries the context that EvalDeref hands to the variable: with refKind 1 it is passed
// directly as the instance, otherwise it must be a TEvalObject.
TEvalValue TEvalValue::FromReference(std::shared_ptr<TEvalVariable> item, uint16_t refKind, TNativeObject* context)
{
    TEvalValue v;
    v.Type = evByRef;
    v.Shared = std::move(item);
    v.RefKind = refKind;
    v.Native = context;
    return v;
}

// These casts do not check Type; callers test Type first, or they get a pointer of the wrong kind.
TEvalObject* TEvalValue::Object() const { return static_cast<TEvalObject*>(Shared.get()); }
TEvalArray* TEvalValue::Array() const { return static_cast<TEvalArray*>(Shared.get()); }
std::shared_ptr<TEvalObject> TEvalValue::ObjectPtr() const { return std::static_pointer_cast<TEvalObject>(Shared); }
std::shared_ptr<TEvalArray> TEvalValue::ArrayPtr() const { return std::static_pointer_cast<TEvalArray>(Shared); }

TEvalSettings& EvalSettings()
{
    // A function-local static is built once, on the first call, so the locale is read only then;
    // later locale changes reach the engine only through EvalSettingsFromLocale().
    static TEvalSettings settings = [] {
        TEvalSettings s;
        EvalSettingsFromLocale(s);
        return s;
    }();
    return settings;
}

void EvalSettingsFromLocale()
{
    EvalSettingsFromLocale(EvalSettings());
}

void EvalSettingsFromLocale(TEvalSettings& s)
{
    // The format record starts from the current settings, and a failed read returns before
    // anything is written back, so the settings stay as they were.
    platform::base::TFormatSettings formats;
    formats.DecimalSeparator = s.DecimalSeparator;
    formats.ShortDateFormat = s.ShortDateFormat;
    if (!platform::base::ReadLocaleFormats(formats))
        return;
    s.DecimalSeparator = formats.DecimalSeparator;
    s.ShortDateFormat = formats.ShortDateFormat;
}

// Both %s and %d take the next string argument; at most three are filled, and later placeholders
// are copied literally. For example, Fmt(msg::UnsupportedTypes, "Double", "String") gives:
// Unsupported types "Double" and "String".
std::string Fmt(const char* pattern, const std::string& a, const std::string& b, const std::string& c)
{
    const std::string* args[] = {&a, &b, &c};
    int next = 0;
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%' && (p[1] == 's' || p[1] == 'd') && next < 3) {
            out += *args[next++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string PositionText(int line, int col)
{
    // Each part starts with a carriage return: (3, 7) gives "\rLine 3\rCol  7".
    return "\rLine " + std::to_string(line) + "\rCol  " + std::to_string(col);
}

std::string VariantTypeName(unsigned t)
{
    switch (t) {
    case 0: return "Empty";
    case 1: return "Null";
    case 2: return "Smallint";
    case 3: return "Integer";
    case 4: return "Single";
    case 5: return "Double";
    case 6: return "Currency";
    case 7: return "Date";
    case 8: return "OleStr";
    case 9: return "Dispatch";
    case 10: return "Error";
    case 11: return "Boolean";
    case 12: return "Variant";
    case 13: return "Unknown";
    case 17: return "Byte";
    case 256: return "String";
    // Unlisted codes fall back to their flag bits, so 8192|5 names "Array" before any by-ref bit
    // is checked.
    default: return (t & evArray) ? "Array" : (t & evByRef) ? "ByRef" : "UNKNOWN";
    }
}

void EvalToVariant(TEvalValue& value, bool clearSource, TVariant& v)
{
    // The value is copied before the source is cleared, so clearSource releases it even when the
    // conversion below throws.
    TEvalValue tmp = value;
    if (clearSource)
        value = TEvalValue();
    // A reference whose item is missing dereferences to the null value and converts to a variant
    // Null.
    EvalDeref(tmp);
    switch (tmp.Type) {
    case evNumber: v = TVariant(tmp.Number); break;
    // A zero date becomes Null, and VariantToEval turns a zero date back into null, so the two
    // directions agree.
    case evDate: v = tmp.Number == 0 ? TVariant::Null() : TVariant::Date(tmp.Number); break;
    case evNull: v = TVariant::Null(); break;
    case evLogical: v = TVariant(tmp.Logical != 0); break;
    case evString: v = TVariant(tmp.Text); break;
    // Objects, arrays, code blocks and object references have no variant form and raise
    // CannotTransform.
    default: throw Exception(Fmt(msg::CannotTransform, EvalTypeName(tmp.Type)));
    }
}

void VariantToEval(const TVariant& v, TEvalValue& value)
{
    using platform::base::TVarType;
    switch (v.Type()) {
    case TVarType::Empty:
    // Both Empty and Null become the default null value.
    case TVarType::Null: value = TEvalValue(); break;
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Int64:
    // Every numeric variant kind, Int64 and Bcd included, is read through AsDouble.
    case TVarType::Bcd: value = TEvalValue::FromNumber(v.AsDouble()); break;
    case TVarType::Date: {
        double d = v.AsDateTime();
        value = d == 0 ? TEvalValue() : TEvalValue::FromDate(d);
        break;
    }
    case TVarType::Boolean: {
        TEvalValue b;
        b.Type = evLogical;
        // True is stored as 1 here, while FromBool uses -1; both count as true, because any
        // non-zero word is.
        b.Logical = v.AsBoolean() ? 1 : 0;
        value = std::move(b);
        break;
    }
    case TVarType::String: value = TEvalValue::FromString(v.AsString()); break;
    default: throw Exception(Fmt(msg::CannotTransform, VariantTypeName(unsigned(v.Type()))));
    }
}

void EvalClear(TEvalValue& v)
{
    v = TEvalValue();
}

void EvalCopy(const TEvalValue& source, TEvalValue& dest)
{
    dest = source;
}

// Only one level is read: if GetValue returns another reference, it stays a reference. A context
// that is not a TEvalObject passes null for both the object and the instance.
void EvalDeref(TEvalValue& v)
{
    if (!(v.Type & evByRef))
        return;
    TEvalVariable* item = v.RefItem();
    TEvalValue result;
    if (item) {
        if (v.RefKind == 1) {
            item->GetValue(nullptr, v.Native, result);
        } else {
            auto* obj = dynamic_cast<TEvalObject*>(v.Native);
            item->GetValue(obj, obj ? obj->Instance() : nullptr, result);
        }
    }
    v = std::move(result);
}

// Zero numbers and dates, false logicals, and strings made only of spaces (the empty string too)
// are empty. References are not dereferenced here and, like objects and arrays, are never empty.
bool EvalIsEmpty(const TEvalValue& v)
{
    switch (v.Type) {
    case evNull: return true;
    case evNumber:
    case evDate: return v.Number == 0;
    case evLogical: return v.Logical == 0;
    case evString: return v.Text.find_first_not_of(' ') == std::string::npos;
    default: return false;
    }
}

// The reference flag is stripped and shown as a prefix: evByRef|evString gives "varByRef:String".
std::string EvalTypeName(uint16_t typeCode)
{
    std::string prefix;
    if (typeCode & evByRef) {
        prefix = "varByRef:";
        typeCode &= ~evByRef;
    }
    const char* name = "UNKNOWN";
    switch (typeCode) {
    case evNumber: name = "Double"; break;
    case evDate: name = "Date"; break;
    case evDispatch: name = "Dispatch"; break;
    case evLogical: name = "Boolean"; break;
    case evObject: name = "Object"; break;
    case evCodeBlock: name = "CodeBlock"; break;
    case evObjectRef: name = "Object ref"; break;
    case evString: name = "String"; break;
    case evArray: name = "Array"; break;
    default: break;
    }
    return prefix + name;
}

std::string EvalTypeLetter(const TEvalValue& v)
{
    switch (v.Type) {
    case evNumber: return "N";
    case evDate: return "D";
    case evDispatch: return "I";
    case evLogical: return "L";
    case evObject: return "O";
    case evCodeBlock: return "B";
    case evObjectRef: return "V";
    case evString: return "C";
    case evArray: return "A";
    // Only the bare reference code reaches this case; after one dereference, a result that is
    // still a reference gives "U", which keeps the recursion to one level.
    case evByRef: {
        TEvalValue d = v;
        EvalDeref(d);
        return d.Type == evByRef ? "U" : EvalTypeLetter(d);
    }
    default: return "U";
    }
}

// The text carries 15 significant digits, so 0.1+0.2 gives "0.3", or "0,3" with ',' as separator;
// "-0" is shown as "0".
std::string EvalNumberToText(double d)
{
    std::string s = platform::base::NumberTextGeneral(d, 15);
    if (s == "-0")
        s = "0";
    for (char& c : s)
        if (c == '.')
            c = EvalSettings().DecimalSeparator;
    return s;
}

std::string EvalDateToText(double d)
{
    // The script's own date picture, read by the program's one formatter.
    return platform::base::FormatDateTime(EvalSettings().ShortDateFormat, d);
}

// References are not dereferenced here; null and any unknown code show "NULL". An array of 3 items
// shows "$ARRAY(3)".
std::string EvalToDisplay(const TEvalValue& v)
{
    switch (v.Type) {
    case evNumber: return EvalNumberToText(v.Number);
    case evDate: return EvalDateToText(v.Number);
    case evDispatch: return "$DISPATCH";
    case evLogical: return v.Logical ? ".T." : ".F.";
    case evObject: return "$OBJECT";
    case evCodeBlock: return "$CODE:" + v.Block()->Text;
    case evObjectRef: return "$OBJECT REF";
    case evString: return v.Text;
    case evArray: return "$ARRAY(" + std::to_string(v.Array()->Count()) + ")";
    case evByRef: return "$REFERENCE";
    default: return "NULL";
    }
}

int EvalCompareStrings(const std::string& left, const std::string& right)
{
    // An empty right side matches every left side. Otherwise the left side is cut to the right
    // side's length, so "ABCD" against "AB" compares "AB" with "AB" and gives 0.
    if (right.empty())
        return 0;
    if (left.empty())
        return -1;
    std::string_view l(left);
    if (right.size() < left.size())
        l = l.substr(0, right.size());
    // The users' alphabet, case-sensitive: 'a' < 'B', Ё beside Е.
    int r = platform::base::CompareLocale(l, right);
    // The result is folded to exactly -1, 0 or 1, because EvalCompare tests c == -1 and c == 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Turns the one-letter operator codes into readable text for error messages; any other code is
// shown as itself.
static std::string OpName(char op)
{
    switch (op) {
    case 'Q': return "==";
    case 'C': return ">=";
    case 'B': return "<=";
    case 'A': return "AND";
    case 'O': return "OR";
    case 'X': return "XOR";
    default: return std::string(1, op);
    }
}

[[noreturn]] static void UnsupportedTypes(const TEvalValue& l, const TEvalValue& r)
{
    throw Exception(Fmt(msg::UnsupportedTypes, EvalTypeName(l.Type), EvalTypeName(r.Type)));
}

[[noreturn]] static void UnsupportOp(const TEvalValue& l, char op)
{
    throw Exception(Fmt(msg::UnsupportOperation, EvalTypeName(l.Type), OpName(op)));
}

static const void* Identity(const TEvalValue& v)
{
    return v.Type == evObjectRef ? static_cast<const void*>(v.Native) : v.Shared.get();
}

// Null equals only null, and null against any other kind gives false, not an error. For strings,
// 'Q' compares exactly, with empty equal only to empty; '=' and '#' use the prefix rule, so "ABC"
// = "AB" is true.
static bool EqualValues(const TEvalValue& l, char op, const TEvalValue& r)
{
    if (l.Type == evNull || r.Type == evNull)
        return l.Type == evNull && r.Type == evNull;
    if (l.Type != r.Type)
        UnsupportedTypes(l, r);
    switch (l.Type) {
    case evNumber:
    case evDate: return l.Number == r.Number;
    case evLogical: return (l.Logical != 0) == (r.Logical != 0);
    case evObject:
    case evObjectRef:
    case evArray: return Identity(l) == Identity(r);
    case evString:
        if (op == 'Q') {
            if (l.Text.empty() || r.Text.empty())
                return l.Text.empty() && r.Text.empty();
            return platform::base::CompareStr(l.Text, r.Text) == 0;
        }
        return EvalCompareStrings(l.Text, r.Text) == 0;
    default: UnsupportOp(l, op);
    }
}

bool EvalCompare(TEvalValue left, char op, TEvalValue right)
{
    EvalDeref(left);
    EvalDeref(right);
    switch (op) {
    case '=':
    case 'Q': return EqualValues(left, op, right);
    // '#' is the negated prefix rule, so "ABC" # "" is false.
    case '#': return !EqualValues(left, '#', right);
    default: break;
    }
    if (left.Type != right.Type)
        UnsupportedTypes(left, right);
    bool less = op == '<' || op == 'C';
    // c is set on every path that reaches its use, because UnsupportOp never returns.
    int c;
    if (left.Type == evNumber || left.Type == evDate)
        c = left.Number < right.Number ? -1 : left.Number > right.Number ? 1 : 0;
    else if (left.Type == evString)
        c = EvalCompareStrings(left.Text, right.Text);
    else
        UnsupportOp(left, op);
    // '<' and 'C' test for less, '>' and 'B' for greater; 'C' and 'B' then negate. For 3 >= 3: c
    // is 0, so the less test is false, and the negation makes it true.
    bool r = less ? c == -1 : c == 1;
    return (op == 'C' || op == 'B') ? !r : r;
}

void EvalOperate(TEvalValue& left, char op, TEvalValue right)
{
    EvalDeref(left);
    EvalDeref(right);
    switch (op) {
    case '+':
        if (left.Type == evNumber || left.Type == evString) {
            if (left.Type != right.Type)
                UnsupportedTypes(left, right);
            if (left.Type == evNumber) {
                left.Number += right.Number;
            } else {
                // The sum is checked in 64 bits before appending, so left is unchanged when the
                // 2^27-byte limit is passed.
                if (int64_t(left.Text.size()) + int64_t(right.Text.size()) > EvalMaxStringLength)
                    throw Exception(msg::OutOfMemory);
                left.Text += right.Text;
            }
            return;
        }
        // The left operand's kind decides: date + number moves the date, while number + date is a
        // type error.
        if (left.Type == evDate) {
            if (right.Type != evNumber)
                UnsupportedTypes(left, right);
            left.Number += right.Number;
            return;
        }
        // UnsupportOp never returns, so control never falls into the '-' case.
        UnsupportOp(left, op);
    case '-':
        if (left.Type == evNumber) {
            if (right.Type != evNumber)
                UnsupportedTypes(left, right);
            left.Number -= right.Number;
            return;
        }
        if (left.Type == evDate) {
            if (right.Type == evNumber) {
                left.Number -= right.Number;
            } else if (right.Type == evDate) {
                // The difference of two dates is a plain number, not a date.
                left = TEvalValue::FromNumber(left.Number - right.Number);
            } else {
                UnsupportedTypes(left, right);
            }
            return;
        }
        UnsupportOp(left, op);
    case 'A':
    case 'O':
    case 'X':
        // A logical operator names the left operand's kind first: 5 AND .T.
        // is an unsupported operation on a number.
        if (left.Type != evLogical)
            UnsupportOp(left, op);
        break;
    default: break;
    }
    // From here on, both operands must be of the same kind.
    if (left.Type != right.Type)
        UnsupportedTypes(left, right);
    switch (op) {
    case '*':
        if (left.Type != evNumber)
            UnsupportOp(left, op);
        left.Number *= right.Number;
        return;
    case '/':
        if (left.Type != evNumber)
            UnsupportOp(left, op);
        // Division by zero gives 0, with no error and no infinity: 5/0 is 0.
        left.Number = right.Number == 0 ? 0 : left.Number / right.Number;
        return;
    case 'A':
    case 'O':
    case 'X': {
        if (left.Type != evLogical)
            UnsupportOp(left, op);
        bool a = left.Logical != 0, b = right.Logical != 0;
        bool r = op == 'A' ? (a && b) : op == 'O' ? (a || b) : (a != b);
        // A true result is stored as -1, as FromBool does.
        left.Logical = r ? -1 : 0;
        return;
    }
    case '$': {
        if (left.Type != evString)
            UnsupportOp(left, op);
        // '$' tests whether the left string occurs in the right one, and replaces left with a
        // logical: "b" $ "abc" is .T.; an empty left string is never found.
        bool found = !left.Text.empty() && right.Text.find(left.Text) != std::string::npos;
        left = TEvalValue::FromBool(found);
        return;
    }
    default: UnsupportOp(left, op);
    }
}

// '+' leaves any kind unchanged after the dereference, and 'N' is logical NOT. An unknown operator
// raises E_Eval, whereas a wrong kind raises a plain Exception.
void EvalMonadic(TEvalValue& value, char op)
{
    EvalDeref(value);
    if (op == '+')
        return;
    if (op == '-') {
        if (value.Type != evNumber)
            UnsupportOp(value, '-');
        value.Number = -value.Number;
        return;
    }
    if (op == 'N') {
        if (value.Type != evLogical)
            UnsupportOp(value, 'N');
        value.Logical = value.Logical ? 0 : -1;
        return;
    }
    throw E_Eval(Fmt(msg::UnknownMonadic, std::string(1, op)));
}

double EvalRound(double d)
{
    // In the default rounding mode nearbyint sends halves to the even neighbour: 2.5 gives 2, 3.5
    // gives 4.
    return std::nearbyint(d);
}

int EvalRoundInt(double d)
{
    double r = std::nearbyint(d);
    // Only NaN compares unequal to itself, so NaN gives 0.
    if (!(r == r))
        return 0;
    // Out-of-range values are clamped: 1e10 gives 2147483647, and minus infinity gives the lowest
    // int, written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

} // namespace orv::script
