#pragma once
// The one way the format readers touch input bytes: every read checks that the
// field lies wholly inside the input, with comparisons that cannot overflow.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorbel {

using Bytes = std::span<const std::uint8_t>;

// a + b, or nothing when the sum does not fit in 64 bits.
constexpr std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
    if (a > UINT64_MAX - b) return std::nullopt;
    return a + b;
}

// a * b, or nothing when the product does not fit in 64 bits.
constexpr std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) return std::nullopt;
    return a * b;
}

// True when offset..offset+length lies inside bytes.
constexpr bool in_bounds(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
    return length <= bytes.size() && offset <= bytes.size() - length;
}

// The sub-range offset..offset+length, or nothing when it leaves the input.
constexpr std::optional<Bytes> slice(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
    if (!in_bounds(bytes, offset, length)) return std::nullopt;
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// The bytes from offset to the end (empty at or past the end).
constexpr Bytes tail(Bytes bytes, std::uint64_t offset) {
    if (offset >= bytes.size()) return {};
    return bytes.subspan(static_cast<std::size_t>(offset));
}

namespace detail {
template <typename T, bool BigEndian>
constexpr std::optional<T> read_int(Bytes bytes, std::uint64_t offset) {
    if (!in_bounds(bytes, offset, sizeof(T))) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t k = BigEndian ? i : sizeof(T) - 1 - i;
        value = static_cast<T>((value << 8) | T{bytes[static_cast<std::size_t>(offset) + k]});
    }
    return value;
}
}  // namespace detail

constexpr std::optional<std::uint8_t> read_u8(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint8_t, false>(b, o);
}
constexpr std::optional<std::uint16_t> read_u16le(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint16_t, false>(b, o);
}
constexpr std::optional<std::uint16_t> read_u16be(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint16_t, true>(b, o);
}
constexpr std::optional<std::uint32_t> read_u32le(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint32_t, false>(b, o);
}
constexpr std::optional<std::uint32_t> read_u32be(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint32_t, true>(b, o);
}
constexpr std::optional<std::uint64_t> read_u64le(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint64_t, false>(b, o);
}
constexpr std::optional<std::uint64_t> read_u64be(Bytes b, std::uint64_t o) {
    return detail::read_int<std::uint64_t, true>(b, o);
}

// A cursor for reading a batch of fields and checking once: the first read
// that leaves the input marks the reader failed, and every later read yields
// 0 without moving, so a record is either read whole or known to be broken.
class ByteReader {
public:
    constexpr ByteReader(Bytes bytes, std::uint64_t offset = 0, bool big_endian = false)
        : bytes_(bytes), offset_(offset), big_endian_(big_endian) {}

    constexpr std::uint8_t u8() { return take<std::uint8_t>(); }
    constexpr std::uint16_t u16() { return take<std::uint16_t>(); }
    constexpr std::uint32_t u32() { return take<std::uint32_t>(); }
    constexpr std::uint64_t u64() { return take<std::uint64_t>(); }

    // The next length bytes (empty, and the reader failed, when they leave the input).
    constexpr Bytes bytes(std::uint64_t length) {
        if (failed_ || !in_bounds(bytes_, offset_, length)) {
            failed_ = true;
            return {};
        }
        Bytes out = bytes_.subspan(static_cast<std::size_t>(offset_), static_cast<std::size_t>(length));
        offset_ += length;
        return out;
    }

    constexpr void skip(std::uint64_t length) { (void)bytes(length); }
    // Moves to offset, keeping a failure; returns the reader, so that a field
    // at a known offset reads as r.seek(at).u32().
    constexpr ByteReader& seek(std::uint64_t offset) {
        offset_ = offset;
        return *this;
    }

    constexpr bool ok() const { return !failed_; }
    constexpr std::uint64_t offset() const { return offset_; }
    constexpr Bytes input() const { return bytes_; }

private:
    template <typename T>
    constexpr T take() {
        if (failed_) return 0;
        const std::optional<T> v =
            big_endian_ ? detail::read_int<T, true>(bytes_, offset_) : detail::read_int<T, false>(bytes_, offset_);
        if (!v) {
            failed_ = true;
            return 0;
        }
        offset_ += sizeof(T);
        return *v;
    }

    Bytes bytes_;
    std::uint64_t offset_;
    bool big_endian_;
    bool failed_ = false;
};

}  // namespace quorbel
