#pragma once
// Textures in the window's GPU context, named for the GUI by their GL names.
#include "platform/gui.h"

namespace quorbel::platform {

// Every call needs the window's GL context current (the frame hook and the
// window's set-up and tear-down run with it current).
class GlTextures final : public Textures {
public:
    TextureId create(std::string_view name, RgbaView image) override;
    void replace(TextureId id, RgbaView image) override;
    void destroy(TextureId id) override;
};

}  // namespace quorbel::platform
