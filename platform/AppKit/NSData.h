// Foundation's immutable byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Both filled forms own their storage: the pointer form copies length bytes, the vector form takes
// over its argument, and bytes() points into that storage, so it must not outlive the object.
class NSData {
public:
    NSData() = default;
    NSData(const void* bytes, std::size_t length)
        : mBytes(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + length)
    {
    }
    explicit NSData(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}

    const std::uint8_t* bytes() const { return mBytes.data(); }
    std::size_t length() const { return mBytes.size(); }

private:
    std::vector<std::uint8_t> mBytes;
};
