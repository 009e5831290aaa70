// Separable Lanczos3 resampling of RGBA pictures on premultiplied alpha.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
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

/// What lanczos3_resample makes of a picture.
struct Resample {
    QSize size;  // of the whole resized picture
    QRect part;  // the part of it that is made, clipped to it; all of it when empty
    /// Format_RGBA8888 (straight alpha) or Format_RGBA8888_Premultiplied.
    QImage::Format format = QImage::Format_RGBA8888;
    /// Asked now and then from the threads doing the work: once it answers true, the work
    /// stops and the result is null.
    std::function<bool()> stop;
};

/// image resized as how says. A source in Format_RGBA8888_Premultiplied is read as it is; any
/// other is taken as straight RGBA and its colours weighted by alpha, so that transparent pixels
/// lend no colour to an edge. A part costs only what its pixels need, and is pixel for pixel
/// that part of the whole. A large resize shares its rows between two threads; the result is
/// the same.
QImage lanczos3_resample(const QImage& image, const Resample& how);

/// image resized to width × height (aspect ratio not kept), as Format_RGBA8888 with straight
/// alpha. An image of the requested size comes back unchanged.
QImage lanczos3_resize(const QImage& image, int width, int height);

}  // namespace trelvo
