#pragma once

#include "platform/base/Exception.h"
#include "platform/base/Variant.h"
#include "platform/component/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orv::script {

// Native objects that scripts reach: the component model's root class.
using TNativeObject = platform::component::TObject;

class TEvalObject;
class TEvalArray;
class TEvalVariable;
class TEvalObjVMT;

// Type codes of script values; the first ones are the variant type's own codes
// because values travel to and from variants.
enum : uint16_t {
    evNull = 1,
    evNumber = 5,
    evDate = 7,
    evDispatch = 9,
    evLogical = 11,
    evObject = 112,
    evCodeBlock = 113,
    evObjectRef = 114,
    evString = 256,
    evArray = 8192,
    evByRef = 16384,
};

// Error raised for errors in script text; the message carries the position.
class E_Eval : public platform::base::Exception
{
public:
    using Exception::Exception;
};

struct TEvalParams;
struct TEvalSource;

// Code-block buffer: the block's text (parameter line, '|', body), shared.
// Its parameter line and body are read once, on the first call.
struct TEvalCodeBlock
{
    std::string Text;
    std::shared_ptr<const TEvalParams> Params;
    std::shared_ptr<TEvalSource> Body;
};

// One script value. Copying a value is the engine's EvalCopy (objects, arrays
// and code blocks shared, strings duplicated); moving hands the value over.
struct TEvalValue
{
    uint16_t Type = evNull;
    int16_t Logical = 0;      // logical: any non-zero word is true
    uint16_t RefKind = 0;     // by-reference: 1 = context is a native instance
    double Number = 0;        // number, date
    std::string Text;         // string; empty = no text
    std::shared_ptr<void> Shared;      // object, code block, array, by-reference item
    TNativeObject* Native = nullptr;   // object reference; by-reference context
    TEvalObjVMT* Vmt = nullptr;        // object reference's descriptor

    TEvalValue() = default;
    TEvalValue(const TEvalValue&) = default;
    TEvalValue(TEvalValue&&) noexcept = default;
    TEvalValue& operator=(TEvalValue&&) noexcept = default;
    // Most values copied hold no text and no shared part: those fields are
    // only touched when either side has one. The plain fields are read
    // first (releasing the old shared part may free the source) and the
    // text copied first (running out of memory leaves the target as it was).
    TEvalValue& operator=(const TEvalValue& o)
    {
        const uint16_t type = o.Type, refKind = o.RefKind;
        const int16_t logical = o.Logical;
        const double number = o.Number;
        TNativeObject* const native = o.Native;
        TEvalObjVMT* const vmt = o.Vmt;
        if (!o.Text.empty() || !Text.empty()) [[unlikely]]
            Text = o.Text;
        if (o.Shared || Shared) [[unlikely]]
            Shared = o.Shared;
        Type = type;
        Logical = logical;
        RefKind = refKind;
        Number = number;
        Native = native;
        Vmt = vmt;
        return *this;
    }
    static TEvalValue FromNumber(double d) { TEvalValue v; v.Type = evNumber; v.Number = d; return v; }
    static TEvalValue FromDate(double d) { TEvalValue v; v.Type = evDate; v.Number = d; return v; }
    static TEvalValue FromBool(bool b) { TEvalValue v; v.Type = evLogical; v.Logical = b ? -1 : 0; return v; }
    static TEvalValue FromString(std::string s) { TEvalValue v; v.Type = evString; v.Text = std::move(s); return v; }
    static TEvalValue FromObject(std::shared_ptr<TEvalObject> o);
    static TEvalValue FromArray(std::shared_ptr<TEvalArray> a);
    static TEvalValue FromBlock(std::string text);
    static TEvalValue FromObjectRef(TNativeObject* obj, TEvalObjVMT* vmt);
    static TEvalValue FromReference(std::shared_ptr<TEvalVariable> item, uint16_t refKind = 0, TNativeObject* context = nullptr);

    bool IsRef() const { return (Type & evByRef) != 0; }
    bool AsBool() const { return Logical != 0; }
    TEvalObject* Object() const;
    TEvalArray* Array() const;
    TEvalCodeBlock* Block() const { return static_cast<TEvalCodeBlock*>(Shared.get()); }
    TEvalVariable* RefItem() const { return static_cast<TEvalVariable*>(Shared.get()); }
    std::shared_ptr<TEvalObject> ObjectPtr() const;
    std::shared_ptr<TEvalArray> ArrayPtr() const;
};

// Engine settings that the locale would otherwise decide; tests pin them.
struct TEvalSettings
{
    char DecimalSeparator = '.';
    std::string ShortDateFormat = "dd.mm.yyyy";
};
// The settings in force: the system locale's until changed.
TEvalSettings& EvalSettings();
// Takes the decimal separator and short date format from the system locale.
void EvalSettingsFromLocale();
void EvalSettingsFromLocale(TEvalSettings& settings);

