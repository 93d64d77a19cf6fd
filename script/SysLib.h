#pragma once

#include "script/SystemEval.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orv::script {

// Adds the SYSTEM functions to the evaluator's class "SystemEval" and to every
// descriptor of that class made later. Called once at start-up (and by tests
// after EvalEngineStart).
void RegisterSysLib();

namespace syslib {

// The groups; RegisterSysLib installs them all.
void AddStringFunctions(TEvalObjVMT& d);
void AddNumberFunctions(TEvalObjVMT& d);
void AddDateFunctions(TEvalObjVMT& d);
void AddArrayFunctions(TEvalObjVMT& d);
void AddTypeFunctions(TEvalObjVMT& d);
void AddFileFunctions(TEvalObjVMT& d);
void AddObjectFunctions(TEvalObjVMT& d);
void AddMessageFunctions(TEvalObjVMT& d);

// Adds one function; memory the machine cannot give becomes a script error
// like the sizes the functions refuse themselves.
void AddFunction(TEvalObjVMT& d, const std::string& name, TEvalNativeProc proc);

// Sizes a script may ask for; beyond them the allocation cannot succeed on
// any machine the program runs on, and the script gets an error instead of
// the process running out of memory.
inline constexpr int64_t MaxStringLength = int64_t(1) << 27;
inline constexpr int64_t MaxArrayElements = int64_t(1) << 22;
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* IntegerRange = "Integer out of range \"%s\"";

// Argument n as a 32-bit integer (rounded, halves to even). A missing or
// non-number argument raises the type-mismatch error; a number outside 32
// bits an E_Eval.
int IntArg(TEvalFuncArgs& args, int n);
// The same, but a missing or NIL argument gives def.
int OptIntArg(TEvalFuncArgs& args, int n, int def);
// Typed reads that also refuse a missing argument with the type-mismatch
// error (a missing trailing argument reads as NIL).
double FloatArg(TEvalFuncArgs& args, int n);
double DateArg(TEvalFuncArgs& args, int n);
const std::string& StrArg(TEvalFuncArgs& args, int n);
std::shared_ptr<TEvalArray> ArrayArg(TEvalFuncArgs& args, int n);
// The argument's value (a reference to a plain variable reads through).
const TEvalValue& ArgValue(TEvalFuncArgs& args, int n);
// Raises E_Eval "Error in function arguments "name"\n".
[[noreturn]] void ArgumentsError(const std::string& name);
// Throws E_Eval OutOfMemory when a string or array of that size is asked.
void CheckStringLength(int64_t length);
void CheckArrayLength(int64_t count);

// A new array; ACLONE's deep copy of a value (arrays copied recursively, a
// cycle stays a cycle in the copy).
std::shared_ptr<TEvalArray> NewArray();
TEvalValue DeepCopy(const TEvalValue& v);

} // namespace syslib

} // namespace orv::script
