/*
 * Checks sha256_digest against fixed digests and against OpenSSL's one-call digest, including
 * lengths that need several pieces and runs with a cancel flag.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <string>
#include <vector>

#include "analysis/genome.h"
#include "analysis/sha256.h"

namespace quorbel::analysis {
namespace {

std::string hex(const Sha256Digest& digest) {
    std::string text;
    append_hex(digest, text);
    return text;
}

TEST(Sha256Digest, KnownVectors) {
    EXPECT_EQ(hex(sha256_digest({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc = "abc";
    EXPECT_EQ(hex(sha256_digest(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Digest, PiecesGiveTheOneShotDigest) {
    // Lengths around the piece boundary.
    const std::atomic<bool> clear{false};
    const std::atomic<bool> set{true};
    for (std::size_t length : {SHA256_PIECE - 1, SHA256_PIECE, SHA256_PIECE + 1, 3 * SHA256_PIECE + 5}) {
        std::vector<std::uint8_t> bytes(length);
        // The low byte of i alone would repeat every 256 bytes; mixing in i >> 9 changes the
        // pattern every 512, so swapping two neighbouring blocks of that size would change the
        // digest.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 9));
        Sha256Digest expected{};
        unsigned int size = 0;
        // EVP_Digest returns 1 on success; without that, expected would be no reference.
        ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), expected.data(), &size, EVP_sha256(), nullptr), 1);
        EXPECT_EQ(sha256_digest(bytes), expected) << length;
        // A flag that stays clear leaves the digest as it is; a set one stops it.
        EXPECT_EQ(sha256_digest(bytes, &clear), expected) << length;
        // The flag is set before the call, so even the input shorter than one piece gives no
        // digest.
        EXPECT_EQ(sha256_digest(bytes, &set), std::nullopt) << length;
    }
}

}  // namespace
}  // namespace quorbel::analysis
