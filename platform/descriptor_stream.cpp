#include "platform/descriptor_stream.h"

#include <unistd.h>

#include <cerrno>

namespace estuvane {

DescriptorBuffer::DescriptorBuffer(int descriptor, bool owned)
    : descriptor_(descriptor), owned_(owned) {
    setp(bytes_.get(), bytes_.get() + bufferBytes);
}

DescriptorBuffer::~DescriptorBuffer() {
    if (owned_ && !finished_ && descriptor_ >= 0) ::close(descriptor_);
}

int DescriptorBuffer::finish(bool syncToDisk) {
    if (finished_) return firstError_ != 0 ? firstError_ : EBADF;
    drain();
    if (firstError_ == 0 && syncToDisk && ::fsync(descriptor_) != 0) firstError_ = errno;
    if (owned_ && ::close(descriptor_) != 0 && firstError_ == 0) firstError_ = errno;
    finished_ = true;
    return firstError_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    return drain() ? 0 : -1;
}

// Writes the buffered bytes; each pass writes at least one byte or fails, so the loop
// ends within the buffer's size in passes. After a failure the bytes are dropped, so
// that nothing is retried into a full disk.
bool DescriptorBuffer::drain() {
    if (firstError_ != 0 || finished_ || descriptor_ < 0) {
        if (firstError_ == 0) firstError_ = EBADF;
        setp(bytes_.get(), bytes_.get() + bufferBytes);
        return false;
    }
    const char* from = pbase();
    while (from < pptr()) {
        const ssize_t written = ::write(descriptor_, from, static_cast<std::size_t>(pptr() - from));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            firstError_ = written < 0 ? errno : EIO;
            setp(bytes_.get(), bytes_.get() + bufferBytes);
            return false;
        }
        from += written;
    }
    setp(bytes_.get(), bytes_.get() + bufferBytes);
    return true;
}

}  // namespace estuvane
