#ifndef DELSPACE_CONTENT_HASH_H
#define DELSPACE_CONTENT_HASH_H

#include <cstddef>
#include <cstdint>

// xxHash's XXH3, compiled into each user from its header alone: no library
// to link, on any platform.
#define XXH_INLINE_ALL
#include <xxhash.h>

// The hash of a file's bytes as they are read, and how many there were:
// what an edit compares with the file's first bytes to tell an append from
// a rewrite.
class ContentHash {
  public:
    ContentHash()
    {
        XXH3_64bits_reset(&state_);
    }

    void add(const char* data, std::size_t size)
    {
        XXH3_64bits_update(&state_, data, size);
        size_ += static_cast<std::int64_t>(size);
    }

    std::uint64_t digest() const
    {
        return XXH3_64bits_digest(&state_);
    }
    std::int64_t size() const
    {
        return size_;
    }

  private:
    XXH3_state_t state_{};
    std::int64_t size_ = 0;
};

#endif
