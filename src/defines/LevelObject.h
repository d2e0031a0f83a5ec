#pragma once

// The base component of every placed level piece and of the numbered cube.
#include "defines/ObjectType.h"
#include "platform/runtime/Component.h"

namespace qv::tarn::globalDefines {

class LevelObject : public cw::Component {
public:
    explicit LevelObject(ObjectType kind = ObjectType::Platform) : type(kind) {}

    // What kind of piece this is (authored on the template).
    ObjectType type;
};

} // namespace qv::tarn::globalDefines
