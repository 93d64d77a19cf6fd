// Message box, command line and debugger break of the SYSTEM library.
#include "script/SysLibMessages.h"

#include "script/SysLib.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"

#include <unistd.h>

#include <iostream>
#include <vector>

namespace orv::script {

namespace {

// This pointer is set by SetSysMessageBox and never deleted here. Null sends MSGBOX text to
// standard error.
ISysMessageBox* g_messageBox = nullptr;

std::string ProgramPath()
{
    std::vector<char> buf(4096);
    // readlink writes no terminator, so the string is built from the returned length. A failure or
    // an empty link gives "".
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? platform::base::FromUtf8(std::string(buf.data(), size_t(n))) : std::string();
}

std::vector<std::string> ReadParameters()
{
    std::vector<std::string> params;
    std::string all;
    try {
        // An unreadable command line leaves the list empty, so every index from 1 upward gives "".
        all = platform::base::ReadFileToString("/proc/self/cmdline");
    } catch (const platform::base::Exception&) {
        return params;
    }
    size_t start = 0;
    while (start < all.size()) {
        // Arguments are separated by NUL bytes; the last one may have no trailing NUL.
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        params.push_back(platform::base::FromUtf8(all.substr(start, end - start)));
        start = end + 1;
    }
    return params;
}

} // namespace

void SetSysMessageBox(ISysMessageBox* box)
{
    g_messageBox = box;
}

ISysMessageBox* SysMessageBox()
{
    return g_messageBox;
}

std::string SysParamStr(int index)
{
    // Index 0 is always the executable's path, read again on each call.
    if (index == 0)
        return ProgramPath();
    // The parameters are read once, on the first call with a nonzero index, and shared after that.
    static const std::vector<std::string> params = ReadParameters();
    return index > 0 && size_t(index) < params.size() ? params[size_t(index)] : std::string();
}

namespace syslib {

void AddMessageFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "MSGBOX", [](TEvalFuncArgs& a, TEvalCallInfo&, TEvalValue&) {
        std::string text = StrArg(a, 0);
        std::string path = SysParamStr(0);
        // The default caption is the part of the program path after the last '/'. With no '/',
        // npos + 1 is 0 and the whole path is used.
        std::string caption = a.ArgType(1) == evNull ? path.substr(path.find_last_of('/') + 1) : StrArg(a, 1);
        if (g_messageBox)
            g_messageBox->ShowMessage(text, caption);
        else
            std::cerr << caption << ": " << text << std::endl;
    });
    AddFunction(d, "PARAMSTR", [](TEvalFuncArgs& a, TEvalCallInfo&, TEvalValue& r) {
        r = TEvalValue::FromString(SysParamStr(IntArg(a, 0)));
    });
    AddFunction(d, "ALTD", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue&) {
        // This only sets the state's Step flag; without a state it does nothing.
        if (info.State)
            info.State->Step = true;
    });
}

} // namespace syslib

} // namespace orv::script
