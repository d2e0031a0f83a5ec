#pragma once

// The glyphs of the game's two font faces (DejaVu Sans regular and bold) rendered once by
// SDL_ttf into one GL texture, and the layout of strings with them: measuring and
// appending one textured quad per glyph. The UI drawer and the 3D text labels both draw
// text from this atlas.
//
// Glyphs are rasterised at kRasterSize points, which gives a line height of 112 pixels:
// the largest UI text (about 110 canvas units) is then never magnified at the 1080 x 1920
// reference size, and smaller text is minified through trilinear mipmaps, which keeps
// edges smooth without the extra shader work of a distance field. Each glyph keeps
// kPadding empty pixels around its ink so that mip levels and the blurred text shadow do
// not pick up a neighbour.
//
// The texture has one channel (coverage) and is read as premultiplied white
// (r = g = b = a = coverage), so text is drawn exactly like a premultiplied sprite. It
// also holds a solid white block (WhiteUv) so flat rectangles share the text's texture.
#include "platform/render/gl/MipChain.h"
#include "platform/runtime/Math.h"
#include "platform/ui/TextFit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {

// Where a line sits horizontally relative to the anchor point: its left edge, its centre
// or its right edge.
enum class TextAlign { Left, Center, Right };

// Where the text block sits vertically relative to the anchor point.
enum class TextVertical {
    // The anchor is on the first line's baseline.
    Baseline,
    // The anchor is at the centre of the block of line boxes (ascent to descent).
    Middle,
    // The anchor is halfway up the capitals (digits and capitals look centred).
    CapMiddle,
};

// One corner of a glyph quad: position in the caller's units (y up) and the atlas texture
// coordinate (v = 0 is the atlas's first row).
struct GlyphVertex {
    Vec2 position;
    Vec2 uv;
};

// How a string is laid out: the height of one line in the caller's units, placement and face.
struct TextLayout {
    float lineHeight = 1.0f;
    TextAlign align = TextAlign::Center;
    TextVertical vertical = TextVertical::Middle;
    bool bold = false;
};

class GlyphAtlas {
public:
    // Point size the glyphs are rendered at.
    static constexpr int kRasterSize = 96;
    // Empty pixels around each glyph's ink in the atlas (also the margin of each quad).
    static constexpr int kPadding = 8;
    // Width of the atlas texture in pixels (the height follows from the glyphs).
    static constexpr int kAtlasWidth = 2048;
    // The two faces, from Debian's fonts-dejavu-core.
    static constexpr const char* kRegularFontPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFontPath =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    // Deletes the texture (the GL context that uploaded it must still be current).
    ~GlyphAtlas();

    // Renders the glyph set of both faces into the atlas image and its mip levels; needs
    // no GL context (so it may run on a worker thread). An
    // error text (naming the font file) when a face cannot be read.
    std::optional<std::string> Load(const std::string& regularPath = kRegularFontPath,
                                    const std::string& boldPath = kBoldFontPath);
    // Uploads the loaded image as a mipmapped texture (GL context current) and frees it.
    std::optional<std::string> Upload();
    // Load with the default faces, then Upload.
    std::optional<std::string> Initialize();

    // The GL texture name (0 before Upload).
    unsigned int Texture() const { return texture_; }
    // Size of the atlas image in pixels.
    int Width() const { return kAtlasWidth; }
    int Height() const { return height_; }
    // The coverage image, row 0 at the top (empty after Upload).
    const std::vector<std::uint8_t>& Image() const { return image_; }
    // A texture coordinate in the middle of a solid white block.
    Vec2 WhiteUv() const;

    // True when the face has a glyph for the code point (others draw as a fallback).
    bool HasGlyph(char32_t codePoint, bool bold) const;
    // The width and height of the laid-out string's block (widest line, line count times
    // the line height), in the layout's units.
    Vec2 Measure(std::string_view utf8, const TextLayout& layout) const;
    // Measure as a best-fit measuring function (the atlas must outlive it).
    MeasureText Measurer() const;
    // Width of the widest line of a string drawn at a line height.
    float MeasureWidth(std::string_view utf8, float lineHeight, bool bold = false) const;
    // Appends two counter-clockwise triangles (six vertices) per glyph with ink, placed at
    // the anchor by the layout; "\n" starts a new line below. Returns the glyphs appended.
    std::size_t AppendText(std::vector<GlyphVertex>& out, std::string_view utf8, Vec2 anchor,
                           const TextLayout& layout) const;

    // Height of a capital letter as a fraction of the line height (labels sized by their
    // capitals convert with it).
    float CapHeightRatio(bool bold = false) const;
    // The margin each glyph quad has beyond its ink, as a fraction of the line height.
    float PaddingRatio() const;

private:
    struct Glyph {
        float advance = 0.0f;
        // The ink's left edge from the pen and its top above the baseline (raster pixels).
        float left = 0.0f;
        float top = 0.0f;
        // The ink's place in the atlas image (without padding); width 0 = no ink.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct Face {
        std::unordered_map<char32_t, Glyph> glyphs;
        // Kerning of printable ASCII pairs (first << 32 | second), non-zero ones only.
        std::unordered_map<std::uint64_t, float> kerning;
        float lineHeight = 1.0f;
        float ascent = 0.0f;
        float capHeight = 0.0f;
    };
    struct Line {
        std::vector<const Glyph*> glyphs;
        std::vector<float> pens;
        float width = 0.0f;
    };

    const Face& FaceOf(bool bold) const { return bold ? bold_ : regular_; }
    // The glyph drawn for a code point: its own, or a replacement.
    const Glyph* Find(const Face& face, char32_t codePoint) const;
    // Splits into lines and places each glyph's pen (raster pixels from the line start).
    std::vector<Line> LayOut(std::string_view utf8, const Face& face) const;

    Face regular_;
    Face bold_;
    std::vector<std::uint8_t> image_;
    std::vector<gl::MipLevel> mips_;
    int height_ = 0;
    // Top-left corner of the white block in the image.
    int whiteX_ = 0;
    int whiteY_ = 0;
    unsigned int texture_ = 0;
};

} // namespace cw
