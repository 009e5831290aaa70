/*
 * Turns pasted crosshair codes into a Crosshair in the player's screen pixels, and a Crosshair
 * back into a CS2 code. read_crosshair_code sends Valorant-looking text to the Valorant reader and
 * all other text to the CS reader, then passes the fields to the matching crosshair_of overload.
 * Each CS form has its own converter, and the later forms share from_cs2. Both overloads end in
 * within_limits and name in left_out what the drawing cannot show, just as cs2_code_of names in
 * not_held what the code cannot carry.
 */
#include "codes/crosshair_code.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace trelvo::codes {

namespace {

// How a scaled size becomes whole pixels is ours to decide (no source gives the games' rule):
// to the nearest pixel, halves away from zero, and a thickness never below one pixel.
int pixels(double v) { return int(std::lround(v)); }
// e.g. 2.5 gives 3 and -2.5 gives -3; a thickness of 0.4 rounds to 0 and is raised to 1.
int thickness_pixels(double v) { return std::max(1, pixels(v)); }

// A game style number read as one of ours, together with whether the game spreads it and whether
// it shows shot feedback; both of these are drawn without.
struct StyleOf {
    CrosshairStyle style;
    bool dynamic;
    bool shot_feedback = false;
};

/// CS2's style numbers, as its cl_crosshairstyle help names them.
StyleOf cs2_style(int n, bool t_style) {
    // t_style turns each cross-shaped entry into the T form; circle, dot and square ignore it.
    const CrosshairStyle cross = t_style ? CrosshairStyle::t : CrosshairStyle::cross;
    switch (n) {
        case 1: return {CrosshairStyle::circle, true};   // Dynamic Circle
        case 3: return {CrosshairStyle::circle, false};  // Static Circle
        case 4: return {cross, false};                   // Static Cross
        case 5: return {cross, false, true};             // Static Cross (Shot Feedback)
        case 6: return {CrosshairStyle::dot, false};     // Dot Only
        case 8: return {CrosshairStyle::square, false};  // Static Square
        case 9: return {cross, false};                   // Static Quad: its four lines
        // Any other number, unknown ones included, is read as the dynamic cross.
        default: return {cross, true};                   // 0 and 2 Dynamic Cross, 7 Dynamic Quad
    }
}

void note_style(const StyleOf& s, std::vector<std::string>& left_out) {
    if (s.dynamic) left_out.emplace_back("the dynamic spread (drawn as the static form)");
    if (s.shot_feedback) left_out.emplace_back("the shot feedback");
}

/// The code's sizes in pixels authored at from lines, to screen_height lines; a code that gives
/// no height is taken as authored at the player's own.
double size_factor(int from, int screen_height) {
    // e.g. a code authored at 1440 lines and pasted at 1080 gives a factor of 0.75, so a length of
    // 8 becomes 6 pixels.
    return from > 0 ? double(screen_height) / from : 1.0;
}

PastedCrosshair from_legacy_v1(const LegacyV1& f, int screen_height) {
    PastedCrosshair out;
    Crosshair& c = out.crosshair;
    // The v1 fields count in tenths of a unit tied to legacy_v1_lines screen lines, so they are
    // scaled to this screen's height and divided by ten before rounding.
    const double u = double(screen_height) / legacy_v1_lines / 10.0;  // tenths of units
    c.lines.length = pixels(f.length * u);
    c.lines.thickness = thickness_pixels(f.thickness * u);
    c.lines.gap = pixels(f.gap * u);
    // CS:GO's styles 0, 2, 3 and CS2's 5 (legacy) spread; 1 and 4 are static.
    const bool dynamic = f.style != 1 && f.style != 4;
    c.style = f.t_style ? CrosshairStyle::t : CrosshairStyle::cross;
    note_style({c.style, dynamic}, out.left_out);
    // Colour numbers 0 to 4 pick a preset and ignore the RGB fields; with alpha disabled the
    // colour is opaque, whatever alpha holds.
    c.colour = f.color < 5 ? legacy_presets[f.color] : Rgba{f.red, f.green, f.blue, 255};
    c.colour.a = f.alpha_enabled ? f.alpha : 255;
    c.outline = f.outline_enabled ? Outline::full : Outline::off;
    // The outline is counted in whole screen pixels, as the game's console value reads.
    c.outline_thickness = thickness_pixels(f.outline / 2.0);
    // The outline is black and shares the crosshair's alpha, so a translucent crosshair gets a
    // matching outline.
    c.outline_colour = {0, 0, 0, c.colour.a};
    c.dot = f.center_dot;
    // The codes hold no dot size of their own, so the dot takes the line thickness; cs2_code_of
    // checks for this on the way back.
    c.dot_size = c.lines.thickness;
    if (f.follow_recoil) out.left_out.emplace_back("following the recoil");
    return out;
}

PastedCrosshair from_cs2(int screen_height, int authored_at, int style, bool t_style, Rgba colour,
                         int length, int thickness, int gap, bool dot) {
    PastedCrosshair out;
    Crosshair& c = out.crosshair;
    // Shared by the v3 and CS2 v1 forms; each caller then sets the outline mode, and CS2 v1 also
    // sets its own outline colour.
    const double s = size_factor(authored_at, screen_height);
    c.lines.length = pixels(length * s);
    c.lines.thickness = thickness_pixels(thickness * s);
    c.lines.gap = pixels(gap * s);
    const StyleOf st = cs2_style(style, t_style);
    c.style = st.style;
    note_style(st, out.left_out);
    c.colour = colour;
    c.outline_colour = {0, 0, 0, colour.a};
    c.dot = dot;
    c.dot_size = c.lines.thickness;
    return out;
}

Outline outline_mode(int mode) {
    // Any mode other than 1 or 2 reads as no outline.
    return mode == 1 ? Outline::full : mode == 2 ? Outline::half : Outline::off;
}

PastedCrosshair from_legacy_v3(const LegacyV3& f, int screen_height) {
    PastedCrosshair out =
        from_cs2(screen_height, f.screen_height, f.style, f.t_style,
                 {f.red, f.green, f.blue, f.alpha}, f.length, f.thickness, f.gap, f.center_dot);
    // Version 3 codes hold only an on/off outline; later versions hold the mode number.
    out.crosshair.outline = f.version == 3 ? (f.outline_enabled ? Outline::full : Outline::off)
                                           : outline_mode(f.outline_mode);
    if (f.follow_recoil) out.left_out.emplace_back("following the recoil");
    return out;
}

PastedCrosshair from_cs2_v1(const Cs2V1& f, int screen_height) {
    PastedCrosshair out =
        from_cs2(screen_height, f.screen_height, f.style, f.t_style,
                 {f.red, f.green, f.blue, f.alpha}, f.length, f.thickness, f.gap, f.center_dot);
    out.crosshair.outline = outline_mode(f.outline_mode);
    // Replaces the black outline that from_cs2 set with the code's own colour.
    out.crosshair.outline_colour = {f.outline_red, f.outline_green, f.outline_blue,
                                    f.outline_alpha};
    if (f.follow_recoil) out.left_out.emplace_back("following the recoil");
    return out;
}

std::optional<CrosshairLines> lines_of(const ValorantLines& l, double s) {
    // A hidden set, or one with no length or thickness, is dropped rather than drawn as nothing.
    if (!l.show || l.length <= 0 || l.thickness <= 0) return std::nullopt;
    return CrosshairLines{
        .length = pixels(l.length * s),
        .thickness = thickness_pixels(l.thickness * s),
        .gap = pixels(l.offset * s),
        .vertical_length = l.separate_vertical ? pixels(l.vertical_length * s) : -1,
        .opacity = l.opacity};
}

bool movement_or_firing_key(const std::string& key) {
    // True for two-character keys that start with 0 or 1 and end with one of m, f, s or e.
    return key.size() == 2 && (key[0] == '0' || key[0] == '1') &&
           std::string_view("mfse").find(key[1]) != std::string_view::npos;
}

}  // namespace

