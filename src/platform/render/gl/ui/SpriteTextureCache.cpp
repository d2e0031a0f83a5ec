/*
 * Maps sprite addresses to GL textures, using a weak pointer in each entry to tell a living sprite
 * from a dead one whose address has been reused.
 */
#include "platform/render/gl/ui/SpriteTextureCache.h"

#include "platform/render/gl/MipChain.h"

#include <epoxy/gl.h>

#include <vector>

namespace cw {

SpriteTextureCache::~SpriteTextureCache() {
    for (auto& [sprite, entry] : entries_) {
        glDeleteTextures(1, &entry.texture);
    }
}

unsigned int SpriteTextureCache::TextureFor(const SharedSprite& sprite) {
    // A first lookup inserts an entry with texture 0, which the tests below take as not yet
    // created.
    Entry& entry = entries_[sprite.get()];
    if (entry.texture != 0 && !entry.sprite.expired()) {
        return entry.texture;
    }
    if (entry.texture == 0) {
        glGenTextures(1, &entry.texture);
    }
    // An expired entry keeps its texture name and only has its contents replaced, so nothing leaks
    // when an address is reused.
    entry.sprite = sprite;
    Upload(*sprite, entry.texture);
    return entry.texture;
}

void SpriteTextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.sprite.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteTextureCache::Upload(const Sprite& sprite, unsigned int texture) {
    // Premultiplied so that filtering never bleeds the colour of transparent pixels.
    const std::vector<std::uint8_t>& straight = sprite.Pixels();
    std::vector<std::uint8_t> pixels(straight.size());
    for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
        const unsigned alpha = straight[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest: 200 at alpha 127 gives 25527 / 255 = 100, where plain
            // truncation would give 99.
            pixels[i + c] = static_cast<std::uint8_t>((straight[i + c] * alpha + 127) / 255);
        }
        pixels[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    gl::UploadMipmapped(GL_RGBA8, GL_RGBA, pixels.data(), sprite.Width(), sprite.Height(),
                        gl::BuildMipChain(pixels.data(), sprite.Width(), sprite.Height(), 4));
    // Clamping keeps filtering at one border from picking up texels of the opposite one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++uploads_;
}

} // namespace cw
