/*
 * Uploads RGBA images as GL textures and hands out the GL name itself as the id, so no table of
 * textures is kept here.
 */
#include "platform/desktop/gl_textures.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace quorbel::platform {

namespace {

void check_size(RgbaView image) {
    // GL reads width * height * 4 bytes whatever the span holds, so a 100 by 50 image must bring
    // exactly 20000; the product is computed in size_t.
    if (image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        std::fprintf(stderr, "texture pixels do not match their size\n");
        std::abort();
    }
}

}  // namespace

TextureId GlTextures::create(std::string_view, RgbaView image) {
    check_size(image);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return name;
}

// The storage made by create stays, so the image may not be larger than the one given there: GL
// rejects a larger one and keeps the old pixels.
void GlTextures::replace(TextureId id, RgbaView image) {
    check_size(image);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                    GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
}

void GlTextures::destroy(TextureId id) {
    const GLuint name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
}

}  // namespace quorbel::platform
