// File and path functions of the SYSTEM library. Scripts write paths with
// '\' as the folder separator; on this system '/' is one as well, and both
// become '/' (in UTF-8) when a name reaches the file system.
#include "script/SysLib.h"

#include "platform/base/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orv::script::syslib {

namespace {

using Args = TEvalFuncArgs;
using Info = TEvalCallInfo;
using Value = TEvalValue;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDelimiter(char c)
{
    return IsSeparator(c) || c == ':';
}

std::string SystemPath(const std::string& name)
{
    std::string p = platform::base::ToUtf8(name);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

bool IsFile(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::stat(SystemPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Position after the last '\', '/' or ':'; 0 when there is none.
size_t NameStart(const std::string& s)
{
    for (size_t i = s.size(); i > 0; --i)
        if (IsDelimiter(s[i - 1]))
            return i;
    return 0;
}

std::string FilePath(const std::string& s)
{
    return s.substr(0, NameStart(s));
}

std::string FileName(const std::string& s)
{
    return s.substr(NameStart(s));
}

// The folder without its trailing separator, except for a root ("C:\",
// "\") whose separator is the folder.
std::string FileDir(const std::string& s)
{
    size_t n = NameStart(s);
    if (n > 1 && IsSeparator(s[n - 1]) && !IsDelimiter(s[n - 2]))
        --n;
    return s.substr(0, n);
}

std::string FileExt(const std::string& s)
{
    size_t start = NameStart(s);
    size_t dot = s.rfind('.');
    return dot == std::string::npos || dot < start ? std::string() : s.substr(dot);
}

// "X:" of a name with a drive letter, the server and share of a name that
// begins with two separators.
std::string FileDrive(const std::string& s)
{
    if (s.size() >= 2 && s[1] == ':')
        return s.substr(0, 2);
    if (s.size() >= 2 && IsSeparator(s[0]) && IsSeparator(s[1])) {
        size_t i = 2;
        int parts = 0;
        while (i < s.size()) {
            if (IsSeparator(s[i]) && ++parts == 2)
                break;
            ++i;
        }
        return s.substr(0, i);
    }
    return {};
}

std::vector<std::string> Folders(const std::string& path)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// dest relative to the folder of base: the common leading folders drop out,
// each further folder of base becomes "..". Names on different drives stay
// as they are. Folder names compare exactly: this file system tells case.
std::string RelativePath(const std::string& base, const std::string& dest)
{
    std::string basePath = FilePath(base), destPath = FilePath(dest);
    if (FileDrive(basePath) != FileDrive(destPath))
        return dest;
    std::string drive = FileDrive(basePath);
    std::vector<std::string> b = Folders(basePath.substr(drive.size()));
    std::vector<std::string> d = Folders(destPath.substr(drive.size()));
    size_t common = 0;
    while (common < b.size() && common < d.size() && b[common] == d[common])
        ++common;
    char sep = dest.find('\\') == std::string::npos && dest.find('/') != std::string::npos ? '/' : '\\';
    std::string out;
    for (size_t i = common; i < b.size(); ++i)
        out += std::string("..") + sep;
    for (size_t i = common; i < d.size(); ++i)
        out += d[i] + sep;
    return out + FileName(dest);
}

using TPathFunction = std::string (*)(const std::string&);

void AddPathFunction(TEvalObjVMT& d, const char* name, TPathFunction f)
{
    auto proc = [f](Args& a, Info&, Value& r) { r = Value::FromString(f(StrArg(a, 0))); };
    AddFunction(d, std::string("File") + name, proc);
    AddFunction(d, std::string("ExtractFile") + name, proc);
}

} // namespace

void AddFileFunctions(TEvalObjVMT& d)
{
    AddFunction(d, "FILE", [](Args& a, Info&, Value& r) {
        const TEvalValue& v = ArgValue(a, 0);
        r = Value::FromBool(v.Type == evString && IsFile(v.Text));
    });
    AddFunction(d, "FileExists", [](Args& a, Info&, Value& r) { r = Value::FromBool(IsFile(StrArg(a, 0))); });
    AddFunction(d, "FERASE", [](Args& a, Info&, Value& r) {
        const std::string& name = StrArg(a, 0);
        r = Value::FromBool(IsFile(name) && ::unlink(SystemPath(name).c_str()) == 0);
    });
    AddPathFunction(d, "Dir", FileDir);
    AddPathFunction(d, "Drive", FileDrive);
    AddPathFunction(d, "Ext", FileExt);
    AddPathFunction(d, "Name", FileName);
    AddPathFunction(d, "Path", FilePath);
    auto relative = [](Args& a, Info&, Value& r) {
        const std::string& base = StrArg(a, 0);
        r = Value::FromString(RelativePath(base, StrArg(a, 1)));
    };
    AddFunction(d, "RalativePath", relative);
    AddFunction(d, "ExtractRalativePath", relative);
    // There are no short names here: an existing path is its own short form.
    auto shortName = [](Args& a, Info&, Value& r) {
        const std::string& name = StrArg(a, 0);
        struct stat st {};
        bool exists = !name.empty() && ::stat(SystemPath(name).c_str(), &st) == 0;
        r = Value::FromString(exists ? name : std::string());
    };
    AddFunction(d, "ShortPathName", shortName);
    AddFunction(d, "ExtractShortPathName", shortName);
}

} // namespace orv::script::syslib
