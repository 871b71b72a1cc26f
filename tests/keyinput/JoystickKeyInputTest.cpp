// Button 1 of a gamepad, driven through SDL's virtual joystick: the same
// events a USB gamepad produces, from the same library.

#include "KeyInputTestSupport.h"

#include "platform/keyinput/JoystickKeyInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No display, no real joysticks: only SDL's virtual one.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            GTEST_SKIP() << "SDL joystick support unavailable: " << SDL_GetError();
        sdlUp = true;
        // The tests play the only gamepad there is; a real one would answer too.
        if (SDL_NumJoysticks() > 0)
            GTEST_SKIP() << "a joystick is connected to this machine";
    }
    void TearDown() override
    {
        input.close();
        if (pad)
            SDL_JoystickClose(pad);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        if (sdlUp)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    bool plugIn()
    {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 0);
        if (index < 0)
            return false;
        pad = SDL_JoystickOpen(index);
        return pad != nullptr;
    }
    void unplug()
    {
        SDL_JoystickClose(pad);
        pad = nullptr;
        SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    void button(int b, bool pressed) { SDL_JoystickSetVirtualButton(pad, b, pressed ? SDL_PRESSED : SDL_RELEASED); }

    bool sdlUp = false;
    TestClock clock;
    Recorder recorder;
    JoystickKeyInput input{clock.clock()};
    SDL_Joystick* pad = nullptr;
    int index = -1;
};

// The edge's time is the program's clock when SDL saw it, less the time the
// event waited; with the test's clock standing still that is at most a few
// milliseconds before it.
bool near(TimeMs t, TimeMs expected) { return t <= expected && t > expected - 50; }

} // namespace

TEST_F(JoystickTest, WithoutAJoystickTheInputCannotOpenAndSaysWhy)
{
    std::string reason;
    EXPECT_FALSE(input.open(recorder, reason));
    EXPECT_NE(reason.find("no joystick"), std::string::npos) << reason;
}

TEST_F(JoystickTest, ButtonOneKeysTheOtherButtonsDoNot)
{
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    std::string reason;
    ASSERT_TRUE(input.open(recorder, reason)) << reason;

    clock.ms = 3000;
    button(0, true);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 1; }));
    clock.ms = 3100;
    button(1, true);    // button 2 while the key is held: nothing
    button(1, false);
    button(0, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 2; }));
    clock.ms = 3200;
    button(2, true);    // button 3 alone: nothing
    button(2, false);
    button(0, true);    // and the key once more, to see nothing came in between
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 3; }));

    std::lock_guard lock(recorder.mutex);
    EXPECT_TRUE(recorder.edges[0].down && near(recorder.edges[0].atMs, 3000)) << recorder.edges[0].atMs;
    EXPECT_TRUE(!recorder.edges[1].down && near(recorder.edges[1].atMs, 3100)) << recorder.edges[1].atMs;
    EXPECT_TRUE(recorder.edges[2].down && near(recorder.edges[2].atMs, 3200)) << recorder.edges[2].atMs;
}

TEST_F(JoystickTest, UnpluggingTheGamepadLosesTheInputAndItOpensAgainWhenBack)
{
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    std::string reason;
    ASSERT_TRUE(input.open(recorder, reason)) << reason;
    button(0, true);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 1; }));

    unplug();
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.lost.empty(); }));
    input.close();

    ASSERT_TRUE(plugIn()) << SDL_GetError();
    ASSERT_TRUE(input.open(recorder, reason)) << reason;
    button(0, true);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 2; }));
}

TEST_F(JoystickTest, AGamepadUnpluggedWhileItHoldsTheKeyReleasesItWhenAnotherStays)
{
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* other = SDL_JoystickOpen(second);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    std::string reason;
    ASSERT_TRUE(input.open(recorder, reason)) << reason;

    // The second pad holds the key and is pulled out: the key comes up (SDL
    // releases the buttons of a pad that goes), although the input as a
    // whole is not lost (the first pad is still there).
    SDL_JoystickSetVirtualButton(other, 0, SDL_PRESSED);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 1; }));
    SDL_JoystickClose(other);
    SDL_JoystickDetachVirtual(second);
    EXPECT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 2; })) << "the key stayed down";

    // The pad that stayed keys as before.
    button(0, true);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 3; }));
    button(0, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.edges.size() == 4; }));
    std::lock_guard lock(recorder.mutex);
    EXPECT_TRUE(recorder.lost.empty());
    EXPECT_EQ((std::vector<bool>{recorder.edges[0].down, recorder.edges[1].down, recorder.edges[2].down,
                                 recorder.edges[3].down}),
              (std::vector<bool>{true, false, true, false}));
}

// SDL takes SIGINT and SIGTERM for itself unless told not to; the program
// must stay stoppable with the gamepad input in use.
TEST(JoystickKeyInputSignals, SdlLeavesTheProgramsSignalsAlone)
{
    if (SDL_WasInit(0) != 0)
        GTEST_SKIP() << "SDL is already running in this process";
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);

    TestClock clock;
    Recorder recorder;
    JoystickKeyInput input(clock.clock());
    std::string reason;
    input.open(recorder, reason);   // no joystick: it starts SDL and stops it again
    input.close();

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    EXPECT_EQ(during.sa_handler, before.sa_handler) << "SDL installed its own SIGTERM handler";
}
