// A directory of its own for a test, with everything in it removed when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace estuvane {

class TemporaryDirectory {
  public:
    TemporaryDirectory();  // under the system's temporary directory; throws when it cannot
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();  // gives every file back its owner's permissions, then removes

    const std::filesystem::path& path() const { return path_; }
    std::string pathOf(const std::string& name) const { return (path_ / name).string(); }
    // Writes the file `name` with exactly these bytes; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace estuvane
