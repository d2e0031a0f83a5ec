/*
 * Shrinks an image on the CPU level by level and hands the result to GL. BuildMipChain averages
 * each level from the one before it, not from the base, and needs no GL; UploadMipmapped then
 * sends the base as level 0 and chain[i] as level i + 1, so the chain must come from the same
 * base, size and channel count.
 */
#include "platform/render/gl/MipChain.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace cw::gl {

// base must hold width * height * channels bytes without row padding. A 5 x 3 base gives 2 x 1 and
// then 1 x 1; a 1 x 1 base gives an empty chain.
std::vector<MipLevel> BuildMipChain(const std::uint8_t* base, int width, int height, int channels) {
    std::vector<MipLevel> chain;
    const std::uint8_t* source = base;
    int sw = width;
    int sh = height;
    while (sw > 1 || sh > 1) {
        MipLevel level;
        level.width = std::max(1, sw / 2);
        level.height = std::max(1, sh / 2);
        level.pixels.resize(static_cast<std::size_t>(level.width) *
                            static_cast<std::size_t>(level.height) *
                            static_cast<std::size_t>(channels));
        for (int y = 0; y < level.height; ++y) {
            // The source rows this texel covers: two, or three at an odd side's end.
            const int y0 = std::min(2 * y, sh - 1);
            // With sh = 5 the level has 2 rows: y = 0 covers rows 0 to 1 and y = 1 covers rows 2
            // to 4. With sh = 1 both ends are row 0.
            const int y1 = (y == level.height - 1) ? sh - 1 : std::min(2 * y + 1, sh - 1);
            for (int x = 0; x < level.width; ++x) {
                const int x0 = std::min(2 * x, sw - 1);
                const int x1 = (x == level.width - 1) ? sw - 1 : std::min(2 * x + 1, sw - 1);
                for (int c = 0; c < channels; ++c) {
                    unsigned sum = 0;
                    unsigned count = 0;
                    for (int yy = y0; yy <= y1; ++yy) {
                        for (int xx = x0; xx <= x1; ++xx) {
                            sum += source[(static_cast<std::size_t>(yy) *
                                               static_cast<std::size_t>(sw) +
                                           static_cast<std::size_t>(xx)) *
                                              static_cast<std::size_t>(channels) +
                                          static_cast<std::size_t>(c)];
                            ++count;
                        }
                    }
                    // Adding half the count rounds to nearest instead of down: a sum of 11 over 4
                    // texels gives 13 / 4 = 3, where plain division gives 2.
                    level.pixels[(static_cast<std::size_t>(y) *
                                      static_cast<std::size_t>(level.width) +
                                  static_cast<std::size_t>(x)) *
                                     static_cast<std::size_t>(channels) +
                                 static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>((sum + count / 2) / count);
                }
            }
        }
        chain.push_back(std::move(level));
        // The next level reads from the stored one; the chain does not grow again until that
        // reading is done, so the pointer holds.
        source = chain.back().pixels.data();
        sw = chain.back().width;
        sh = chain.back().height;
    }
    return chain;
}

void UploadMipmapped(unsigned internalFormat, unsigned format, const std::uint8_t* base, int width,
                     int height, const std::vector<MipLevel>& chain) {
    const auto internal = static_cast<GLint>(internalFormat);
    // Rows are packed, while GL by default expects each to start on a multiple of 4 bytes: a
    // one-channel row 5 wide would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, base);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), internal, chain[i].width,
                     chain[i].height, 0, format, GL_UNSIGNED_BYTE, chain[i].pixels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Sampling stops at the last level uploaded: an 8 x 8 base has three levels below it, so the
    // highest is 3.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

} // namespace cw::gl
