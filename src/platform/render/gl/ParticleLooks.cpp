/*
 * Resolves a kind to its own look, else the fallback's, else a default-constructed one, so callers
 * get a usable reference in every case.
 */
#include "platform/render/gl/ParticleLooks.h"

namespace cw::gl {

const ParticleKind& ParticleLooks::Named(std::string_view kind, bool* known) const {
    const ParticleKind* look = looks_.Find(kind);
    if (known != nullptr) {
        *known = look != nullptr;
    }
    if (look != nullptr) {
        return *look;
    }
    const ParticleKind* fallback = looks_.Find(fallback_);
    return fallback != nullptr ? *fallback : default_;
}

} // namespace cw::gl
