/*
 * Turns the text of a Counter-Strike share code into its bytes and back. The text after the prefix
 * is one unsigned number in base 57, least significant digit first, and the bytes hold the same
 * number big-endian, with byte 0 a checksum of the others. decode_share_code trims the text, picks
 * the container from the prefix, collects the digits through legacy_digits or cs2_digits,
 * multiplies them into the bytes and checks the checksum. encode_share_code fills the checksum and
 * divides the number down into digits. Refusals come back as Read values with text meant for the
 * player.
 */
#include "codes/share_code.h"

#include <algorithm>

namespace trelvo::codes {

namespace {

constexpr std::string_view legacy_prefix = "CSGO", cs2_prefix = "CS";

// Only space, tab, carriage return and line feed are trimmed, so a code pasted with surrounding
// line breaks still reads.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A digit's value is its index in base57_digits, e.g. 'A' is 0 and '9' is 56; -1 marks a character
// outside the dictionary.
int digit_value(char c) {
    const std::size_t at = base57_digits.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

// Printable ASCII other than space is quoted as itself and anything else is described, so the
// message never embeds a control or non-ASCII byte.
std::string shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7f) return std::string("\"") + c + "\"";
    if (u == ' ') return "a space";
    return "a character outside plain letters and digits";
}

Read<std::string> bad_character(char c) {
    return Read<std::string>::refused(
        "The code has a character that no crosshair code uses: " + shown(c) + ".");
}

Read<std::string> wrong_length() {
    return Read<std::string>::refused(
        "The code has the wrong length: a CS:GO code is \"CSGO-\" and five groups of five "
        "characters, a CS2 code \"CS\" and 44 characters.");
}

/// The digits of a legacy code: five groups of five, each with or without a dash before it.
Read<std::string> legacy_digits(std::string_view rest) {
    std::string digits;
    for (int group = 0; group < 5; ++group) {
        // At most one dash is skipped before each group, so "CSGO-AAAAA-..." and "CSGOAAAAA..."
        // both read; a dash inside a group counts as a length error.
        if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        for (int i = 0; i < 5; ++i) {
            if (rest.empty()) return wrong_length();
            const char c = rest.front();
            if (c == '-') return wrong_length();
            if (digit_value(c) < 0) return bad_character(c);
            digits += c;
            rest.remove_prefix(1);
        }
    }
    // After 25 digits any leftover text is an error: a foreign character is named first, and
    // otherwise, for extra digits or dashes, the length is blamed.
    if (rest.empty()) return digits;
    for (char c : rest)
        if (c != '-' && digit_value(c) < 0) return bad_character(c);
    return wrong_length();
}

Read<std::string> cs2_digits(std::string_view rest) {
    // Characters are checked before the length, so a mistyped character is named even when the
    // length is also wrong.
    for (char c : rest)
        if (digit_value(c) < 0) return bad_character(c);
    if (rest.size() != cs2_chars) return wrong_length();
    return std::string(rest);
}

}  // namespace

bool looks_like_share_code(std::string_view text) {
    // Only the prefix "CS" after trimming is checked, which also covers "CSGO".
    return trimmed(text).substr(0, cs2_prefix.size()) == cs2_prefix;
}

// Byte 0 is skipped because it holds the checksum itself; e.g. bytes {0, 200, 100} sum to 300,
// giving 44.
std::uint8_t checksum(const std::vector<std::uint8_t>& bytes) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) sum += bytes[i];
    return std::uint8_t(sum % 256);
}

Read<ShareBytes> decode_share_code(std::string_view text) {
    text = trimmed(text);
    ShareBytes out;
    // This refusal stands when the text starts with neither prefix.
    Read<std::string> digits = Read<std::string>::refused(
        "This is not a crosshair code: a CS:GO or CS2 code starts with \"CS\", a Valorant code "
        "with \"0;\".");
    const bool cs2_start = text.substr(0, cs2_prefix.size()) == cs2_prefix;
    // "CS" and 44 digits is the newer container even where those digits begin with "GO".
    const bool cs2_whole = cs2_start && cs2_digits(text.substr(cs2_prefix.size())).ok();
    if (!cs2_whole && text.substr(0, legacy_prefix.size()) == legacy_prefix) {
        digits = legacy_digits(text.substr(legacy_prefix.size()));
        out.bytes.assign(legacy_bytes, 0);
    } else if (cs2_start) {
        digits = cs2_digits(text.substr(cs2_prefix.size()));
        out.container = Container::cs2;
        out.bytes.assign(cs2_bytes, 0);
    }
    if (!digits) return digits.as<ShareBytes>();
    // Least significant character first: the number is built from the last one.
    const std::string& d = digits.value();
    // Each character multiplies the whole big-endian array by 57 and adds its value, carrying from
    // the last byte toward byte 0. For digits "CB" (values 2 and 1), 'B' goes first and gives 1,
    // then 'C' gives 1 × 57 + 2 = 59 in the last byte.
    for (auto c = d.rbegin(); c != d.rend(); ++c) {
        unsigned carry = unsigned(digit_value(*c));
        for (auto b = out.bytes.rbegin(); b != out.bytes.rend(); ++b) {
            const unsigned v = unsigned(*b) * 57 + carry;
            *b = std::uint8_t(v & 0xff);
            carry = v >> 8;
        }
        // A carry left past byte 0 means the number needs more bytes than the container has.
        if (carry != 0)
            return Read<ShareBytes>::refused(
                "The code holds a larger number than a crosshair code can: a character is "
                "probably mistyped.");
    }
    // The checksum is checked only after the whole number fits, so this message means the digits
    // decoded but disagree.
    if (out.bytes[0] != checksum(out.bytes))
        return Read<ShareBytes>::refused(
            "The code's checksum is wrong: a character is probably mistyped or missing.");
    return out;
}

std::string encode_share_code(Container container, std::vector<std::uint8_t> bytes) {
    const bool legacy = container == Container::legacy;
    // The bytes are padded or cut to the container's size, so callers may pass them short; byte 0
    // is then overwritten with the checksum.
    bytes.resize(legacy ? legacy_bytes : cs2_bytes, 0);
    bytes[0] = checksum(bytes);
    std::string digits;
    const std::size_t count = legacy ? legacy_chars : cs2_chars;
    // Each pass divides the big-endian number by 57 in place, from byte 0 down, and the remainder
    // is the next digit, least significant first, as decode expects. 57^25 exceeds 2^144 and 57^44
    // exceeds 2^256, so the digit counts hold any value of 18 or 32 bytes.
    for (std::size_t n = 0; n < count; ++n) {
        unsigned rem = 0;
        for (std::uint8_t& b : bytes) {
            const unsigned v = rem * 256 + b;
            b = std::uint8_t(v / 57);
            rem = v % 57;
        }
        digits += base57_digits[rem];
    }
    // Appended piece by piece: g++ 12 at -O3 misreads prefix + digits as overlapping copies.
    std::string out(legacy ? legacy_prefix : cs2_prefix);
    // Digits go out in groups of five, with a dash before each legacy group; the 44 CS2 digits
    // make eight groups of five and a last one of four.
    for (std::size_t i = 0; i < digits.size(); i += 5) {
        if (legacy) out += '-';
        out.append(digits, i, 5);
    }
    return out;
}

}  // namespace trelvo::codes
