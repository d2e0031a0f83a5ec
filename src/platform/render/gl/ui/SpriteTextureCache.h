#pragma once

// GL textures of the UI's sprites, uploaded once per cw::Sprite and found again by the
// sprite's address. Sprites are immutable once shared, so a texture never needs
// refreshing; it is deleted once its sprite is gone (a new sprite at the same address
// then gets a fresh upload).
#include "platform/ui/Sprite.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace cw {

class SpriteTextureCache {
public:
    SpriteTextureCache() = default;
    SpriteTextureCache(const SpriteTextureCache&) = delete;
    SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;
    // Deletes every texture (the GL context must be current).
    ~SpriteTextureCache();

    // The texture of a sprite, uploading it (premultiplied, mipmapped) on first use.
    unsigned int TextureFor(const SharedSprite& sprite);
    // Whether sprite has its texture already.
    bool Holds(const Sprite& sprite) const {
        const auto found = entries_.find(&sprite);
        return found != entries_.end() && !found->second.sprite.expired();
    }
    // Deletes the textures whose sprites no longer exist.
    void Prune();

    // Textures held.
    std::size_t Size() const { return entries_.size(); }
    // Uploads since creation (a diagnostic: a steady UI uploads nothing per frame).
    int Uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;
        unsigned int texture = 0;
    };
    void Upload(const Sprite& sprite, unsigned int texture);

    std::unordered_map<const Sprite*, Entry> entries_;
    int uploads_ = 0;
};

} // namespace cw
