/*
 * Renders a regular and a bold font into one coverage texture and lays text out from it. Load
 * rasterises the glyphs, packs them with a white block and keeps image, mip levels and metrics in
 * memory; Upload moves the pixels to GL and drops the memory copy. Measuring and drawing share
 * LayOut, so a measured width matches the drawn text. Metrics stay in pixels of the raster size
 * and are scaled by the wanted line height over the face's own. Layout needs only Load, drawing
 * also Upload.
 */
#include "platform/render/gl/GlyphAtlas.h"

#include "platform/render/gl/MipChain.h"
#include "platform/render/gl/ui/ShelfPacker.h"
#include "platform/render/gl/ui/Utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace cw {
namespace {

// Side of the solid white block that flat rectangles sample.
constexpr int kWhiteBlock = 16;

// The characters rendered: ASCII, Latin-1, Latin Extended-A (the Turkish letters among
// them) and the punctuation and symbols that texts commonly use.
std::vector<char32_t> GlyphSet() {
    std::vector<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        set.push_back(c);
    }
    // 0x7F to 0x9F are control codes, which Find refuses as well. The 95 ASCII characters, these
    // 224 and the 16 below make 335 candidates per face.
    for (char32_t c = 0xA0; c <= 0x17F; ++c) {
        set.push_back(c);
    }
    for (const char32_t c : std::initializer_list<char32_t>{
             0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x20BA, 0x2122,
             0x2190, 0x2192, 0x2605, 0x2713, 0xFFFD}) {
        set.push_back(c);
    }
    return set;
}

struct FontCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;

struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// Keeps SDL_ttf initialised while glyphs are rendered, and shuts it down again only if it
// was not running before.
class TtfSession {
public:
    TtfSession() : ownsInit_(TTF_WasInit() == 0) {
        if (ownsInit_) {
            ok_ = TTF_Init() == 0;
        }
    }
    // A copy would shut SDL_ttf down a second time.
    TtfSession(const TtfSession&) = delete;
    TtfSession& operator=(const TtfSession&) = delete;
    ~TtfSession() {
        if (ownsInit_ && ok_) {
            TTF_Quit();
        }
    }
    bool Ok() const { return ok_; }

private:
    bool ownsInit_;
    bool ok_ = true;
};

// A rendered glyph's coverage, cropped to its ink.
struct Raster {
    char32_t codePoint = 0;
    bool bold = false;
    std::vector<std::uint8_t> coverage;
    int width = 0;
    int height = 0;
    // In raster pixels: left runs from the pen to the first inked column and is negative for ink
    // that starts before the pen; top runs from the baseline up to the first inked row.
    float left = 0.0f;
    float top = 0.0f;
    float advance = 0.0f;
};

// Renders one glyph and crops it to its ink. A blank glyph is no error: it returns with its
// advance set and a width of 0, which Load takes as the sign that there is nothing to pack.
std::optional<std::string> RenderGlyph(TTF_Font* font, const std::string& path, char32_t cp,
                                       Raster& out) {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        return fmt::format("font {}: no metrics for U+{:04X}: {}", path, static_cast<unsigned>(cp),
                           TTF_GetError());
    }
    out.advance = static_cast<float>(advance);
    const SDL_Color white{255, 255, 255, 255};
    SurfaceHandle rendered{TTF_RenderGlyph32_Blended(font, cp, white)};
    if (!rendered) {
        // A glyph without ink (a space) renders nothing on some versions.
        return std::nullopt;
    }
    SurfaceHandle rgba{SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0)};
    if (!rgba) {
        return fmt::format("font {}: cannot convert U+{:04X}: {}", path, static_cast<unsigned>(cp),
                           SDL_GetError());
    }
    // RGBA32 means red, green, blue, alpha in memory order on any byte order, so alpha is a
    // pixel's fourth byte. Rows lie pitch bytes apart, which can be more than 4 * w.
    const auto alphaAt = [&](int x, int y) {
        return static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
    };
    // The box starts inside out, so the first inked pixel sets all four sides, and x1 still at -1
    // after the scan means no ink. Ink in columns 3 to 7 gives a width of 5.
    int x0 = rgba->w;
    int y0 = rgba->h;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            if (alphaAt(x, y) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return std::nullopt;
    }
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.coverage.resize(static_cast<std::size_t>(out.width * out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.coverage[static_cast<std::size_t>(y * out.width + x)] = alphaAt(x0 + x, y0 + y);
        }
    }
    // SDL_ttf puts the pen at x = -minX when the ink starts left of it, else at 0, and the
    // baseline at the font's ascent from the top.
    const int penX = std::max(0, -minX);
    // With minX = -2 the pen is at 2, so ink from column 0 gives left = -2. With minX = 1 the pen
    // is at 0, and ink from column 1 gives left = 1.
    out.left = static_cast<float>(x0 - penX);
    // An ascent of 60 and ink from row 14 give top = 46.
    out.top = static_cast<float>(TTF_FontAscent(font) - y0);
    return std::nullopt;
}

