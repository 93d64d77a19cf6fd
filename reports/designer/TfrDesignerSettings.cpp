#include "reports/designer/TfrDesignerSettings.h"

#include "platform/os/Registry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include <cctype>
#include <memory>

namespace orv::reports::designer {

namespace {

std::string& Root()
{
    static std::string root;
    return root;
}

std::string& SettingsFile()
{
    static std::string file;
    return file;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The registry path as a settings group: backslashes become slashes.
QString Group(const std::string& key)
{
    std::string g = key;
    for (char& c : g)
        if (c == '\\')
            c = '/';
    while (!g.empty() && g.back() == '/')
        g.pop_back();
    return Q(g);
}

std::unique_ptr<QSettings> Open()
{
    if (!SettingsFile().empty())
        return std::make_unique<QSettings>(Q(SettingsFile()), QSettings::IniFormat);
    // Beside the user's registry file, so a program (or test) that keeps its
    // registry elsewhere keeps these options there too.
    std::string registry = platform::os::RegistryFileName();
    auto slash = registry.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : registry.substr(0, slash);
    return std::make_unique<QSettings>(Q(folder + "/ReportDesigner.ini"), QSettings::IniFormat);
}

std::string FormKey() { return DesignerRegistryRoot() + "Form\\TfrDesignerForm"; }

// A stored decimal text; anything else gives the default.
int ReadInt(QSettings& s, const char* name, int def)
{
    QVariant v = s.value(name);
    if (!v.isValid())
        return def;
    bool ok = false;
    int n = v.toString().trimmed().toInt(&ok, 10);
    return ok ? n : def;
}

bool ReadBool(QSettings& s, const char* name, bool def) { return ReadInt(s, name, def ? 1 : 0) != 0; }

} // namespace

std::string DefaultApplicationTitle(const std::string& programFile)
{
    std::string name = programFile;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

const std::string& DesignerRegistryRoot()
{
    if (Root().empty()) {
        std::string program = QCoreApplication::instance()
                                  ? QCoreApplication::applicationFilePath().toStdString()
                                  : std::string("orvenda");
        Root() = "Software\\OrvendaReport\\" + DefaultApplicationTitle(program) + "\\";
    }
    return Root();
}

void SetDesignerRegistryRoot(std::string root) { Root() = std::move(root); }
void SetDesignerSettingsFile(std::string fileName) { SettingsFile() = std::move(fileName); }

void SaveDesignerOptions(const TfrDesignerOptions& o)
{
    auto s = Open();
    s->beginGroup(Group(FormKey()));
    auto put = [&](const char* name, int v) { s->setValue(name, QString::number(v)); };
    put("GridSize", o.GridSize);
    put("GridAlign", o.GridAlign);
    put("GridShow", o.GridShow);
    put("Units", o.Units);
    put("GrayButtons", o.GrayButtons);
    put("EditAfterInsert", o.EditAfterInsert);
    put("Selection", o.Selection);
    put("PagePosition", o.PagePosition);
    put("BandTitles", o.BandTitles);
    put("UnlimitedHeight", o.UnlimitedHeight);
    s->endGroup();
    s->sync();
}

TfrDesignerOptions LoadDesignerOptions()
{
    const TfrDesignerOptions d = DefaultDesignerOptions();
    TfrDesignerOptions o = d;
    auto s = Open();
    s->beginGroup(Group(FormKey()));
    o.GridSize = ReadInt(*s, "GridSize", d.GridSize);
    if (o.GridSize == 0)
        o.GridSize = 4;
    o.GridAlign = ReadBool(*s, "GridAlign", d.GridAlign);
    o.GridShow = ReadBool(*s, "GridShow", d.GridShow);
    o.Units = ReadInt(*s, "Units", d.Units);
    o.GrayButtons = ReadBool(*s, "GrayButtons", d.GrayButtons);
    o.EditAfterInsert = ReadBool(*s, "EditAfterInsert", d.EditAfterInsert);
    o.Selection = ReadInt(*s, "Selection", d.Selection);
    o.PagePosition = ReadInt(*s, "PagePosition", d.PagePosition);
    o.BandTitles = ReadBool(*s, "BandTitles", d.BandTitles);
    o.UnlimitedHeight = ReadBool(*s, "UnlimitedHeight", d.UnlimitedHeight);
    s->endGroup();
    return o;
}

void SaveToolbarPlaces(const std::vector<TfrToolbarPlace>& places)
{
    auto s = Open();
    for (const auto& p : places) {
        s->beginGroup(Group(DesignerRegistryRoot() + "Toolbars\\" + p.Name));
        s->setValue("Visible", QString::number(p.Visible));
        s->setValue("Floating", QString::number(p.Floating));
        s->setValue("Left", QString::number(p.Left));
        s->setValue("Top", QString::number(p.Top));
        s->setValue("Width", QString::number(p.Width));
        s->setValue("Height", QString::number(p.Height));
        s->endGroup();
    }
    s->sync();
}

void LoadToolbarPlaces(std::vector<TfrToolbarPlace>& places)
{
    auto s = Open();
    for (auto& p : places) {
        s->beginGroup(Group(DesignerRegistryRoot() + "Toolbars\\" + p.Name));
        if (s->contains("Visible")) {
            p.Visible = ReadBool(*s, "Visible", p.Visible);
            p.Floating = ReadBool(*s, "Floating", p.Floating);
            p.Left = ReadInt(*s, "Left", p.Left);
            p.Top = ReadInt(*s, "Top", p.Top);
            p.Width = ReadInt(*s, "Width", p.Width);
            p.Height = ReadInt(*s, "Height", p.Height);
        }
        s->endGroup();
    }
}

} // namespace orv::reports::designer
