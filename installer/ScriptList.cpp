#include "installer/ScriptList.h"

#include "platform/base/StringList.h"

namespace orv::installer {

using namespace orv::platform::base;

void JoinListFile(const std::string& listFileName, TStream& target)
{
    const auto slash = listFileName.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : listFileName.substr(0, slash + 1);

    TStringList lines;
    lines.SetText(ReadFileToString(listFileName));
    static const char nul = 0;
    for (const std::string& line : lines.Items()) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '!') {
            target.WriteString(line);
        } else {
            TFileStream script(folder + line, FileMode::OpenRead);
            target.CopyFrom(script);
        }
        target.WriteBuffer(&nul, 1);
    }
}

} // namespace orv::installer
