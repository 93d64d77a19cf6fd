#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder per test, removed afterwards.
struct TempDir
{
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orvos-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};
