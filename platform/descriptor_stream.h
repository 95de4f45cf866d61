// A stream buffer over a file descriptor that keeps the errno of the first failed write,
// so that a lost output can be told in the system's words.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace estuvane {

class DescriptorBuffer final : public std::streambuf {
  public:
    // Writes to descriptor; with owned, closes it when finished or destroyed.
    DescriptorBuffer(int descriptor, bool owned);
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    ~DescriptorBuffer() override;

    // The errno of the first failed write (EIO for a write that wrote nothing), or 0.
    int firstError() const { return firstError_; }

    // Writes out everything buffered; with syncToDisk, fsyncs the file; closes an owned
    // descriptor. Returns the errno of the first failure of these or of an earlier
    // write, or 0. Nothing can be written after it.
    int finish(bool syncToDisk);

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool drain();

    int descriptor_;
    bool owned_;
    bool finished_ = false;
    int firstError_ = 0;
    static constexpr std::size_t bufferBytes = std::size_t{64} * 1024;
    // Not set: every byte is written before it is passed on, and the pages of the room
    // that a short output never reaches are then never mapped.
    std::unique_ptr<char[]> bytes_ = std::make_unique_for_overwrite<char[]>(bufferBytes);
};

}  // namespace estuvane
