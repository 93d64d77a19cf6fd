// Array functions of the SYSTEM library. Code blocks run by ASCAN, ASORT and
// AEVAL may change the array they are given, so every step checks the
// array's length again.
#include "script/SysLib.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv::script::syslib {

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;

constexpr int MaxDimension = 65535;
constexpr int MaxCloneDepth = 10000;

// The range of ACOPY, ASCAN, ASORT, AEVAL and AFILL: start clamped to the
// array, count cut to its length; nothing to do for an empty array or a
// count below 1.
struct TRange
{
    int Start = 0;
    int Count = 0;
    bool Empty() const { return Count < 1; }
};

// Start is 1-based in the arguments and is moved into 0..len-1, and the count defaults to defCount
// and is cut to len. The count is not shortened by the start, so the end of the array is left to
// EachInRange. For example, len 5, start 7 and count 10 give Start 4 and Count 5, but only index 4
// is visited. A negative count stays negative, so the range is Empty.
TRange RangeOf(Args& a, int len, int startArg, int countArg, int defCount)
{
    TRange r;
    // The subtraction is done in 64 bits so that a start of the lowest int cannot overflow.
    int64_t start = int64_t(OptIntArg(a, startArg, 1)) - 1;
    r.Start = int(std::clamp<int64_t>(start, 0, std::max(len - 1, 0)));
    int64_t count = OptIntArg(a, countArg, defCount);
    r.Count = len == 0 ? 0 : int(std::min<int64_t>(count, len));
    return r;
}

// The first argument of ASCAN, ASORT, AEVAL and AFILL.
std::shared_ptr<TEvalArray> ListArg(Args& a, const char* name)
{
    if (a.ArgType(0) != evArray)
        ArgumentsError(name);
    return a.GetItem(0).ArrayPtr();
}

// Runs f on each position of the range that the array still has; f returns
// false to stop.
template <class F>
void EachInRange(TEvalArray& arr, const TRange& range, F f)
{
    int done = 0;
    // arr.Count() is read again on each pass because f may run a code block that shrinks the
    // array.
    for (int i = range.Start; done < range.Count && i < arr.Count(); ++i, ++done)
        if (!f(i))
            return;
}

// The block goes first in the argument list, followed by x and y, which is the same shape EVAL
// hands to EvalBlockArgs. The block's result is returned unchanged.
TEvalValue RunBlock(Info& info, const TEvalValue& block, const TEvalValue& x, const TEvalValue& y)
{
    Args blockArgs;
    blockArgs.AddValue() = block;
    blockArgs.AddValue() = x;
    blockArgs.AddValue() = y;
    TEvalValue result;
    info.Evaluator->EvalBlockArgs(blockArgs, info.Obj, info.State, result);
    return result;
}

// Each argument from dim onward gives the size of one dimension. For example, ARRAY(2, 3) makes 2
// arrays of 3 default values each. Elements of the last dimension keep their default value. The
// sizes are expected to have been checked by ARRAY before this runs.
std::shared_ptr<TEvalArray> MakeArray(Args& a, int dim)
{
    auto arr = NewArray();
    // With no argument left, the array is empty, which is what ARRAY with no arguments gets.
    if (dim >= a.Count())
        return arr;
    int n = IntArg(a, dim);
    for (int i = 0; i < n; ++i) {
        TEvalValue& v = arr->AddValue();
        if (dim + 1 < a.Count())
            v = TEvalValue::FromArray(MakeArray(a, dim + 1));
    }
    return arr;
}

// Copying happens in two passes: CopySize counts first, then Clone copies. path pairs each source
// array on the current Clone stack with its copy. made totals the elements created. sizes memoizes
// the count for each source array, and sizePath is the CopySize recursion stack.
struct TCloner
{
    std::vector<std::pair<TEvalArray*, std::shared_ptr<TEvalArray>>> path;
    int64_t made = 0;
    std::unordered_map<TEvalArray*, int64_t> sizes;
    std::vector<TEvalArray*> sizePath;

