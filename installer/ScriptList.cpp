#include "installer/ScriptList.h"

#include "platform/base/Exception.h"
#include "platform/base/StringList.h"
#include "platform/os/Paths.h"

namespace orv::installer {

using namespace orv::platform::base;

void JoinListFile(const std::string& listFileName, TStream& target)
{
    const auto slash = listFileName.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : listFileName.substr(0, slash + 1);

    TStringList lines;
    lines.SetText(ReadFileToString(listFileName));
    // Refused before anything is written: a listed name leading out of the
    // list's folder.
    for (const std::string& line : lines.Items())
        if (!line.empty() && line[0] != ';' && line[0] != '!' && !platform::os::StaysInFolder(line))
            throw Exception("The script list \"" + listFileName + "\" names the file \"" + line +
                            "\", which leaves its folder");
    static const char nul = 0;
    for (const std::string& line : lines.Items()) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '!') {
            target.WriteString(line);
        } else {
            // The list is the program's text: '\' separators, the code page's letters.
            TFileStream script(folder + platform::os::NativePath(line), FileMode::OpenRead);
            target.CopyFrom(script);
        }
        target.WriteBuffer(&nul, 1);
    }
}

} // namespace orv::installer
