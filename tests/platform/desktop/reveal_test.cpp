// "Show in folder" hands the file manager the path's own bytes, and a
// started helper leaves no zombie behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/desktop/reveal.h"

namespace quorbel::platform {
namespace {

TEST(Reveal, TheUriKeepsEveryByteOfTheName) {
    EXPECT_EQ(file_uri("/tmp/art work.png"), "file:///tmp/art%20work.png");
    // Not UTF-8: the byte itself is escaped, not a replacement character.
    EXPECT_EQ(file_uri("/tmp/bild-\xff.png"), "file:///tmp/bild-%FF.png");
    EXPECT_EQ(file_uri("/tmp/caf\xc3\xa9.png"), "file:///tmp/caf%C3%A9.png");
}

TEST(Reveal, ARelativePathIsMadeAbsolute) {
    const std::string uri = file_uri("art.png");
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_TRUE(uri.ends_with("/art.png")) << uri;
}

TEST(Reveal, AStartedHelperIsReapedAndAMissingOneIsReported) {
    const std::string ok[] = {"true"};
    ASSERT_TRUE(spawn_detached(ok));
    // No child of ours is left to wait for, finished or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const std::string missing[] = {"quorbel-no-such-helper"};
    EXPECT_FALSE(spawn_detached(missing));
}

}  // namespace
}  // namespace quorbel::platform