    // The elements a copy makes, counted before copying: arrays shared in
    // many places are copied once per place, which can grow without bound.
    int64_t CopySize(TEvalArray* src)
    {
        // An array already on sizePath is a cycle, and Clone reuses the copy it has made for it,
        // so it adds no elements.
        if (std::find(sizePath.begin(), sizePath.end(), src) != sizePath.end())
            return 0;
        auto known = sizes.find(src);
        if (known != sizes.end())
            return known->second;
        if (int(sizePath.size()) >= MaxCloneDepth)
            throw E_Eval(msg::TooDeep);
        sizePath.push_back(src);
        int64_t n = src->Count();
        // Summing stops once the total passes the limit, since the result will be refused anyway.
        for (int i = 0; i < src->Count() && n <= MaxArrayElements; ++i) {
            const TEvalValue& e = src->Raw(i);
            if (e.Type == evArray)
                n += CopySize(e.Array());
        }
        sizePath.pop_back();
        // The count is capped at one above the limit, so later sums cannot overflow and an
        // oversized copy still fails CheckArrayLength.
        n = std::min(n, MaxArrayElements + 1);
        // A shared array's count is memoized, but it is still added at every place it occurs, just
        // as Clone copies it again at each place.
        sizes[src] = n;
        return n;
    }

    std::shared_ptr<TEvalArray> Clone(const std::shared_ptr<TEvalArray>& src)
    {
        // An array that contains itself: the copy contains the copy.
        for (auto& [from, to] : path)
            if (from == src.get())
                return to;
        if (int(path.size()) >= MaxCloneDepth)
            throw E_Eval(msg::TooDeep);
        made += src->Count();
        CheckArrayLength(made);
        auto dst = NewArray();
        // The pair is pushed before the elements are copied, so a nested reference back to src
        // resolves to dst.
        path.emplace_back(src.get(), dst);
        for (int i = 0; i < src->Count(); ++i) {
            const TEvalValue& e = src->Raw(i);
            if (e.Type == evArray)
                dst->AddValue() = TEvalValue::FromArray(Clone(e.ArrayPtr()));
            else
                dst->AddValue() = e;
        }
        // The pair is popped afterwards, so a later sibling that refers to the same array outside
        // this nesting gets a new copy of its own.
        path.pop_back();
        return dst;
    }
};

// -1, 0 or 1 by the language's '<' and '='.
int Compare(const TEvalValue& x, const TEvalValue& y)
{
    // Numbers and dates of the same type are compared by Number directly.
    if (x.Type == y.Type && (x.Type == evNumber || x.Type == evDate))
        return x.Number < y.Number ? -1 : x.Number == y.Number ? 0 : 1;
    if (x.Type == evString && y.Type == evString)
        return EvalCompareStrings(x.Text, y.Text);
    if (EvalCompare(x, '<', y))
        return -1;
    // A value that is neither '<' nor '=' counts as greater, so for two values EvalCompare cannot
    // order, each is greater than the other.
    return EvalCompare(x, '=', y) ? 0 : 1;
}