// Renders every glyph of set that the face provides into rasters; capHeight becomes the
// top of the capital 'H'.
std::optional<std::string> RasterFace(TTF_Font* font, const std::string& path, bool bold,
                                      const std::vector<char32_t>& set,
                                      std::vector<Raster>& rasters, float& capHeight) {
    for (const char32_t cp : set) {
        // Left out instead of stored blank, so that Find can substitute another glyph.
        if (TTF_GlyphIsProvided32(font, cp) == 0) {
            continue;
        }
        Raster raster;
        raster.codePoint = cp;
        raster.bold = bold;
        if (auto error = RenderGlyph(font, path, cp, raster)) {
            return error;
        }
        if (cp == 'H') {
            capHeight = raster.top;
        }
        rasters.push_back(std::move(raster));
    }
    return std::nullopt;
}

// Kerning of printable ASCII pairs (first << 32 | second), non-zero ones only.
std::unordered_map<std::uint64_t, float> ReadKerning(TTF_Font* font) {
    std::unordered_map<std::uint64_t, float> kerning;
    // Reads all 95 * 95 = 9025 pairs up front, so layout needs no open font later. The pair 'A',
    // 'V' has the key 0x4100000056.
    for (char32_t a = 0x20; a <= 0x7E; ++a) {
        for (char32_t b = 0x20; b <= 0x7E; ++b) {
            const int kern = TTF_GetFontKerningSizeGlyphs32(font, a, b);
            if (kern != 0) {
                kerning[(std::uint64_t{a} << 32) | b] = static_cast<float>(kern);
            }
        }
    }
    return kerning;
}

} // namespace

GlyphAtlas::GlyphAtlas() = default;

GlyphAtlas::~GlyphAtlas() {
    // Zero means that Upload made no texture; otherwise the GL context must still be current here.
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
    }
}

