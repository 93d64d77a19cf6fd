#pragma once

#include "platform/os/Paths.h"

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
    // The same name as the program's texts hold it (single-byte), for what
    // takes the program's names (ini files, PathExists).
    std::string ProgramFile(const std::string& name) const
    {
        return orv::platform::os::FromNativePath(File(name));
    }
    std::string path;
};
