// libFuzzer target for ini files: any bytes read as a file give sections and
// keys that read back through every accessor alike, and a write changes the
// one value it names and nothing in the other sections.

#include "platform/os/IniFile.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv::platform::os;
using orv::platform::base::Exception;
using orv::platform::base::TStringList;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// A folder of this process for the file, in memory where there is one
// (every write is flushed to disk).
const std::string& FileName()
{
    static const std::string name = [] {
        namespace fs = std::filesystem;
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string folder = (base / "orv-ini-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        static const std::string keep = folder;
        std::atexit([] { std::filesystem::remove_all(keep); });
        return folder + "/fuzz.ini";
    }();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = FileName();
    orv::platform::base::WriteStringToFile(file, std::string(reinterpret_cast<const char*>(data), size));
    TIniFile ini(file);

    // A file the reader refuses (UTF-16, or UTF-8 the code page cannot
    // hold) is refused by its name.
    TStringList sections;
    try {
        sections = ini.ReadSections();
    } catch (const Exception& e) {
        Check(std::string(e.what()).find(file) != std::string::npos);
        return 0;
    }
    // Every listed value reads alike by name; the first of duplicates wins.
    std::vector<TStringList> values;
    for (int i = 0; i < sections.Count(); ++i) {
        Check(ini.SectionExists(sections[i]));
        values.push_back(ini.ReadSectionValues(sections[i]));
        const TStringList& lines = values.back();
        Check(ini.ReadSection(sections[i]).Count() == lines.Count());
        for (int k = 0; k < lines.Count(); ++k) {
            Check(ini.ValueExists(sections[i], lines.Name(k)) || lines.Name(k).empty());
            Check(ini.ReadString(sections[i], lines.Name(k), "\x01") == lines.ValueFromIndex(k) ||
                  lines.Name(k).empty());
            (void)ini.ReadInteger(sections[i], lines.Name(k), 0);
        }
    }
    if (sections.Count() == 0 || values[0].Count() == 0)
        return 0;

    // A write to the first key of the first section.
    const std::string section = sections[0], key = values[0].Name(0);
    try {
        ini.WriteString(section, key, "fuzzed");
    } catch (const Exception&) {
        return 0; // a name no line can hold again
    }
    Check(ini.ReadString(section, key, "") == "fuzzed");
    const TStringList after = ini.ReadSections();
    Check(after.Count() == sections.Count());
    for (int i = 1; i < sections.Count(); ++i)
        Check(ini.ReadSectionValues(sections[i]).Items() == values[static_cast<size_t>(i)].Items());
    return 0;
}