std::optional<std::string> GlyphAtlas::Load(const std::string& regularPath,
                                            const std::string& boldPath) {
    // Must outlive the fonts: each one closes at the end of its loop turn, while SDL_ttf is still
    // running.
    TtfSession session;
    if (!session.Ok()) {
        return fmt::format("SDL_ttf cannot start: {}", TTF_GetError());
    }
    std::vector<Raster> rasters;
    const std::vector<char32_t> set = GlyphSet();
    for (const bool bold : {false, true}) {
        const std::string& path = bold ? boldPath : regularPath;
        if (!std::filesystem::is_regular_file(path)) {
            return fmt::format("font file not found: {} (install fonts-dejavu-core)", path);
        }
        FontHandle font{TTF_OpenFont(path.c_str(), kRasterSize)};
        if (!font) {
            return fmt::format("cannot open font {}: {}", path, TTF_GetError());
        }
        TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
        TTF_SetFontKerning(font.get(), 1);
        Face& face = bold ? bold_ : regular_;
        // Clears what an earlier Load left, which also ends the life of glyph pointers taken from
        // this face.
        face = Face{};
        face.lineHeight = static_cast<float>(TTF_FontHeight(font.get()));
        face.ascent = static_cast<float>(TTF_FontAscent(font.get()));
        if (auto error = RasterFace(font.get(), path, bold, set, rasters, face.capHeight)) {
            return error;
        }
        // Text scales divide by lineHeight, and CapMiddle centres by capHeight, so a face without
        // them is refused here.
        if (face.lineHeight <= 0.0f || face.capHeight <= 0.0f) {
            return fmt::format("font {}: no usable line height or capital 'H'", path);
        }
        face.kerning = ReadKerning(font.get());
    }

    // Pack the inked glyphs and the white block (the last item); blank glyphs (spaces)
    // keep only their advance.
    std::vector<ShelfPacker::Item> items;
    // Parallel to items: inked[i] is the raster of items[i]. The pointers lead into rasters, which
    // must not grow from here on.
    std::vector<const Raster*> inked;
    for (const Raster& r : rasters) {
        Glyph glyph;
        glyph.advance = r.advance;
        (r.bold ? bold_ : regular_).glyphs[r.codePoint] = glyph;
        if (r.width > 0) {
            items.push_back({r.width, r.height, 0, 0});
            inked.push_back(&r);
        }
    }
    items.push_back({kWhiteBlock, kWhiteBlock, 0, 0});
    // AppendText widens each quad by kPadding texels on every side, so two neighbours need twice
    // that between them to keep out of each other's ink.
    const auto used = ShelfPacker(kAtlasWidth, 2 * kPadding).Pack(items);
    if (!used) {
        return "glyph atlas: a glyph is wider than the atlas";
    }
    // Rounds up to a multiple of 4: 510 rows become 512, and 512 stay 512.
    height_ = (*used + 3) / 4 * 4;
    image_.assign(static_cast<std::size_t>(kAtlasWidth * height_), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ShelfPacker::Item& item = items[i];
        // The last item has no raster, which marks it as the white block. The pairing by index
        // relies on Pack keeping the order of items.
        const Raster* r = i < inked.size() ? inked[i] : nullptr;
        for (int y = 0; y < item.height; ++y) {
            for (int x = 0; x < item.width; ++x) {
                image_[static_cast<std::size_t>((item.y + y) * kAtlasWidth + item.x + x)] =
                    r ? r->coverage[static_cast<std::size_t>(y * item.width + x)]
                      : std::uint8_t{255};
            }
        }
        if (r == nullptr) {
            whiteX_ = item.x;
            whiteY_ = item.y;
            continue;
        }
        Glyph& glyph = (r->bold ? bold_ : regular_).glyphs[r->codePoint];
        glyph.left = r->left;
        glyph.top = r->top;
        glyph.x = item.x;
        glyph.y = item.y;
        glyph.width = r->width;
        glyph.height = r->height;
    }
    mips_ = gl::BuildMipChain(image_.data(), kAtlasWidth, height_, 1);
    return std::nullopt;
}

std::optional<std::string> GlyphAtlas::Upload() {
    if (image_.empty()) {
        return "glyph atlas: nothing loaded to upload";
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize < kAtlasWidth || maxSize < height_) {
        return fmt::format("glyph atlas of {} x {} exceeds the GL texture limit of {}", kAtlasWidth,
                           height_, maxSize);
    }
    // A repeated upload refills the same texture, so an id handed out before stays valid.
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    gl::UploadMipmapped(GL_R8, GL_RED, image_.data(), kAtlasWidth, height_, mips_);
    // Coverage read as premultiplied white.
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
    // The four swizzle enums are consecutive, R, G, B, A. A coverage of 0.5 then reads as (0.5,
    // 0.5, 0.5, 0.5); without the swizzle a GL_R8 texture would give alpha 1 everywhere.
    for (int i = 0; i < 4; ++i) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return fmt::format("glyph atlas upload failed: GL error 0x{:04X}", error);
    }
    // The metrics stay, but another Upload needs a new Load first, since an empty image_ is an
    // error.
    image_.clear();
    image_.shrink_to_fit();
    mips_.clear();
    mips_.shrink_to_fit();
    return std::nullopt;
}

