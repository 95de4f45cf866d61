// A file system held in memory for the tests: files by name, each with its bytes or the
// error number its open gives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace estuvane {

class MemoryFiles final : public FileSystem {
  public:
    // The file `path` holds `bytes`.
    void add(const std::string& path, std::string bytes);
    // `path` gives `bytes`, then a read that fails with the errno readError (EIO, a
    // disk that failed part way).
    void addFailing(const std::string& path, std::string bytes, int readError);
    // Opening `path` fails with `number`.
    void refuse(const std::string& path, ErrorNumber number);

    // A file added opens; a refused one gives its number; any other name gives 53.
    std::expected<std::unique_ptr<InputFile>, ErrorNumber> openForReading(
        const std::string& path) override;

    std::vector<std::string> openedNames;  // every name asked for, in order

  private:
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, ErrorNumber, std::less<>> refusals_;
    std::map<std::string, int, std::less<>> readErrors_;
};

}  // namespace estuvane