PastedCrosshair crosshair_of(const CsCrosshair& fields, int screen_height) {
    PastedCrosshair out;
    // Each CS form goes to its own converter; any form other than v1 or v3 is read as CS2 v1.
    if (const auto* v1 = std::get_if<LegacyV1>(&fields))
        out = from_legacy_v1(*v1, screen_height);
    else if (const auto* v3 = std::get_if<LegacyV3>(&fields))
        out = from_legacy_v3(*v3, screen_height);
    else
        out = from_cs2_v1(std::get<Cs2V1>(fields), screen_height);
    out.crosshair = within_limits(out.crosshair);
    return out;
}

PastedCrosshair crosshair_of(const ValorantProfile& profile, int screen_height) {
    PastedCrosshair out;
    Crosshair& c = out.crosshair;
    const ValorantCrosshair& v = profile.primary;
    const double s = double(screen_height) / valorant_lines;
    const std::uint32_t rgb =
        v.use_custom || v.color == 8 ? v.custom >> 8 : valorant_colours[v.color];
    c.colour = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb),
                std::uint8_t(v.use_custom || v.color == 8 ? v.custom & 0xff : 255)};
    std::optional<CrosshairLines> inner = lines_of(v.inner, s);
    std::optional<CrosshairLines> outer = lines_of(v.outer, s);
    // With the inner lines hidden, the outer set takes their place as the main lines and no outer
    // set remains; with both hidden, the main lines have length 0.
    if (!inner) std::swap(inner, outer);
    c.lines = inner.value_or(CrosshairLines{.length = 0});
    c.outer = outer;
    c.outline = v.outline ? Outline::full : Outline::off;
    c.outline_thickness = thickness_pixels(v.outline_thickness * s);
    // e.g. an opacity of 0.5 gives lround(127.5), which is 128.
    c.outline_colour = {0, 0, 0, std::uint8_t(std::lround(v.outline_opacity * 255))};
    c.dot = v.dot;
    c.dot_size = thickness_pixels(v.dot_thickness * s);
    c.dot_opacity = v.dot_opacity;
    if (std::any_of(profile.skipped_keys.begin(), profile.skipped_keys.end(),
                    movement_or_firing_key))
        out.left_out.emplace_back("the movement and firing error");
    if (!profile.aim_uses_primary) out.left_out.emplace_back("the aim-down-sights crosshair");
    c = within_limits(c);
    return out;
}