using platform::base::TVariant;

// Conversions to and from the variant that fields and parameters exchange.
// ClearSource releases the value in every case, also before an error.
void EvalToVariant(TEvalValue& value, bool clearSource, TVariant& v);
void VariantToEval(const TVariant& v, TEvalValue& value);
std::string VariantTypeName(unsigned variantType);

void EvalClear(TEvalValue& v);
void EvalCopy(const TEvalValue& source, TEvalValue& dest);
void EvalDeref(TEvalValue& v);
bool EvalIsEmpty(const TEvalValue& v);
std::string EvalTypeName(uint16_t typeCode);
std::string EvalTypeLetter(const TEvalValue& v);
std::string EvalToDisplay(const TEvalValue& v);
std::string EvalNumberToText(double d);
std::string EvalDateToText(double d);
// -1, 0 or 1 by the xBase rules: an empty right side matches everything.
int EvalCompareStrings(const std::string& left, const std::string& right);
// Operator: '=', 'Q', '#', '<', '>', 'B' (<=), 'C' (>=).
bool EvalCompare(TEvalValue left, char op, TEvalValue right);
// Binary arithmetic and logic ('+', '-', '*', '/', 'A', 'O', 'X', '$'):
// Left receives the result. Raises plain exceptions for unsupported kinds.
void EvalOperate(TEvalValue& left, char op, TEvalValue right);
// Prefix operators '-', 'N', '+'.
void EvalMonadic(TEvalValue& value, char op);
// Rounds halves to the even neighbour, as the engine does for indexes.
double EvalRound(double d);
// Rounded and held to the int range; NaN gives 0 (a plain cast of NaN or of
// an infinity is undefined).
int EvalRoundInt(double d);

// The longest string a script may build; past it the engine raises
// "Out of memory" instead of the process running out of it.
inline constexpr int64_t EvalMaxStringLength = int64_t(1) << 27;

// Message texts of the engine.
namespace msg {
inline constexpr const char* ErrorOperationWithObject = "Error operation with object";
inline constexpr const char* FieldNotFound = "Field not found \"%s\"";
inline constexpr const char* UnknownVariable = "Unknown variable \"%s\"";
inline constexpr const char* AlreadyDeclared = "Variable \"%s\" is already declared";
inline constexpr const char* LogicExpected = "Logic expression are expected";
inline constexpr const char* MacroEmpty = "Macro empty";
inline constexpr const char* CannotInterprete = "Cannot interprete";
inline constexpr const char* CannotTransform = "Cannot transform the type \"%s\"";
inline constexpr const char* ReadOnly = "Variable \"%s\"\n for read only";
inline constexpr const char* CannotReplace = "Cannot replace types variable";
inline constexpr const char* CannotExtract = "Cannot extract types variable";
inline constexpr const char* ErrorInObjectFunction = "Error in object function \"%s\"\n";
inline constexpr const char* ErrorInFunctionArgs = "Error in function arguments \"%s\"\n";
inline constexpr const char* NotObject = "Variable \"%s\" is not object";
inline constexpr const char* CycleNotFound = "A operator of cycle is not found";
inline constexpr const char* Variable = "Variable";
inline constexpr const char* UnknownOperation = "Unknown operation \"%s\"";
inline constexpr const char* ArrayRange = "Exit of array range \"%s\"";
inline constexpr const char* UnsupportOperation = "Unsupport type \"%s\" and operations \"%s\"";
inline constexpr const char* UnsupportedTypes = "Unsupported types \"%s\" and \"%s\"";
inline constexpr const char* UnknownMonadic = "Unknown monadic operation \"%s\"";
inline constexpr const char* Expected = "Expected \"%s\"";
inline constexpr const char* ExpectedFound = "Expected \"%s\", but is found \"%s\"";
inline constexpr const char* ExpectedFoundIndex = "Expected \"%s\", but is found \"%s\".\nindex \"%d\"";
inline constexpr const char* UnknownFunction = "Unknown function \"%s\"";
inline constexpr const char* MacroStackFull = "INTERNAL:Macro stack full";
inline constexpr const char* Internal = "INTERNAL";
inline constexpr const char* Terminated = "Evalution terminated";
inline constexpr const char* ClassNotFound = "Class not found ";
inline constexpr const char* DuplicateClass = " Duplicate class name ";
// Our own guard against runaway nesting and recursion.
inline constexpr const char* TooDeep = "Nesting too deep";
// In place of the calling levels left out of an error's chain of labels.
inline constexpr const char* LevelsOmitted = "... %s more levels ...";
inline constexpr const char* OutOfMemory = "Out of memory";
} // namespace msg

// Fills %s/%d placeholders in order.
std::string Fmt(const char* pattern, const std::string& a = {}, const std::string& b = {}, const std::string& c = {});
std::string PositionText(int line, int col);

} // namespace orv::script
