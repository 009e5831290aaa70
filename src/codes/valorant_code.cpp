/*
 * Parses Valorant's profile code text into a ValorantProfile, refusing malformed or out-of-range
 * values. read_valorant_code trims the text, splits it at every ";", requires "0" first and walks
 * the tokens in order: "P", "A" and "S" switch section, and anything else is a key followed by its
 * value. General keys go to store_general, and primary and aim keys go to store, which handles the
 * custom colour or matches the key against number_keys's table of ranges and destinations. Keys
 * neither one knows are recorded in skipped_keys. Values start from the struct defaults, and a
 * repeated key overwrites the earlier one.
 */
#include "codes/valorant_code.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace trelvo::codes {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits at every ";", keeping empty tokens between adjacent separators so that read_valorant_code
// can refuse them; the result always has at least one token. E.g. "0;P;c;1;" gives "0", "P", "c",
// "1", with its trailing empty token dropped.
std::vector<std::string_view> tokens_of(std::string_view text) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(';');
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    // A code copied with a ";" at its end.
    if (out.size() > 1 && out.back().empty()) out.pop_back();
    return out;
}

// The whole token must parse: from_chars takes no leading spaces or '+', and trailing text fails
// through ptr. Infinities and NaN, which from_chars accepts as "inf" or "nan", are rejected by
// isfinite.
std::optional<double> number(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Exactly eight hex digits, RRGGBBAA, with no "0x" prefix, e.g. "FF0000FF".
std::optional<std::uint32_t> hex_colour(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + 8, v, 16);
    if (ec != std::errc() || ptr != text.data() + 8) return std::nullopt;
    return v;
}

/// A numeric key: where it is stored, its range, and whether it is a whole number.
struct NumberKey {
    std::string_view key;
    double lo, hi;
    bool whole;
    // Exactly one of the three destinations is set for each key; store writes flags as value != 0
    // and truncates ints from a value already checked to be whole.
    double* to_double = nullptr;
    bool* to_flag = nullptr;
    int* to_int = nullptr;
};

// Built afresh on each call with pointers into c, so the table must not outlive c. Eight
// crosshair-wide keys come first, then seven for the inner lines with prefix 0 and the same seven
// for the outer lines with prefix 1.
std::vector<NumberKey> number_keys(ValorantCrosshair& c) {
    std::vector<NumberKey> keys = {
        {"c", 0, 8, true, nullptr, nullptr, &c.color}, {"b", 0, 1, true, nullptr, &c.use_custom},
        {"h", 0, 1, true, nullptr, &c.outline},        {"t", 1, 6, false, &c.outline_thickness},
        {"o", 0, 1, false, &c.outline_opacity},        {"d", 0, 1, true, nullptr, &c.dot},
        {"z", 1, 6, false, &c.dot_thickness},          {"a", 0, 1, false, &c.dot_opacity},
    };
    for (int prefix = 0; prefix < 2; ++prefix) {
        ValorantLines& l = prefix == 0 ? c.inner : c.outer;
        // Row 0 names the inner lines' keys and row 1 the outer lines', column by column in the
        // order of the push_backs below.
        static constexpr std::string_view names[2][7] = {
            {"0b", "0t", "0l", "0v", "0g", "0o", "0a"}, {"1b", "1t", "1l", "1v", "1g", "1o", "1a"}};
        const auto* n = names[prefix];
        keys.push_back({n[0], 0, 1, true, nullptr, &l.show});
        keys.push_back({n[1], 0, 10, false, &l.thickness});
        keys.push_back({n[2], 0, 20, false, &l.length});
        keys.push_back({n[3], 0, 20, false, &l.vertical_length});
        keys.push_back({n[4], 0, 1, true, nullptr, &l.separate_vertical});
        keys.push_back({n[5], 0, 40, false, &l.offset});
        keys.push_back({n[6], 0, 1, false, &l.opacity});
    }
    return keys;
}

using Refusal = std::optional<std::string>;

