/*
 * Persists the designer's options and each toolbar's placement in the registry, under a root key
 * named after the running program. Every key is built from DesignerRegistryRoot and made absolute
 * by FromRoot. Values are written as decimal texts and read back through ReadInt, which also
 * accepts integer values and falls back to a default for anything else. The load functions start
 * from defaults or the caller's values, so a missing key or value leaves the earlier setting in
 * place.
 */
#include "reports/designer/TfrDesignerSettings.h"

#include "platform/os/Registry.h"

#include <QCoreApplication>

#include <cctype>
#include <charconv>

namespace orv::reports::designer {

namespace {

using platform::os::TRegistry;

// A function-local static, filled on first use by DesignerRegistryRoot; SetDesignerRegistryRoot
// with an empty string makes the next call compute it again.
std::string& Root()
{
    static std::string root;
    return root;
}

// Registry keys are taken from the root of the user's tree.
std::string FromRoot(const std::string& key)
{
    // Leading backslash added if missing, trailing ones stripped, but a lone "\" is kept:
    // "Software\X\Form\" becomes "\Software\X\Form".
    std::string path = key.empty() || key.front() != '\\' ? "\\" + key : key;
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string FormKey() { return FromRoot(DesignerRegistryRoot() + "Form\\TfrDesignerForm"); }
std::string ToolbarKey(const std::string& name) { return FromRoot(DesignerRegistryRoot() + "Toolbars\\" + name); }

// Values are decimal texts; a missing one, or one that is not a decimal
// number, gives the default. Names compare without regard to case.
int ReadInt(TRegistry& r, const char* name, int def)
{
    const auto type = r.GetDataType(name);
    if (type == platform::os::TRegDataType::rdInteger)
        return r.ReadInteger(name);
    if (type != platform::os::TRegDataType::rdString)
        return def;
    const std::string text = r.ReadString(name);
    // Only spaces are trimmed, and a text of nothing but spaces gives the default.
    const size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return def;
    int n = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars rejects a leading '+', so it is skipped here: " +12 " reads as 12, while
    // "12x" fails the end check and gives def.
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, n);
    return error == std::errc() && end == last ? n : def;
}

// Any nonzero number is true, so a stored "2" reads as true.
bool ReadBool(TRegistry& r, const char* name, bool def) { return ReadInt(r, name, def ? 1 : 0) != 0; }

// Booleans arrive here as 0 or 1.
void WriteInt(TRegistry& r, const char* name, int value) { r.WriteString(name, std::to_string(value)); }

} // namespace

std::string DefaultApplicationTitle(const std::string& programFile)
{
    std::string name = programFile;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    // Cut at the first dot, not the last: "my.app.exe" gives "my".
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    // Only the first character keeps its case: "C:\Apps\MyTool.exe" gives "Mytool".
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

const std::string& DesignerRegistryRoot()
{
    if (Root().empty()) {
        // With no application object, a fixed program name stands in for the file path.
        std::string program = QCoreApplication::instance()
                                  ? QCoreApplication::applicationFilePath().toStdString()
                                  : std::string("orvenda");
        // The trailing backslash lets callers append subkeys such as "Form\TfrDesignerForm"
        // directly.
        Root() = "Software\\OrvendaReport\\" + DefaultApplicationTitle(program) + "\\";
    }
    return Root();
}

void SetDesignerRegistryRoot(std::string root) { Root() = std::move(root); }

void SaveDesignerOptions(const TfrDesignerOptions& o)
{
    TRegistry r;
    r.OpenKey(FormKey(), true);
    WriteInt(r, "GridSize", o.GridSize);
    WriteInt(r, "GridAlign", o.GridAlign);
    WriteInt(r, "GridShow", o.GridShow);
    WriteInt(r, "Units", o.Units);
    WriteInt(r, "GrayButtons", o.GrayButtons);
    WriteInt(r, "EditAfterInsert", o.EditAfterInsert);
    WriteInt(r, "Selection", o.Selection);
    WriteInt(r, "PagePosition", o.PagePosition);
    WriteInt(r, "BandTitles", o.BandTitles);
    WriteInt(r, "UnlimitedHeight", o.UnlimitedHeight);
}

TfrDesignerOptions LoadDesignerOptions()
{
    const TfrDesignerOptions d = DefaultDesignerOptions();
    TfrDesignerOptions o = d;
    TRegistry r;
    if (!r.OpenKeyReadOnly(FormKey()))
        return o;
    o.GridSize = ReadInt(r, "GridSize", d.GridSize);
    // A stored zero grid size is replaced by 4 rather than by the default.
    if (o.GridSize == 0)
        o.GridSize = 4;
    o.GridAlign = ReadBool(r, "GridAlign", d.GridAlign);
    o.GridShow = ReadBool(r, "GridShow", d.GridShow);
    o.Units = ReadInt(r, "Units", d.Units);
    o.GrayButtons = ReadBool(r, "GrayButtons", d.GrayButtons);
    o.EditAfterInsert = ReadBool(r, "EditAfterInsert", d.EditAfterInsert);
    o.Selection = ReadInt(r, "Selection", d.Selection);
    o.PagePosition = ReadInt(r, "PagePosition", d.PagePosition);
    o.BandTitles = ReadBool(r, "BandTitles", d.BandTitles);
    o.UnlimitedHeight = ReadBool(r, "UnlimitedHeight", d.UnlimitedHeight);
    return o;
}

void SaveToolbarPlaces(const std::vector<TfrToolbarPlace>& places)
{
    TRegistry r;
    for (const auto& p : places) {
        // Each toolbar has its own subkey, created if absent, and it is closed before the next
        // toolbar's key is opened.
        r.OpenKey(ToolbarKey(p.Name), true);
        WriteInt(r, "Visible", p.Visible);
        WriteInt(r, "Floating", p.Floating);
        WriteInt(r, "Left", p.Left);
        WriteInt(r, "Top", p.Top);
        WriteInt(r, "Width", p.Width);
        WriteInt(r, "Height", p.Height);
        r.CloseKey();
    }
}

void LoadToolbarPlaces(std::vector<TfrToolbarPlace>& places)
{
    TRegistry r;
    for (auto& p : places) {
        // A toolbar whose key or "Visible" value is missing keeps its current placement unchanged.
        if (!r.OpenKeyReadOnly(ToolbarKey(p.Name)) || !r.ValueExists("Visible"))
            continue;
        p.Visible = ReadBool(r, "Visible", p.Visible);
        p.Floating = ReadBool(r, "Floating", p.Floating);
        p.Left = ReadInt(r, "Left", p.Left);
        p.Top = ReadInt(r, "Top", p.Top);
        p.Width = ReadInt(r, "Width", p.Width);
        p.Height = ReadInt(r, "Height", p.Height);
        r.CloseKey();
    }
}

} // namespace orv::reports::designer
