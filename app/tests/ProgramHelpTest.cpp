// The program's help pages against what the program does: which classes
// open in a designer, how a report's text object prints its text, and how
// the frame designer's palette adds a control.
#include "app/tests/OvmTestSupport.h"

#include "platform/base/Text.h"
#include "reports/ReportGates.h"
#include "repository/designer/DesignerGate.h"

#include <fstream>
#include <iterator>
#include <string>

using namespace orv;
using namespace orv::app::test;

namespace {

using ProgramHelpTest = OvmTest;

// The text of the page (a file of the repository's help folder) from the
// heading with the id to the next heading.
std::string Section(const std::string& file, const std::string& id)
{
    std::ifstream in(SourceFile(file), std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = page.find("id=\"" + id + "\"");
    if (start == std::string::npos)
        return {};
    const size_t end = page.find("<h2", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(ProgramHelpTest, TheSystemDesignerPageNamesTheClassesThatOpenInADesigner)
{
    StartAndShow();
    const std::string section =
        platform::base::UpperCase(Section("data/help/ovm_eng.html", "system-designer"));
    ASSERT_FALSE(section.empty()) << "no System Designer section";
    for (const reports::TDesignerFactoryEntry& e : reports::DesignerFactories()) {
        SCOPED_TRACE(e.ClassName);
        EXPECT_NE(nullptr, repository::designer::FindRegisteredFactory(e.ClassName)) << "no designer registered";
        EXPECT_NE(std::string::npos, section.find(platform::base::UpperCase(e.ClassName))) << "not named";
    }
    // A class under Frame that does not derive from SysFrameEdit has no
    // designer, as the page says.
    EXPECT_EQ(nullptr, repository::designer::FindDesignerFactory(nullptr, "Frame"));
    EXPECT_NE(std::string::npos, section.find("UNDER FRAME")) << section;
    EXPECT_NE(std::string::npos, section.find("CLASS EDITOR ONLY")) << section;
}

// A text object placed from the palette prints its text as typed and works
// out only what stands in square brackets: neither page calls it a formula.
TEST_F(ProgramHelpTest, TheReportPagesSayATextObjectPrintsAsTyped)
{
    const struct
    {
        const char* page;
        const char* section;
    } pages[] = {{"data/help/rpuser_eng.html", "topic430"}, {"data/help/ovm_eng.html", "designers"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const std::string text = Section(p.page, p.section);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(std::string::npos, text.find("formula")) << text;
        EXPECT_NE(std::string::npos, text.find("as typed")) << text;
        EXPECT_NE(std::string::npos, text.find("square brackets")) << text;
    }
}

// A click on a control of the frame designer's palette puts it on the
// frame at once (there is nothing to drag from the palette): the page says
// so.
TEST_F(ProgramHelpTest, TheFrameDesignerLineSaysAClickOnThePaletteAddsAControl)
{
    const std::string text = Section("data/help/ovm_eng.html", "designers");
    const size_t start = text.find("Frame designer:");
    ASSERT_NE(std::string::npos, start) << text;
    const std::string line = text.substr(start, text.find("</li>", start) - start);
    EXPECT_EQ(std::string::npos, line.find("from the palette onto")) << line;
    EXPECT_NE(std::string::npos, line.find("a click on a control of the palette")) << line;
}

} // namespace
