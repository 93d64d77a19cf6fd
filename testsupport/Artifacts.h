#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::testing {

// Where a test leaves files for a person to look at (pictures, PDFs): the
// folder ORV_ARTIFACT_DIR names, else "artifacts" in the test's own build
// folder. Never the current folder: CI runs in a fresh clone elsewhere.
inline std::string ArtifactPath(const std::string& name)
{
    const char* dir = std::getenv("ORV_ARTIFACT_DIR");
    const std::filesystem::path folder =
        dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(ORV_TEST_BINARY_DIR) / "artifacts";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

} // namespace orv::testing
