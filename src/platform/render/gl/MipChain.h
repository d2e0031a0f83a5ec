#pragma once

// Texture mip levels made on the CPU. A software GL (Mesa's llvmpipe) builds mipmaps by
// compiling and running a blit shader the first time, which costs a tenth of a second at
// start-up; a 2 x 2 box filter in plain code makes the same levels in a few milliseconds.
#include <cstdint>
#include <vector>

namespace cw::gl {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * channels bytes, rows packed
};

// Every level below the base one, halving each side (rounding down, at least 1) until
// 1 x 1. An odd side's last row or column is averaged into the last pixel of the next
// level, so no texel is dropped. channels is 1 to 4, 8 bits each.
std::vector<MipLevel> BuildMipChain(const std::uint8_t* base, int width, int height, int channels);

// Uploads base and the chain made from it by BuildMipChain to the bound GL_TEXTURE_2D
// (internalFormat e.g. GL_R8 or GL_RGBA8, format GL_RED or GL_RGBA) and sets trilinear
// minification.
void UploadMipmapped(unsigned internalFormat, unsigned format, const std::uint8_t* base, int width,
                     int height, const std::vector<MipLevel>& chain);

} // namespace cw::gl
