// The legacy-v1 side of the comparison with the csgo-sharecode package, in that package's
// field names and units:
//
//   oracle_tool decode        one code a line on stdin; one JSON object of fields a line out,
//                             or {"error": ...}
//   oracle_tool encode N SEED N crosshairs made up from SEED, each {"code": ..., "fields": ...}
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "codes/cs_crosshair.h"

namespace {

using trelvo::codes::LegacyV1;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

const char* boolean(bool v) { return v ? "true" : "false"; }

/// The fields as the package's decoder reports them: tenths and halves as numbers.
std::string fields_json(const LegacyV1& f) {
    // Fields in tenths are divided by 10 and the outline's halves by 2, so gap -22 reports as -2.2
    // and outline 2 as 1; the other fields are written as stored integers or booleans.
    return "{\"gap\":" + number(f.gap / 10.0) + ",\"outline\":" + number(f.outline / 2.0) +
           ",\"red\":" + std::to_string(f.red) + ",\"green\":" + std::to_string(f.green) +
           ",\"blue\":" + std::to_string(f.blue) + ",\"alpha\":" + std::to_string(f.alpha) +
           ",\"splitDistance\":" + std::to_string(f.split_distance) +
           ",\"followRecoil\":" + boolean(f.follow_recoil) +
           ",\"fixedCrosshairGap\":" + number(f.fixed_gap / 10.0) +
           ",\"color\":" + std::to_string(f.color) +
           ",\"outlineEnabled\":" + boolean(f.outline_enabled) +
           ",\"innerSplitAlpha\":" + number(f.inner_split_alpha / 10.0) +
           ",\"outerSplitAlpha\":" + number(f.outer_split_alpha / 10.0) +
           ",\"splitSizeRatio\":" + number(f.split_size_ratio / 10.0) +
           ",\"thickness\":" + number(f.thickness / 10.0) +
           ",\"centerDotEnabled\":" + boolean(f.center_dot) +
           ",\"deployedWeaponGapEnabled\":" + boolean(f.deployed_weapon_gap) +
           ",\"alphaEnabled\":" + boolean(f.alpha_enabled) +
           ",\"tStyleEnabled\":" + boolean(f.t_style) + ",\"style\":" + std::to_string(f.style) +
           ",\"length\":" + number(f.length / 10.0) + "}";
}

// Reads until end of input and writes exactly one line per input line, so outputs pair with inputs
// by position; returns 0 even if every line was refused.
int decode() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto read = trelvo::codes::read_cs_code(line);
        // The read is checked first, since value() is looked at only on success; a valid code of
        // another form is reported apart from one that could not be read.
        if (!read || !std::holds_alternative<LegacyV1>(read.value())) {
            std::cout << "{\"error\":\"" << (read ? "not legacy-v1" : "refused") << "\"}\n";
            continue;
        }
        std::cout << fields_json(std::get<LegacyV1>(read.value())) << "\n";
    }
    return 0;
}

// The clauses of a braced initializer run in order, so the draws happen in field order and a seed
// always gives the same list with one standard library; uniform_int_distribution's algorithm
// differs between libraries.
int encode(int count, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int i = 0; i < count; ++i) {
        // Each field is drawn over the range given here: signed bytes for gap and fixed_gap, 0–7
        // or 0–15 for the small fields, a whole byte for the rest.
        const LegacyV1 f{.gap = std::int8_t(pick(-128, 127)),
                         .outline = std::uint8_t(pick(0, 255)),
                         .red = std::uint8_t(pick(0, 255)),
                         .green = std::uint8_t(pick(0, 255)),
                         .blue = std::uint8_t(pick(0, 255)),
                         .alpha = std::uint8_t(pick(0, 255)),
                         .split_distance = std::uint8_t(pick(0, 7)),
                         .follow_recoil = pick(0, 1) == 1,
                         .fixed_gap = std::int8_t(pick(-128, 127)),
                         .color = std::uint8_t(pick(0, 7)),
                         .outline_enabled = pick(0, 1) == 1,
                         .inner_split_alpha = std::uint8_t(pick(0, 15)),
                         .outer_split_alpha = std::uint8_t(pick(0, 15)),
                         .split_size_ratio = std::uint8_t(pick(0, 15)),
                         .thickness = std::uint8_t(pick(0, 255)),
                         .style = std::uint8_t(pick(0, 7)),
                         .center_dot = pick(0, 1) == 1,
                         .deployed_weapon_gap = pick(0, 1) == 1,
                         .alpha_enabled = pick(0, 1) == 1,
                         .t_style = pick(0, 1) == 1,
                         .length = std::uint8_t(pick(0, 255))};
        // Each generated code is written next to the fields it was made from, so the other side
        // can decode the code and compare.
        std::cout << "{\"code\":\"" << trelvo::codes::cs_code(f)
                  << "\",\"fields\":" << fields_json(f) << "}\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Any argument count other than these two forms falls through to the usage message and exit
    // status 2.
    if (mode == "decode" && argc == 2) return decode();
    if (mode == "encode" && argc == 4)
        return encode(std::stoi(argv[2]), unsigned(std::stoul(argv[3])));
    std::cerr << "usage: oracle_tool decode | encode N SEED\n";
    return 2;
}
