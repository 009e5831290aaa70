// Separable Lanczos3 resampling of RGBA pictures on premultiplied alpha.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace trelvo {

/// The Lanczos kernel with a = 3: sinc(x) · sinc(x / 3) inside |x| < 3, else 0.
double lanczos3(double x);

/// The normalised weights of one axis, in fixed point with weight_bits fractional bits. Output
/// pixel i takes the source pixels first[i] .. first[i] + count[i] - 1 with the weights
/// weights[i * max_taps + k]; its centre lies at (i + 0.5) · in / out in source pixels, and the
/// kernel is widened by in / out when reducing.
struct AxisWeights {
    /// Sixteen-bit weights let a vector instruction weigh two pixels at once; 14 bits keep
    /// the error of a sum below a hundredth of a step for the widest kernels used here.
    static constexpr int weight_bits = 14;
    int max_taps = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int16_t> weights;
};
AxisWeights lanczos3_weights(int in_size, int out_size);

/// image resized to width × height (aspect ratio not kept), as Format_RGBA8888 with straight
/// alpha. Colours are weighted by their alpha, so transparent pixels lend no colour to an edge.
/// An image of the requested size comes back unchanged.
QImage lanczos3_resize(const QImage& image, int width, int height);

/// A picture to be resized many times. A picture of more pixels than 800 × 800 also keeps
/// reduced copies, each resized once from the picture itself, from which reductions to much
/// smaller sizes start: every
/// result comes from the picture directly or through exactly one such copy, never from an
/// earlier result.
class ResizeSource {
public:
    /// Reduced copies are kept at most this many pixels wide and high, where the picture is
    /// larger; a result then starts from the smallest copy with at least twice its size.
    static constexpr int level_sides[] = {800, 400, 200, 100};

    explicit ResizeSource(const QImage& picture);

    const QImage& picture() const { return picture_; }
    QImage resized(int width, int height) const;

private:
    struct Level {
        int width = 0, height = 0;
        std::vector<std::uint8_t> premultiplied;  // width × height × 4
    };
    QImage picture_;
    std::vector<Level> levels_;  // largest first
};

}  // namespace trelvo
