// Where the overlay goes: screen-centred at start, centre kept when its side changes.
#pragma once

namespace trelvo {

struct Origin {
    int x = 0;
    int y = 0;
    friend bool operator==(const Origin&, const Origin&) = default;
};

/// Halves round towards minus infinity, so that odd sides and negative places agree.
constexpr int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

/// Top-left corner of a square of side size centred on a screen of screen_w × screen_h.
constexpr Origin centred_origin(int screen_w, int screen_h, int size) {
    return {floor_half(screen_w) - floor_half(size), floor_half(screen_h) - floor_half(size)};
}

/// Top-left corner of a square of side new_size with the centre of the old square.
constexpr Origin resized_keeping_centre(Origin origin, int old_size, int new_size) {
    const int cx = origin.x + floor_half(old_size);
    const int cy = origin.y + floor_half(old_size);
    return {cx - floor_half(new_size), cy - floor_half(new_size)};
}

}  // namespace trelvo
