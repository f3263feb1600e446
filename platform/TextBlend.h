#pragma once

#include "platform/TargetPixels.h"

#include <array>
#include <cstddef>
#include <cstdint>

// How the text sprites blend black coverage straight into the painted image, pixel for pixel as the
// raster engine blends glyphs. The blend has a translation unit of its own: the table it reads is
// the thread's, and kept apart the compiler holds its address in a register for the whole row
// instead of working it out afresh for every pixel.
namespace platform {

// Marks a picture's pixel as one of a glyph the engine blends with gamma correction.
constexpr std::uint32_t kGammaMark = 0x00010000u;

// What the engine's gamma-corrected blend of black makes of a channel under each coverage over an
// opaque pixel: each channel on its own, as the engine blends. Learnt from glyphs it draws over
// plain colours, so it is the engine's own arithmetic whatever its gamma.
struct GammaBlend
{
    // [coverage][channel]. Coverage 0 keeps a channel and 255 blackens it, which needs no learning
    // and lets a row be blended through the table without singling out those pixels.
    std::array<std::array<std::uint8_t, 256>, 256> value = [] {
        std::array<std::array<std::uint8_t, 256>, 256> ends{};
        for (std::size_t channel = 0; channel < 256; ++channel)
            ends[0][channel] = static_cast<std::uint8_t>(channel);
        return ends;
    }();
    std::array<bool, 256> known{};
    bool broken = false; // one coverage and channel gave two results: the blend is no such table
};

// One glyph's coverage of a pixel (s: the coverage in the alpha, kGammaMark where the engine blends
// the glyph with gamma correction), blended as the engine blends black text over the pixel d.
std::uint32_t BlendBlack(std::uint32_t d, std::uint32_t s, const GammaBlend &gamma);

// Blends n pixels of a picture (s) into the target (d), each as BlendBlack does. Where given, w
// holds the picture's pixels blended over white paper, which pixels white on the target take.
void BlendRow(std::uint32_t *d, const std::uint32_t *s, const std::uint32_t *w, int n,
              const GammaBlend &gamma);

} // namespace platform
