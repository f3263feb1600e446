#include "platform/TextBlend.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// BlendBlack of gamma-corrected ink over an opaque pixel, or of a blank one over any pixel, written
// into the pixel channel by channel: its alpha, opaque or kept, needs no write. The table gives every
// channel the same blend, so the order of the channels in memory does not matter.
inline void GammaInPlace(std::uint32_t &d, std::uint32_t s, const GammaBlend &gamma)
{
    const std::array<std::uint8_t, 256> &v = gamma.value[s >> 24];
    // The three colour bytes of the word, wherever its alpha lies.
    auto *const channel =
        reinterpret_cast<std::uint8_t *>(&d) + (std::endian::native == std::endian::little ? 0 : 1);
    const std::uint8_t first = v[channel[0]];
    const std::uint8_t second = v[channel[1]];
    const std::uint8_t third = v[channel[2]];
    channel[0] = first;
    channel[1] = second;
    channel[2] = third;
}

// One pixel of BlendRow, the common case first.
inline void BlendPixel(std::uint32_t &d, std::uint32_t s, const GammaBlend &gamma)
{
    if (s == 0)
        return;
    if ((s & kGammaMark) != 0 && d >= 0xff000000u)
        GammaInPlace(d, s, gamma);
    else
        d = BlendBlack(d, s, gamma);
}

} // namespace

std::uint32_t BlendBlack(std::uint32_t d, std::uint32_t s, const GammaBlend &gamma)
{
    const std::uint32_t c = s >> 24;
    if (c == 0)
        return d;
    if (c == 255)
        return 0xff000000u;
    // Most text lies on white paper: one value for all three channels.
    if (d == 0xffffffffu) {
        const std::uint32_t v = (s & kGammaMark) != 0 ? std::uint32_t{gamma.value[c][255]} : 255 - c;
        return 0xff000000u | v * 0x010101u;
    }
    // Plain glyphs, and gamma-corrected ones over translucent pixels, blend as premultiplied
    // black of alpha c.
    if ((s & kGammaMark) == 0 || d < 0xff000000u)
        return (c << 24) + ByteMul(d, 255 - c);
    const std::array<std::uint8_t, 256> &v = gamma.value[c];
    return 0xff000000u | std::uint32_t{v[(d >> 16) & 0xff]} << 16 | std::uint32_t{v[(d >> 8) & 0xff]} << 8 |
           v[d & 0xff];
}

// Four pixels at a time that are blank in the picture or white on the target take the picture over
// white paper. Overlapping lines put most of the others under gamma-corrected ink over opaque
// pixels, which four at a time take from the table in place; only the rest are blended one by one.
void BlendRow(std::uint32_t *d, const std::uint32_t *s, const std::uint32_t *w, int n,
              const GammaBlend &gamma)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi32(-1);
    const __m128i mark = _mm_set1_epi32(static_cast<int>(kGammaMark));
    for (; i + 4 <= n; i += 4) {
        const __m128i ink = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i blank = _mm_cmpeq_epi32(ink, none);
        if (_mm_movemask_epi8(blank) == 0xffff)
            continue;
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        if (w && _mm_movemask_epi8(_mm_or_si128(blank, _mm_cmpeq_epi32(under, white))) == 0xffff) {
            const __m128i paper = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                             _mm_or_si128(_mm_and_si128(blank, under), _mm_andnot_si128(blank, paper)));
            continue;
        }
        const __m128i opaque = _mm_cmpeq_epi32(_mm_srai_epi32(under, 24), white);
        const __m128i marked = _mm_cmpeq_epi32(_mm_and_si128(ink, mark), mark);
        if (_mm_movemask_epi8(_mm_or_si128(blank, _mm_and_si128(marked, opaque))) == 0xffff) {
            GammaInPlace(d[i], s[i], gamma);
            GammaInPlace(d[i + 1], s[i + 1], gamma);
            GammaInPlace(d[i + 2], s[i + 2], gamma);
            GammaInPlace(d[i + 3], s[i + 3], gamma);
            continue;
        }
        for (int k = i; k < i + 4; ++k)
            BlendPixel(d[k], s[k], gamma);
    }
#endif
    for (; i < n; ++i)
        BlendPixel(d[i], s[i], gamma);
}

} // namespace platform