std::optional<std::string> GlyphAtlas::Initialize() {
    if (auto error = Load()) {
        return error;
    }
    return Upload();
}

Vec2 GlyphAtlas::WhiteUv() const {
    // The block's centre is 8 texels from each of its sides, so filtering at full size reads only
    // white. The minimum height of 1 avoids a division by zero while nothing is loaded.
    return Vec2{(static_cast<float>(whiteX_) + kWhiteBlock * 0.5f) / kAtlasWidth,
                (static_cast<float>(whiteY_) + kWhiteBlock * 0.5f) /
                    static_cast<float>(std::max(1, height_))};
}

// Asks for the character itself; the substitutes that Find would return do not count.
bool GlyphAtlas::HasGlyph(char32_t codePoint, bool bold) const {
    return FaceOf(bold).glyphs.contains(codePoint);
}

// Control codes give null, so layout skips them without an advance. Other characters the face
// lacks become the replacement character or, failing that, '?'; null is left only when the face
// has neither.
const GlyphAtlas::Glyph* GlyphAtlas::Find(const Face& face, char32_t codePoint) const {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
        return nullptr;
    }
    for (const char32_t cp : {codePoint, kReplacementCharacter, char32_t{'?'}}) {
        if (auto it = face.glyphs.find(cp); it != face.glyphs.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

// Splits the text at newlines and places each glyph's pen in unscaled raster pixels, with glyphs
// and pens parallel. There is at least one line, so an empty text gives one empty line, and a
// trailing newline adds another.
std::vector<GlyphAtlas::Line> GlyphAtlas::LayOut(std::string_view utf8, const Face& face) const {
    std::vector<Line> lines(1);
    char32_t previous = 0;
    float pen = 0.0f;
    for (std::size_t pos = 0; pos < utf8.size();) {
        // NextCodePoint moves pos forward; the loop has no step of its own.
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp == '\n') {
            lines.back().width = pen;
            lines.emplace_back();
            pen = 0.0f;
            previous = 0;
            continue;
        }
        const Glyph* glyph = Find(face, cp);
        if (glyph == nullptr) {
            continue;
        }
        // Only printable ASCII pairs are in the table. If 'A' advances 40 and the pair 'A', 'V'
        // has -3, 'V' starts at 37; with an advance of 38 the line is 75 wide.
        if (previous != 0 && previous < 0x7F && cp < 0x7F) {
            if (auto it = face.kerning.find((std::uint64_t{previous} << 32) | cp);
                it != face.kerning.end()) {
                pen += it->second;
            }
        }
        lines.back().glyphs.push_back(glyph);
        lines.back().pens.push_back(pen);
        pen += glyph->advance;
        previous = cp;
    }
    lines.back().width = pen;
    return lines;
}

Vec2 GlyphAtlas::Measure(std::string_view utf8, const TextLayout& layout) const {
    const Face& face = FaceOf(layout.bold);
    const float scale = layout.lineHeight / face.lineHeight;
    float widest = 0.0f;
    const std::vector<Line> lines = LayOut(utf8, face);
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
    }
    // The width comes from advances, not from ink, and empty lines count in full height.
    return Vec2{widest * scale, static_cast<float>(lines.size()) * layout.lineHeight};
}

MeasureText GlyphAtlas::Measurer() const {
    // The function keeps a pointer to this atlas, which must outlive it.
    return [this](std::string_view utf8, float lineHeight, bool bold) {
        TextLayout layout;
        layout.lineHeight = lineHeight;
        layout.bold = bold;
        return Measure(utf8, layout);
    };
}

float GlyphAtlas::MeasureWidth(std::string_view utf8, float lineHeight, bool bold) const {
    TextLayout layout;
    layout.lineHeight = lineHeight;
    layout.bold = bold;
    return Measure(utf8, layout).x;
}

