#pragma once

#include <cstdio>
#include <string>

namespace orv::testing {

// What a shell command prints on its standard output (add "2>&1" for its
// errors too); empty when it cannot be started. For the tools that read
// back what a test wrote (pdftotext, pdftoppm).
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace orv::testing
