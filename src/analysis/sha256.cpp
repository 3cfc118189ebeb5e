#include "analysis/sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "common/fatal.h"

namespace quorbel::analysis {

namespace {

// The digest cannot fail on valid arguments; a failure here means the
// library itself is broken or out of memory, which no input can cause.
constexpr std::string_view digest_failed = "SHA-256 digest failed";

struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

Sha256Digest sha256_digest(std::span<const std::uint8_t> bytes) { return *sha256_digest(bytes, nullptr); }

std::optional<Sha256Digest> sha256_digest(std::span<const std::uint8_t> bytes, CancelFlag cancel) {
    const std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) fatal(digest_failed);
    for (std::size_t at = 0; at < bytes.size(); at += SHA256_PIECE) {
        if (cancelled(cancel)) return std::nullopt;
        const std::size_t piece = std::min(SHA256_PIECE, bytes.size() - at);
        if (EVP_DigestUpdate(ctx.get(), bytes.data() + at, piece) != 1) fatal(digest_failed);
    }
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size()) fatal(digest_failed);
    return digest;
}

}  // namespace quorbel::analysis
