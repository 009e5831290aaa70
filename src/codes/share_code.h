// The text form of Counter-Strike's share codes: one big integer in base 57, as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trelvo::codes {

/// What a code reader gives back: the value, or why the code cannot be read, in the player's
/// words.
template <class T>
class Read {
public:
    Read(T value) : v_(std::move(value)) {}
    static Read refused(std::string why) { return Read(Why{std::move(why)}); }
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const std::string& error() const { return std::get<1>(v_).text; }
    /// The same refusal for another kind of value.
    template <class U>
    Read<U> as() const {
        return Read<U>::refused(error());
    }

private:
    struct Why {
        std::string text;
    };
    explicit Read(Why why) : v_(std::move(why)) {}
    std::variant<T, Why> v_;
};

/// The dictionary, in the order of the digits' values. Five look-alikes are missing: I, g, l,
/// 0 and 1.
inline constexpr std::string_view base57_digits =
    "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefhijkmnopqrstuvwxyz23456789";

/// "CSGO-xxxxx-xxxxx-xxxxx-xxxxx-xxxxx", 18 bytes; or "CS" and 44 characters, 32 bytes.
enum class Container { legacy, cs2 };

inline constexpr std::size_t legacy_bytes = 18, legacy_chars = 25;
inline constexpr std::size_t cs2_bytes = 32, cs2_chars = 44;

struct ShareBytes {
    Container container = Container::legacy;
    /// Big-endian: byte 0 (the checksum) is the most significant.
    std::vector<std::uint8_t> bytes;
};

/// Whether text looks like a Counter-Strike code at all (so that another reader may try it).
bool looks_like_share_code(std::string_view text);

/// The bytes of a code, its checksum checked. Refused: a character outside the dictionary,
/// a length of neither container, a number too large for its bytes, a wrong checksum.
Read<ShareBytes> decode_share_code(std::string_view text);

/// The code of bytes, with the checksum (byte 0) computed here: "CSGO-" and five dashed groups
/// for 18 bytes, "CS" and 44 characters for 32.
std::string encode_share_code(Container container, std::vector<std::uint8_t> bytes);

/// sum(bytes[1..]) % 256.
std::uint8_t checksum(const std::vector<std::uint8_t>& bytes);

}  // namespace trelvo::codes
