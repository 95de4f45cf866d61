// Replays the inputs of a corpus directory through a fuzz target, for the normal test run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Resolved at link time by the one target this main is linked with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> inputs;
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_directory(root)) {
            // Takes the regular files directly inside the directory, not those in its
            // subdirectories, and in no set order. An argument that is not a directory is taken as
            // a single input.
            for (const auto& entry : std::filesystem::directory_iterator(root)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else {
            inputs.push_back(root);
        }
        for (const auto& input : inputs) {
            std::ifstream stream(input, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    // Fails when nothing was replayed, so an empty corpus or a missing argument cannot pass as
    // success. A broken invariant does not get this far: it aborts the process inside the target.
    return replayed > 0 ? 0 : 1;
}
