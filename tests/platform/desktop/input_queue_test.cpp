// The window's input reaches the GUI one change per button or key per
// frame, so no click, key or character is lost between two frames.
#include <gtest/gtest.h>

#include "platform/desktop/input_queue.h"

namespace quorbel::platform {
namespace {

// context is declared before io because members initialise in declaration order and GetIO needs a
// current context, which CreateContext provides when there is none. A new fixture per test keeps
// button and key state from carrying over.
struct GuiContext : ::testing::Test {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    ~GuiContext() override { ImGui::DestroyContext(context); }
};

// feed returns true while events still wait. The first call takes the move to 10 and the press,
// then stops at the release, since button 0 has already changed in this frame. The second applies
// the release but holds back the move to 30, so the click ends where it began.
TEST_F(GuiContext, APressAndReleaseBetweenTwoFramesTakeAFrameEach) {
    InputQueue queue;
    queue.push(PointerMoved{10, 20});
    queue.push(ButtonChanged{0, true});
    queue.push(ButtonChanged{0, false});
    queue.push(PointerMoved{30, 40});
    EXPECT_TRUE(queue.feed(io));
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_EQ(io.MousePos.x, 10);
    EXPECT_TRUE(queue.feed(io));
    EXPECT_FALSE(io.MouseDown[0]);
    EXPECT_EQ(io.MousePos.x, 10);
    EXPECT_FALSE(queue.feed(io));
    EXPECT_EQ(io.MousePos.x, 30);
}

TEST_F(GuiContext, APointerMoveAfterAButtonChangeWaitsForTheNextFrame) {
    InputQueue queue;
    queue.push(ButtonChanged{0, true});
    queue.push(PointerMoved{50, 60});
    EXPECT_TRUE(queue.feed(io));
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_NE(io.MousePos.x, 50);
    EXPECT_FALSE(queue.feed(io));
    EXPECT_EQ(io.MousePos.x, 50);
}

TEST_F(GuiContext, CharactersAndEditingKeysKeepTheirOrderInSeparateFrames) {
    InputQueue queue;
    queue.push(CharacterTyped{'a'});
    queue.push(CharacterTyped{'b'});
    queue.push(KeyChanged{11, true});  // backspace
    queue.push(KeyChanged{11, false});
    queue.push(CharacterTyped{'c'});
    EXPECT_TRUE(queue.feed(io));
    EXPECT_EQ(io.InputQueueCharacters.Size, 2);
    EXPECT_FALSE(io.KeysDown[11]);
    // No ImGui frame runs here to use up the characters, so the test clears them; otherwise the
    // next count would still be 2.
    io.InputQueueCharacters.resize(0);
    EXPECT_TRUE(queue.feed(io));
    EXPECT_TRUE(io.KeysDown[11]);
    EXPECT_EQ(io.InputQueueCharacters.Size, 0);
    EXPECT_TRUE(queue.feed(io));
    EXPECT_FALSE(io.KeysDown[11]);
    EXPECT_FALSE(queue.feed(io));
    ASSERT_EQ(io.InputQueueCharacters.Size, 1);
    EXPECT_EQ(io.InputQueueCharacters[0], 'c');
}

// Wheel steps sum within a frame, 0 + 0.5 sideways and 1 + 1 vertically, and buttons 0 and 1 don't
// collide, so one call empties the queue.
TEST_F(GuiContext, ScrollingAddsUpAndDifferentButtonsShareAFrame) {
    InputQueue queue;
    queue.push(Scrolled{0, 1});
    queue.push(Scrolled{0.5f, 1});
    queue.push(ButtonChanged{0, true});
    queue.push(ButtonChanged{1, true});
    EXPECT_FALSE(queue.feed(io));
    EXPECT_EQ(io.MouseWheel, 2);
    EXPECT_EQ(io.MouseWheelH, 0.5f);
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_TRUE(io.MouseDown[1]);
}

}  // namespace
}  // namespace quorbel::platform
