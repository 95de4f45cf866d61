/*
 * Gives a test a uniquely named directory, writes files into it and deletes it on destruction; if
 * creation throws, the destructor does not run.
 */
#include "test_support/temporary_directory.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace estuvane {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "estuvane-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // A test may have taken a file's permissions away to see a refused open.
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
        // Reaches direct entries only, not those inside subdirectories.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes as this statement ends, so the bytes are flushed before the path
    // is returned.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return pathOf(name);
}

}  // namespace estuvane
