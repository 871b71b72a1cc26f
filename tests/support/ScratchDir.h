#pragma once
// A folder of its own for a test's files, removed with everything in it when
// the test ends.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct ScratchDir {
    std::filesystem::path path;

    /// A new folder in the system's temporary folder, named `prefix` and six
    /// random characters, so that two at once never meet.
    explicit ScratchDir(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(path))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};