// Adds six vertices per inked glyph to what out already holds and returns the number of glyphs,
// not of vertices. y grows upwards, so later lines have lower baselines.
std::size_t GlyphAtlas::AppendText(std::vector<GlyphVertex>& out, std::string_view utf8,
                                   Vec2 anchor, const TextLayout& layout) const {
    const Face& face = FaceOf(layout.bold);
    const float scale = layout.lineHeight / face.lineHeight;
    const std::vector<Line> lines = LayOut(utf8, face);
    const float count = static_cast<float>(lines.size());
    float baseline = anchor.y;
    switch (layout.vertical) {
    case TextVertical::Baseline:
        break;
    case TextVertical::Middle:
        // Centres the block of full lines. Two lines of 20 with a scaled ascent of 15 put the
        // baselines 5 above and 15 below the anchor, in a block from +20 to -20.
        baseline = anchor.y + count * layout.lineHeight * 0.5f - face.ascent * scale;
        break;
    case TextVertical::CapMiddle:
        // Centres from the first line's capital tops to the last baseline. With two lines of 20
        // and capitals 14 high the baselines are at +3 and -17, so the capitals span +17 to -17.
        baseline =
            anchor.y + (count - 1.0f) * layout.lineHeight * 0.5f - face.capHeight * scale * 0.5f;
        break;
    }
    const float invW = 1.0f / static_cast<float>(kAtlasWidth);
    const float invH = 1.0f / static_cast<float>(std::max(1, height_));
    const float pad = static_cast<float>(kPadding);
    std::size_t appended = 0;
    for (const Line& line : lines) {
        float start = anchor.x;
        // Each line is shifted by its own width, so lines of different length align one by one.
        if (layout.align == TextAlign::Center) {
            start -= line.width * scale * 0.5f;
        } else if (layout.align == TextAlign::Right) {
            start -= line.width * scale;
        }
        for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
            const Glyph& g = *line.glyphs[i];
            if (g.width == 0) {
                continue;
            }
            // Position and texture coordinates grow by the same kPadding texels, so the glyph
            // keeps its size while the soft, filtered rim of its ink is not cut off.
            const float x0 = start + (line.pens[i] + g.left - pad) * scale;
            const float x1 =
                start + (line.pens[i] + g.left + static_cast<float>(g.width) + pad) * scale;
            const float y1 = baseline + (g.top + pad) * scale;
            const float y0 = baseline + (g.top - static_cast<float>(g.height) - pad) * scale;
            const float u0 = (static_cast<float>(g.x) - pad) * invW;
            const float u1 = (static_cast<float>(g.x + g.width) + pad) * invW;
            const float vTop = (static_cast<float>(g.y) - pad) * invH;
            const float vBottom = (static_cast<float>(g.y + g.height) + pad) * invH;
            // Atlas rows run downwards while y grows upwards, so the upper edge y1 takes vTop, the
            // smaller v. Both triangles wind counter-clockwise, the front side by GL's default.
            const GlyphVertex bl{{x0, y0}, {u0, vBottom}};
            const GlyphVertex br{{x1, y0}, {u1, vBottom}};
            const GlyphVertex tr{{x1, y1}, {u1, vTop}};
            const GlyphVertex tl{{x0, y1}, {u0, vTop}};
            out.insert(out.end(), {bl, br, tr, bl, tr, tl});
            ++appended;
        }
        baseline -= layout.lineHeight;
    }
    return appended;
}

float GlyphAtlas::CapHeightRatio(bool bold) const {
    const Face& face = FaceOf(bold);
    return face.capHeight / face.lineHeight;
}

float GlyphAtlas::PaddingRatio() const {
    // Times a line height, this is the margin AppendText adds around the ink of regular text; the
    // bold face's line height is not considered.
    return static_cast<float>(kPadding) / regular_.lineHeight;
}

} // namespace cw
