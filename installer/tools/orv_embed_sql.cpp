// Build-time tool: joins a script list file as the runner's Load does,
// deflates it and writes a C++ source holding the bytes as an array.
//   orv_embed_sql <list file> <symbol> <output .cpp>
#include "installer/ScriptList.h"

#include "platform/base/Exception.h"
#include "platform/base/UserLocale.h"
#include "platform/base/ZStream.h"

#include <cstdio>
#include <string>

using namespace orv::platform::base;

int main(int argc, char** argv)
{
    orv::platform::base::UseUserLocale();
    if (argc != 4) {
        std::fprintf(stderr, "usage: orv_embed_sql <list file> <symbol> <output>\n");
        return 2;
    }
    try {
        TMemoryStream joined;
        orv::installer::JoinListFile(argv[1], joined);
        const std::string packed = ZCompress(joined.Data(), ZLevel::Max);
        const std::string symbol = argv[2];

        std::string out;
        out += "// Generated from " + std::string(argv[1]) + "; do not edit.\n";
        out += "#include <cstddef>\n\nnamespace orv::installer {\n\n";
        out += "extern const unsigned char " + symbol + "[] = {";
        char buf[8];
        for (size_t i = 0; i < packed.size(); ++i) {
            if (i % 20 == 0)
                out += "\n ";
            std::snprintf(buf, sizeof buf, " %u,", static_cast<unsigned char>(packed[i]));
            out += buf;
        }
        out += "\n};\nextern const std::size_t " + symbol + "_SIZE = sizeof(" + symbol + ");\n\n}\n";
        WriteStringToFile(argv[3], out);
    } catch (const Exception& e) {
        std::fprintf(stderr, "orv_embed_sql: %s\n", e.what());
        return 1;
    }
    return 0;
}
