// PNG files written byte by byte, for tests that need a header the encoders would not write: a
// picture that declares a size far beyond what it holds.
#pragma once

#include <cstdint>
#include <string>

namespace TessamoTest {

inline std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string BigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// One chunk: its length, type, body and checksum.
inline std::string PngChunk(const std::string& type, const std::string& body)
{
    return BigEndian(std::uint32_t(body.size())) + type + body + BigEndian(Crc32(type + body));
}

// The header of an RGB PNG of the given size and an empty deflate stream for its pixels.
inline std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR",
                    BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
           PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           PngChunk("IEND", "");
}

} // namespace TessamoTest
