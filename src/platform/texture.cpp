/*
 * Ties one uploaded image to the lifetime of a Texture, which shares ownership of the store so
 * that the store is still there when the image is destroyed. An id of 0 stands for holding no
 * image, the state that moving from a handle or releasing it leaves behind.
 */
#include <utility>

#include "platform/gui.h"

namespace quorbel::platform {

// Members initialise in declaration order, so store_ and name_ are ready when create uses them;
// the store parameter is empty by then.
Texture::Texture(std::shared_ptr<Textures> store, std::string_view name, RgbaView image)
    : store_(std::move(store)),
      name_(name),
      id_(store_->create(name_, image)),
      width_(image.width),
      height_(image.height) {}

Texture::Texture(Texture&& other) noexcept
    : store_(std::move(other.store_)),
      name_(std::move(other.name_)),
      id_(std::exchange(other.id_, 0)),
      width_(other.width_),
      height_(other.height_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        release();
        store_ = std::move(other.store_);
        name_ = std::move(other.name_);
        id_ = std::exchange(other.id_, 0);
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

Texture::~Texture() { release(); }

void Texture::release() {
    if (store_ && id_ != 0) store_->destroy(id_);
    id_ = 0;
    store_.reset();
}

// Needs a handle that has not been moved from, since store_ is used unchecked.
void Texture::update(RgbaView image) {
    if (image.width == width_ && image.height == height_) {
        store_->replace(id_, image);
        return;
    }
    // A texture keeps the size it was made with; a new aspect needs a new one.
    store_->destroy(id_);
    id_ = store_->create(name_, image);
    width_ = image.width;
    height_ = image.height;
}

}  // namespace quorbel::platform