// Quicksort around the middle element. The string comparison is not a
// strict order ('abc' = 'ab' but 'ab' < 'abc'), so the scans are bounded by
// the range instead of relying on sentinels.
void QuickSort(std::vector<TEvalValue>& v, int lo, int hi)
{
    while (lo < hi) {
        // The pivot is copied because the swaps below move elements around.
        TEvalValue pivot = v[size_t(lo + (hi - lo) / 2)];
        int i = lo, j = hi;
        do {
            while (i < hi && Compare(v[size_t(i)], pivot) < 0)
                ++i;
            while (j > lo && Compare(v[size_t(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(v[size_t(i)], v[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller part by recursion, the larger by the loop.
        if (j - lo < hi - i) {
            QuickSort(v, lo, j);
            lo = i;
        } else {
            QuickSort(v, i, hi);
            hi = j;
        }
    }
}

bool ScanMatch(const TEvalValue& e, const TEvalValue& x)
{
    // Only equal types match. Strings match after trimming and upper-casing, so " ab " matches
    // "AB". Any other type never matches.
    if (e.Type != x.Type)
        return false;
    switch (x.Type) {
    case evNumber:
    case evDate: return e.Number == x.Number;
    case evLogical: return (e.Logical != 0) == (x.Logical != 0);
    case evString:
        return platform::base::UpperCase(platform::base::Trim(e.Text)) ==
               platform::base::UpperCase(platform::base::Trim(x.Text));
    default: return false;
    }
}

void AScan(Args& a, Info& info, Value& r)
{
    // The result is 0 when nothing matches or the search value is unusable.
    r = Value::FromNumber(0);
    if (a.Count() < 2)
        return;
    TEvalValue x = a.GetItem(1);
    // A search value of another type returns 0 before the array argument is even checked.
    if (x.Type != evString && x.Type != evCodeBlock && x.Type != evNumber && x.Type != evLogical &&
        x.Type != evDate)
        return;
    auto arr = ListArg(a, "ASCAN");
    EachInRange(*arr, RangeOf(a, arr->Count(), 2, 3, arr->Count()), [&](int i) {
        bool match;
        if (x.Type == evCodeBlock) {
            // The block receives the element and i, the 0-based index.
            TEvalValue res = RunBlock(info, x, arr->Raw(i), TEvalValue::FromNumber(i));
            // Only a logical true counts as a match; a result of any other type does not.
            match = res.Type == evLogical && res.Logical != 0;
        } else {
            match = ScanMatch(arr->Raw(i), x);
        }
        if (match)
            r = Value::FromNumber(i + 1);
        // Returning false stops the scan at the first match.
        return !match;
    });
}

void ASort(Args& a, Info& info, Value& r)
{
    auto arr = ListArg(a, "ASORT");
    uint16_t blockType = a.ArgType(3);
    if (blockType != evNull && blockType != evCodeBlock)
        ArgumentsError("ASORT");
    TRange range = RangeOf(a, arr->Count(), 1, 2, arr->Count());
    // This extra cut, unlike RangeOf's, makes last an existing index. For example, len 5, start 4
    // and the default count 5 give Start 3, Count 2 and last 4.
    range.Count = std::min(range.Count, arr->Count() - range.Start);
    if (range.Empty())
        return;
    int last = range.Start + range.Count - 1;
    if (blockType == evNull) {
        // The default sort runs no script code, so the array cannot change during the sort.
        QuickSort(arr->Values(), range.Start, last);
    } else {
        TEvalValue block = a.GetItem(3);
        // With a block, this is an exchange sort over every pair i < j. A logical false from the
        // block swaps the pair, so true means the pair is already in order.
        for (int i = range.Start; i < last && i < arr->Count(); ++i)
            for (int j = i + 1; j <= last && j < arr->Count(); ++j) {
                TEvalValue res = RunBlock(info, block, arr->Raw(i), arr->Raw(j));
                // Count is checked again because the block may have shrunk the array.
                if (res.Type == evLogical && res.Logical == 0 && i < arr->Count() && j < arr->Count())
                    std::swap(arr->Raw(i), arr->Raw(j));
            }
    }
    r = Value::FromArray(arr);
}

// AEVAL and AFILL: f on each element of the range of arguments 2 and 3; the
// result becomes the array when the range is not empty.
template <class F>
void OverRange(Args& a, const char* name, Value& r, F f)
{
    auto arr = ListArg(a, name);
    TRange range = RangeOf(a, arr->Count(), 2, 3, arr->Count());
    // On an empty range r is left as the caller set it: 0 for AEVAL, and unchanged for AFILL.
    if (range.Empty())
        return;
    EachInRange(*arr, range, [&](int i) {
        f(*arr, i);
        return true;
    });
    r = Value::FromArray(arr);
}

void AEval(Args& a, Info& info, Value& r)
{
    r = Value::FromNumber(0);
    if (a.Count() < 2 || a.ArgType(1) != evCodeBlock)
        return;
    TEvalValue block = a.GetItem(1);
    OverRange(a, "AEVAL", r, [&](TEvalArray& arr, int i) {
        // The block gets the element and its 1-based position, and its result is ignored.
        RunBlock(info, block, arr.Raw(i), TEvalValue::FromNumber(i + 1));
    });
}

void AFill(Args& a, Info&, Value& r)
{
    if (a.Count() < 2)
        return;
    TEvalValue v = a.GetItem(1);
    OverRange(a, "AFILL", r, [&](TEvalArray& arr, int i) { arr.Raw(i) = v; });
}

void ACopy(Args& a, Info&, Value&)
{
    auto src = ArrayArg(a, 0);
    auto dst = ArrayArg(a, 1);
    int srcLen = src->Count(), dstLen = dst->Count();
    // Only the start is used from this range; the count is worked out below.
    TRange s = RangeOf(a, srcLen, 2, 3, dstLen);
    int64_t count = OptIntArg(a, 3, dstLen);
    // A negative count, or one larger than the target, becomes the target's length, while 0 copies
    // nothing.
    if (count < 0 || count > dstLen)
        count = dstLen;
    int64_t at = int64_t(OptIntArg(a, 4, 1)) - 1;
    // The target position is 1-based and is clamped into the target the same way the start is.
    int d = int(std::clamp<int64_t>(at, 0, std::max(dstLen - 1, 0)));
    if (srcLen == 0 || dstLen == 0)
        return;
    // Copying stops when the count is reached or when either array ends. The target never grows.
    for (int i = s.Start, n = 0; n < count && i < src->Count() && d < dst->Count(); ++i, ++d, ++n) {
        // Each element is deep-copied, so arrays nested in the target are not shared with the
        // source.
        TEvalValue copy = DeepCopy(src->Raw(i));
        dst->Raw(d) = std::move(copy);
    }
}

} // namespace

std::shared_ptr<TEvalArray> NewArray()
{
    return std::make_shared<TEvalArray>();
}

TEvalValue DeepCopy(const TEvalValue& v)
{
    if (v.Type != evArray)
        return v;
    TCloner cloner;
    // The copy is sized before anything is made, so an oversized copy fails before any allocation.
    // A fresh TCloner keeps the memo to this one call.
    CheckArrayLength(cloner.CopySize(v.Array()));
    return TEvalValue::FromArray(cloner.Clone(v.ArrayPtr()));
}

void AddArrayFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "ARRAY", [](Args& a, Info&, Value& r) {
        // Every dimension and the whole size are checked before anything
        // is made.
        int64_t level = 1, total = 0;
        for (int i = 0; i < a.Count(); ++i) {
            int n = IntArg(a, i);
            if (n < 0 || n > MaxDimension)
                throw E_Eval(Fmt(msg::ArrayRange, std::to_string(n)));
            // The cap keeps level * n within int64, because n is at most MaxDimension. An n of 0
            // makes every deeper level 0.
            level = std::min(level * n, MaxArrayElements + 1);
            total = std::min(total + level, MaxArrayElements + 1);
        }
        CheckArrayLength(total);
        r = Value::FromArray(MakeArray(a, 0));
    });
    AddFunction(d, "AADD", [](Args& a, Info&, Value& r) {
        auto arr = ArrayArg(a, 0);
        // The length is checked before the array grows.
        CheckArrayLength(int64_t(arr->Count()) + 1);
        TEvalValue v = ArgValue(a, 1);
        arr->AddValue() = v;
        r = std::move(v);
    });
    AddFunction(d, "ADEL", [](Args& a, Info&, Value& r) {
        auto arr = ArrayArg(a, 0);
        int pos = IntArg(a, 1);
        if (pos < 1 || pos > arr->Count())
            return;
        auto& v = arr->Values();
        // The element is erased and a default value is appended at the end, so the length stays
        // the same.
        v.erase(v.begin() + (pos - 1));
        v.emplace_back();
        r = Value::FromArray(arr);
    });
    AddFunction(d, "AINS", [](Args& a, Info&, Value& r) {
        auto arr = ArrayArg(a, 0);
        if (a.Count() < 2)
            return;
        int pos = IntArg(a, 1);
        if (pos < 1 || pos > arr->Count())
            return;
        auto& v = arr->Values();
        // The last element is dropped and a default value is inserted at pos, so the length stays
        // the same. The position check has already ensured the array is not empty.
        v.pop_back();
        v.emplace(v.begin() + (pos - 1));
        r = Value::FromArray(arr);
    });
    AddFunction(d, "ASIZE", [](Args& a, Info&, Value& r) {
        auto arr = ArrayArg(a, 0);
        if (a.Count() < 2)
            return;
        int n = IntArg(a, 1);
        // A size below 1 leaves the array unchanged and r untouched, so ASIZE cannot empty an
        // array.
        if (n < 1)
            return;
        CheckArrayLength(n);
        // Growing adds default values; shrinking drops elements from the end.
        arr->Values().resize(size_t(n));
        r = Value::FromArray(arr);
    });
    AddFunction(d, "ACLONE", [](Args& a, Info&, Value& r) {
        const TEvalValue& v = ArgValue(a, 0);
        // Anything other than an array gives a new empty array.
        r = v.Type == evArray ? DeepCopy(v) : Value::FromArray(NewArray());
    });
    AddFunction(d, "ACOPY", ACopy);
    AddFunction(d, "ASCAN", AScan);
    AddFunction(d, "ASORT", ASort);
    AddFunction(d, "AEVAL", AEval);
    AddFunction(d, "AFILL", AFill);
    AddFunction(d, "ATAIL", [](Args& a, Info&, Value& r) {
        auto arr = ArrayArg(a, 0);
        // On an empty array r is left untouched.
        if (arr->Count() > 0)
            r = arr->Raw(arr->Count() - 1);
    });
}

} // namespace orv::script::syslib