// known tells the caller whether key was recognised, so an unknown key is skipped rather than
// refused. "u" is handled apart because its value is hexadecimal, not a decimal number.
Refusal store(ValorantCrosshair& c, std::string_view key, std::string_view value, bool& known) {
    known = true;
    if (key == "u") {
        const std::optional<std::uint32_t> colour = hex_colour(value);
        if (!colour)
            return "its custom color \"" + std::string(value) + "\" is not eight hex digits";
        c.custom = *colour;
        return std::nullopt;
    }
    for (const NumberKey& k : number_keys(c)) {
        if (k.key != key) continue;
        const std::optional<double> v = number(value);
        if (!v) return "the value of \"" + std::string(key) + "\" is not a number";
        // E.g. "0t" with "2.5" passes (range 0 to 10, fractions allowed), while "c" with "8.5"
        // fails because a colour index must be whole.
        if (*v < k.lo || *v > k.hi || (k.whole && *v != std::floor(*v)))
            return "the value of \"" + std::string(key) + "\" is outside what the game allows";
        if (k.to_double) *k.to_double = *v;
        if (k.to_flag) *k.to_flag = *v != 0;
        if (k.to_int) *k.to_int = int(*v);
        return std::nullopt;
    }
    known = false;
    return std::nullopt;
}

Refusal store_general(ValorantProfile& p, std::string_view key, std::string_view value,
                      bool& known) {
    // The three general keys take only the literal text "0" or "1", so "1.0", which store accepts
    // for its flags, is refused here.
    bool* flag = key == "p"   ? &p.aim_uses_primary
                 : key == "c" ? &p.override_all_primaries
                 : key == "s" ? &p.advanced_options
                              : nullptr;
    known = flag != nullptr;
    if (!flag) return std::nullopt;
    if (value != "0" && value != "1")
        return "the value of \"" + std::string(key) + "\" is neither 0 nor 1";
    *flag = value == "1";
    return std::nullopt;
}

Read<ValorantProfile> junk(const std::string& why) {
    return Read<ValorantProfile>::refused("This Valorant code cannot be read: " + why + ".");
}

}  // namespace

bool looks_like_valorant_code(std::string_view text) {
    text = trimmed(text);
    return text == "0" || text.substr(0, 2) == "0;";
}

Read<ValorantProfile> read_valorant_code(std::string_view text) {
    const std::vector<std::string_view> tokens = tokens_of(trimmed(text));
    // tokens is never empty, so front is always valid; empty text gives one empty token and is
    // refused.
    if (tokens.front() != "0") return junk("it does not start with \"0;\"");
    ValorantProfile p;
    enum class Section { general, primary, aim, sniper } section = Section::general;
    // i advances by one over a section marker and by two over a key and its value, so it always
    // rests on a key.
    for (std::size_t i = 1; i < tokens.size();) {
        const std::string_view key = tokens[i];
        // A marker is recognised only where a key is expected; keys before the first marker belong
        // to the general section.
        if (key == "P" || key == "A" || key == "S") {
            section = key == "P" ? Section::primary : key == "A" ? Section::aim : Section::sniper;
            ++i;
            continue;
        }
        if (key.empty()) return junk("it has an empty key");
        if (i + 1 >= tokens.size())
            return junk("the key \"" + std::string(key) + "\" has no value");
        const std::string_view value = tokens[i + 1];
        i += 2;
        bool known = false;
        Refusal refused;
        switch (section) {
            case Section::general: refused = store_general(p, key, value, known); break;
            case Section::primary: refused = store(p.primary, key, value, known); break;
            case Section::aim: refused = store(p.aim, key, value, known); break;
            // The sniper's scope dot has no place on an overlay.
            case Section::sniper: known = true; break;
        }
        // The first refusal ends the read; no partial profile is returned.
        if (refused) return junk(*refused);
        if (!known) p.skipped_keys.emplace_back(key);
    }
    return p;
}

}  // namespace trelvo::codes