Read<PastedCrosshair> read_crosshair_code(std::string_view text, int screen_height) {
    // The Valorant form is tried first; any other text goes to the CS reader. A reading failure
    // from either is passed on with no crosshair.
    if (looks_like_valorant_code(text)) {
        const Read<ValorantProfile> profile = read_valorant_code(text);
        if (!profile) return profile.as<PastedCrosshair>();
        return crosshair_of(profile.value(), screen_height);
    }
    const Read<CsCrosshair> fields = read_cs_code(text);
    if (!fields) return fields.as<PastedCrosshair>();
    return crosshair_of(fields.value(), screen_height);
}

CopiedCode cs2_code_of(const Crosshair& c, int screen_height) {
    CopiedCode out;
    Cs2V1& f = out.fields;
    std::vector<std::string>& not_held = out.not_held;
    // Clamps v to the range the field holds and names what did not fit; e.g. a gap of -150 becomes
    // -128 and is listed.
    const auto held = [&not_held](int v, int lo, int hi, const char* what) {
        if (v < lo || v > hi) not_held.emplace_back(what);
        return std::clamp(v, lo, hi);
    };
    // Kept within the 16-bit field, with at least 1 line.
    f.screen_height = std::uint16_t(std::clamp(screen_height, 1, 65535));
    switch (c.style) {
        // Every style is written as a static one; cross and T share style 4 and differ only in
        // t_style.
        case CrosshairStyle::cross: f.style = 4; break;
        case CrosshairStyle::t: f.style = 4, f.t_style = true; break;
        case CrosshairStyle::dot: f.style = 6; break;
        case CrosshairStyle::circle: f.style = 3; break;
        case CrosshairStyle::square: f.style = 8; break;
    }
    f.red = c.colour.r, f.green = c.colour.g, f.blue = c.colour.b, f.alpha = c.colour.a;
    f.outline_mode = std::uint8_t(c.outline == Outline::full   ? 1
                                  : c.outline == Outline::half ? 2
                                                               : 0);
    f.outline_red = c.outline_colour.r, f.outline_green = c.outline_colour.g;
    f.outline_blue = c.outline_colour.b, f.outline_alpha = c.outline_colour.a;
    f.thickness = std::uint8_t(held(c.lines.thickness, 0, 255, "a thickness above 255 pixels"));
    f.gap = std::int8_t(held(c.lines.gap, -128, 127, "a gap beyond -128 to 127 pixels"));
    f.length = std::uint8_t(held(c.lines.length, 0, 255, "a length above 255 pixels"));
    f.center_dot = c.dot;
    // Only the game's dynamic styles use these; the values are its defaults (split distance 7,
    // inner alpha 1, outer alpha 0.5, ratio 0.35) and a scope dot of scale 1.
    f.split_distance = 7, f.inner_split_alpha = 100, f.outer_split_alpha = 20;
    f.split_size_ratio = 35, f.scope_dot_scale = 90;
    // Each remaining note names a setting that these fields cannot express, so the copied code
    // draws differently from the crosshair.
    if (c.outer) not_held.emplace_back("the outer lines");
    if (c.lines.vertical_length >= 0 && c.lines.vertical_length != c.lines.length)
        not_held.emplace_back("a separate vertical length");
    if (c.lines.opacity != 1.0) not_held.emplace_back("the lines' own opacity");
    if (c.dot && c.dot_size != c.lines.thickness)
        not_held.emplace_back("a dot size other than the thickness");
    if (c.dot && c.dot_opacity != 1.0) not_held.emplace_back("the dot's own opacity");
    // Only a 1-pixel outline counts as held; any other thickness is listed.
    if (c.outline != Outline::off && c.outline_thickness != 1)
        not_held.emplace_back("an outline thicker than 1 pixel");
    out.code = cs_code(CsCrosshair(f));
    return out;
}

}  // namespace trelvo::codes
