#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orv::testing {

// A test run keeps what programs write into the user's configuration folder
// (the settings registry, Qt's own file dialog state) in a folder of its own,
// removed when the run ends: tests never change the configuration of the
// person or machine running them.
class TPrivateUserConfig
{
public:
    TPrivateUserConfig()
    {
        // A death test's child runs this program again: it keeps its
        // parent's folder, which the parent removes.
        if (const char* inherited = std::getenv("XDG_CONFIG_HOME");
            inherited && std::string(inherited).find("/orv-test-config-") != std::string::npos)
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-config-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        }
    }
    ~TPrivateUserConfig()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    TPrivateUserConfig(const TPrivateUserConfig&) = delete;
    TPrivateUserConfig& operator=(const TPrivateUserConfig&) = delete;

private:
    std::string m_folder;
};

} // namespace orv::testing
