// A growable byte buffer for documents in the making. Unlike std::string it never fills the room it
// makes: the highlighter asks for room for the worst case of every line and uses a fraction of it, and
// zero-filling that room cost more than writing the line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vornikel {

class OutputBuffer {
public:
    char* data() noexcept { return data_.get(); }
    const char* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    std::string_view View() const noexcept { return {data_.get(), size_}; }
    void clear() noexcept { size_ = 0; }

    // Keeps the first `used` bytes (not more than capacity()) and makes the capacity at least
    // used + need; returns the data, which may have moved. The size is left alone.
    char* Grow(std::size_t used, std::size_t need) {
        const std::size_t want = used + need;
        if (want > capacity_) [[unlikely]]
            Reallocate(used, want);
        return data_.get();
    }
    // Sets the size after writing through data(); `n` is at most capacity().
    void SetSize(std::size_t n) noexcept { size_ = n; }

    void Append(std::string_view bytes) {
        Grow(size_, bytes.size());
        if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // Appends the first `n` of kShort bytes at `padded` with one fixed-size copy.
    static constexpr std::size_t kShort = 16;
    void AppendShort(const char* padded, std::size_t n) {
        if (capacity_ - size_ < kShort) Grow(size_, kShort);
        std::memcpy(data_.get() + size_, padded, kShort);
        size_ += n;
    }
    void Append(char c) {
        Grow(size_, 1);
        data_[size_++] = c;
    }

private:
    // Grow's allocation, kept out of the loops that ask for room: inlined with them, it crowded out of
    // the highlighter what it needs inlined.
    [[gnu::noinline]] void Reallocate(std::size_t used, std::size_t want) {
        const std::size_t capacity = std::max(want, capacity_ * 2);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (used > 0) std::memcpy(bigger.get(), data_.get(), used);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vornikel
