// Pad state and Esc from keyboard events and from a (virtual) game controller.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using InputTest = KitTest;

// One keyboard key and the pad bit it must give; a bit of 0 marks a key that must leave the pad
// state untouched.
struct KeyCase {
    SDL_Scancode key;
    int bit;
};

// Directions have two keys each, an arrow and a keypad digit. The last row holds keys that must do
// nothing, among them keypad 5, which sits between the mapped keypad digits.
const KeyCase KeyCases[] = {
    {SDL_SCANCODE_DOWN, Pad_Down},   {SDL_SCANCODE_KP_2, Pad_Down},   {SDL_SCANCODE_LEFT, Pad_Left},
    {SDL_SCANCODE_KP_4, Pad_Left},   {SDL_SCANCODE_RIGHT, Pad_Right}, {SDL_SCANCODE_KP_6, Pad_Right},
    {SDL_SCANCODE_UP, Pad_Up},       {SDL_SCANCODE_KP_8, Pad_Up},     {SDL_SCANCODE_Z, Pad_Z},
    {SDL_SCANCODE_X, Pad_X},         {SDL_SCANCODE_C, Pad_C},         {SDL_SCANCODE_A, Pad_A},
    {SDL_SCANCODE_S, Pad_S},         {SDL_SCANCODE_D, Pad_D},         {SDL_SCANCODE_Q, Pad_Q},
    {SDL_SCANCODE_W, Pad_W},         {SDL_SCANCODE_ESCAPE, Pad_Esc},  {SDL_SCANCODE_SPACE, Pad_Space},
    {SDL_SCANCODE_B, 0},             {SDL_SCANCODE_KP_5, 0},          {SDL_SCANCODE_RETURN, 0},
};

// Each round ends with the key released and the state back at 0, so a bit left over from one key
// fails its own round and does not blur the next.
TEST_F(InputTest, EachKeySetsItsBitWhileHeld)
{
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        PushKey(c.key, true);
        ASSERT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_PadState(), c.bit);
        // No event is queued for this pump. A state built only from the presses of the current
        // frame would drop to 0 here.
        ASSERT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_PadState(), c.bit) << "still held one frame later";
        PushKey(c.key, false);
        ASSERT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_PadState(), 0);
    }
}

TEST_F(InputTest, KeysCombine)
{
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_LEFT, true);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), Pad_Z | Pad_Left);
    PushKey(SDL_SCANCODE_LEFT, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), Pad_Z);
}

// Held state has to be kept per key and merged into bits afterwards. Clearing Pad_Down on the
// first key-up would lose the direction while keypad 2 is still down.
TEST_F(InputTest, TwoKeysOfOneBitReleaseIndependently)
{
    PushKey(SDL_SCANCODE_DOWN, true);
    PushKey(SDL_SCANCODE_KP_2, true);
    // This pump uses up the one-frame latch of both presses. Without it the latched press of the
    // down arrow alone could give Pad_Down after its release, and the check would say nothing
    // about keypad 2.
    ASSERT_EQ(Kit_Pump(), 0);
    PushKey(SDL_SCANCODE_DOWN, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), Pad_Down) << "keypad 2 is still held";
    PushKey(SDL_SCANCODE_KP_2, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), 0);
}

// Press and release reach the kit in the same pump, so a look at the final key state would miss
// the tap. The press is latched and lasts until the next pump.
TEST_F(InputTest, TapBetweenTwoPumpsCountsForOneFrame)
{
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_Z, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), Pad_Z);
    // Reading must not use up the latch; only the next pump clears it.
    EXPECT_EQ(Kit_PadState(), Pad_Z) << "sampling twice in a frame gives the same state";
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), 0);
}

TEST_F(InputTest, EscTapCountsAsHeldForOneFrame)
{
    EXPECT_EQ(Kit_EscHeld(), 0);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_EscHeld(), 1);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_EscHeld(), 0);

    PushKey(SDL_SCANCODE_ESCAPE, true);
    ASSERT_EQ(Kit_Pump(), 0);
    // The first pump could report Esc from the latched press alone. After a second one without
    // events, only a key still tracked as held gives 1.
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_EscHeld(), 1) << "held";
}

TEST_F(InputTest, AutoRepeatIsIgnored)
{
    // A repeat arriving after its key was seen released must not bring the key back.
    PushKey(SDL_SCANCODE_LEFT, true, true);
    // Neither key was pressed before in this test, so a kit that takes any key-down event as a
    // press would set both states here.
    PushKey(SDL_SCANCODE_ESCAPE, true, true);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), 0);
    EXPECT_EQ(Kit_EscHeld(), 0);

    PushKey(SDL_SCANCODE_LEFT, true);
    ASSERT_EQ(Kit_Pump(), 0);
    PushKey(SDL_SCANCODE_LEFT, true, true);
    // The repeat and the release land in one pump. If the repeat were latched like a press,
    // Pad_Left would show for this frame although the key ends up released.
    PushKey(SDL_SCANCODE_LEFT, false);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), 0) << "a repeat is no new press to latch";
}

TEST_F(InputTest, FocusLossDropsHeldKeys)
{
    PushKey(SDL_SCANCODE_Z, true);
    ASSERT_EQ(Kit_Pump(), 0);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Loss and gain arrive in the same pump and no key-up is sent for Z. The keys must be dropped
    // on the loss event itself, as the focus at the end of the pump looks unchanged.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_PadState(), 0);
}

// A controller SDL treats as real, driven from the test.
class VirtualPad {
public:
    // Failure does not throw: it leaves joystick null, so a test must check Ok() before it drives
    // the pad.
    VirtualPad()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // There is a slot for every controller axis and button, so the controller enum values that
        // Button() and Axis() pass on are valid joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        // The index from attaching is only a position in the device list and can shift when
        // another pad goes. The instance ID stays the same, so Detach() searches by it.
        id = joystick != nullptr ? SDL_JoystickInstanceID(joystick) : -1;
    }
    ~VirtualPad() { Detach(); }
    bool Ok() const { return joystick != nullptr; }
    // This only stores the new state; SDL turns it into an event at its next update. Two calls
    // with no pump between them leave just the last value, and a press followed by a release would
    // go unnoticed.
    void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0); }
    // The value must fit a signed 16-bit number, -32768 to 32767, as the cast does not clamp.
    void Axis(SDL_GameControllerAxis axis, int value)
    {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    }
    // Can be called more than once: a test may remove the pad early, and the destructor then finds
    // joystick null and returns.
    void Detach()
    {
        if (joystick == nullptr) {
            return;
        }
        // The position is looked up afresh. With two pads at 0 and 1, removing the first moves the
        // second to 0, so an index kept from attaching would be stale.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickClose(joystick);
                SDL_JoystickDetachVirtual(i);
                // Detaching changes the device list, so neither i nor the count may be used for
                // another round.
                break;
            }
        }
        joystick = nullptr;
    }

private:
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

// Runs one frame and samples the pad. The check is EXPECT_EQ because the fatal ASSERT macros can
// only be used in functions that return void.
int PadAfterPump()
{
    EXPECT_EQ(Kit_Pump(), 0);
    return Kit_PadState();
}

TEST_F(InputTest, ControllerButtonsSetTheirBits)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    // Lets the kit take in the new controller first, so the rows below test button changes and not
    // the state found on opening.
    ASSERT_EQ(PadAfterPump(), 0);
    const struct {
        SDL_GameControllerButton button;
        int bit;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Pad_Down}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Pad_Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Pad_Right}, {SDL_CONTROLLER_BUTTON_DPAD_UP, Pad_Up},
        {SDL_CONTROLLER_BUTTON_A, Pad_Z}, {SDL_CONTROLLER_BUTTON_B, Pad_X},
        {SDL_CONTROLLER_BUTTON_X, Pad_C}, {SDL_CONTROLLER_BUTTON_Y, Pad_A},
        {SDL_CONTROLLER_BUTTON_BACK, Pad_S}, {SDL_CONTROLLER_BUTTON_START, Pad_D},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Pad_Q}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Pad_W},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        pad.Button(c.button, true);
        EXPECT_EQ(PadAfterPump(), c.bit);
        EXPECT_EQ(PadAfterPump(), c.bit) << "still held one frame later";
        pad.Button(c.button, false);
        EXPECT_EQ(PadAfterPump(), 0);
    }
    // Back and Start have each been held by now, but never together, so Esc must stay off.
    EXPECT_EQ(Kit_EscHeld(), 0);
}

// Time is counted in pumps, not by a clock: Esc must come on at the 60th pump in a row with both
// buttons held. The rows at 59 and 60 pin that limit from both sides.
TEST_F(InputTest, BackAndStartHeldForASecondQuit)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    // Each row: the buttons held, for how many frames, and whether the last frame quits.
    const struct {
        const char* what;
        bool back;
        bool start;
        int frames;
        bool quits;
    } holds[] = {
        {"both for half a second", true, true, 30, false},
        {"both for a second less a frame", true, true, 59, false},
        {"both for a second", true, true, 60, true},
        {"Back alone for two seconds", true, false, 120, false},
        {"Start alone for two seconds", false, true, 120, false},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.what);
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, hold.back);
        pad.Button(SDL_CONTROLLER_BUTTON_START, hold.start);
        const int bits = (hold.back ? Pad_S : 0) | (hold.start ? Pad_D : 0);
        // Runs all pumps but the last. For 60 frames, numbers 1 to 59 must leave Esc at 0, and the
        // pump after the loop is the 60th, which must set it.
        for (int frame = 1; frame < hold.frames; ++frame) {
            ASSERT_EQ(PadAfterPump(), bits) << "the buttons keep their own bits";
            ASSERT_EQ(Kit_EscHeld(), 0) << "frame " << frame;
        }
        ASSERT_EQ(PadAfterPump(), bits);
        EXPECT_EQ(Kit_EscHeld(), hold.quits ? 1 : 0);
        // Releasing between rows keeps the counts apart. Otherwise the 30 frames of the first row
        // and the 59 of the second would add up to 89 and quit too early.
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        ASSERT_EQ(PadAfterPump(), 0);
        EXPECT_EQ(Kit_EscHeld(), 0) << "released";
    }

    // Letting go of one button for a frame starts the count again; so does losing focus.
    pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    for (int frame = 0; frame < 40; ++frame) {
        PadAfterPump();
    }
    pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    // This single pump is what makes the break visible. Without it the pad would only show Start
    // as held throughout, and the count would reach 80.
    PadAfterPump();
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    for (int frame = 0; frame < 40; ++frame) {
        PadAfterPump();
    }
    EXPECT_EQ(Kit_EscHeld(), 0) << "40 + 40 frames with a break between";
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The buttons stay down across the focus change. The 40 frames before it and these 30 would
    // make 70, past the limit of 60, if the count went on.
    for (int frame = 0; frame < 30; ++frame) {
        PadAfterPump();
    }
    EXPECT_EQ(Kit_EscHeld(), 0) << "the count restarts after the game was away";
}

TEST_F(InputTest, ControllerMergesWithKeyboard)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    // No pump has run since the pad was attached, so the kit meets the controller, its held button
    // and the key in one and the same pump.
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    PushKey(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(PadAfterPump(), Pad_Z | Pad_Left);
    // The d-pad and the arrow share a bit: releasing one leaves the other.
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // The arrow's press was latched in the earlier frame, so Pad_Left can now come only from the
    // d-pad.
    PushKey(SDL_SCANCODE_LEFT, false);
    EXPECT_EQ(PadAfterPump(), Pad_Z | Pad_Left);
}

TEST_F(InputTest, ControllerTapCountsForOneFrame)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    // Makes SDL read the pressed state and queue its event before the next line overwrites it.
    // Without this the kit would see no press at all.
    SDL_PumpEvents();
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(PadAfterPump(), Pad_Z);
    EXPECT_EQ(PadAfterPump(), 0);
}

// A direction comes on somewhere between 14000 and 20000 and goes off somewhere between 8000 and
// 14000, so 14000 gives a different answer depending on where the stick came from. The order of
// the rows therefore matters.
TEST_F(InputTest, StickHasDeadZoneWithHysteresis)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    // Values in order; each row: the stick position and the bits it must give.
    const struct {
        SDL_GameControllerAxis axis;
        int value;
        int bits;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, 0},         // resting slightly off centre
        {SDL_CONTROLLER_AXIS_LEFTX, 14000, 0},        // not yet past the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, Pad_Right},
        {SDL_CONTROLLER_AXIS_LEFTX, 14000, Pad_Right}, // easing back stays right
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 14000, 0},         // and pushing again needs the full way
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, Pad_Left},
        {SDL_CONTROLLER_AXIS_LEFTX, -14000, Pad_Left},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, Pad_Right},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, 0},
        {SDL_CONTROLLER_AXIS_LEFTY, 30000, Pad_Down},
        {SDL_CONTROLLER_AXIS_LEFTY, -30000, Pad_Up},
        {SDL_CONTROLLER_AXIS_LEFTX, 30000, Pad_Up | Pad_Right},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, Pad_Right},
        {SDL_CONTROLLER_AXIS_RIGHTX, 30000, Pad_Right}, // only the left stick steers
        {SDL_CONTROLLER_AXIS_LEFTX, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << SDL_GameControllerGetStringForAxis(step.axis) << " " << step.value);
        // The other axes keep their last value. That is why left Y at -30000 still gives Pad_Up
        // when left X moves, and why the last row proves the right stick is ignored: it is still
        // at 30000 while the state must be 0.
        pad.Axis(step.axis, step.value);
        ASSERT_EQ(PadAfterPump(), step.bits);
    }
}

TEST_F(InputTest, FirstControllerCountsAndTheNextTakesOver)
{
    VirtualPad first;
    VirtualPad second;
    ASSERT_TRUE(first.Ok() && second.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    second.Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(PadAfterPump(), 0) << "the second controller is ignored while the first is there";
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(PadAfterPump(), Pad_Z);

    first.Detach();
    // B went down while its controller was ignored, and its state does not change now. The kit has
    // to read what is already held when it takes over, and must drop the A held on the removed
    // pad.
    EXPECT_EQ(PadAfterPump(), Pad_X) << "the second controller takes over, its held button included";
    second.Button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(PadAfterPump(), 0);
}

// SDL announces the pad by itself when it is attached; the event pushed here is a duplicate for
// the same device. It must neither disturb the buttons nor keep the controller alive after its
// removal.
TEST_F(InputTest, ControllerAnnouncedTwiceWorksAndIsDroppedOnRemoval)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // In an added event this is a device index, not an instance ID.
    added.cdevice.which = 0;
    SDL_PushEvent(&added);
    ASSERT_EQ(PadAfterPump(), 0);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(PadAfterPump(), Pad_A);
    pad.Detach();
    EXPECT_EQ(PadAfterPump(), 0) << "a button held when the controller went away";
}

// M on the keyboard and Back + Y on a pad mute and unmute: a press of the key, or the press
// that completes the chord, toggles once; neither sets a bit the game does not already see.
TEST_F(InputTest, MAndBackWithYToggleMute)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    // The checks are relative to the state found at the start. The test toggles four times, twice
    // by key and twice by chord, so it also ends in that state.
    const bool at = SdlAudio_Muted();

    PushKey(SDL_SCANCODE_M, true);
    EXPECT_EQ(PadAfterPump(), 0);
    EXPECT_EQ(SdlAudio_Muted(), !at);
    PushKey(SDL_SCANCODE_M, true, true);
    EXPECT_EQ(PadAfterPump(), 0);
    EXPECT_EQ(SdlAudio_Muted(), !at) << "the system's auto-repeat";
    PushKey(SDL_SCANCODE_M, false);
    PushKey(SDL_SCANCODE_M, true);
    // Release, press and release share one pump, so the toggle must follow the press event; M is
    // up both before and after as far as the final state shows.
    PushKey(SDL_SCANCODE_M, false);
    EXPECT_EQ(PadAfterPump(), 0);
    EXPECT_EQ(SdlAudio_Muted(), at);

    pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(PadAfterPump(), Pad_S);
    EXPECT_EQ(SdlAudio_Muted(), at) << "Back alone";
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(PadAfterPump(), Pad_S | Pad_A);
    EXPECT_EQ(SdlAudio_Muted(), !at);
    EXPECT_EQ(PadAfterPump(), Pad_S | Pad_A);
    EXPECT_EQ(SdlAudio_Muted(), !at) << "held on";
    pad.Button(SDL_CONTROLLER_BUTTON_Y, false);
    // Gives the kit a frame with Y up, so that the next press completes the chord anew while Back
    // never moves.
    EXPECT_EQ(PadAfterPump(), Pad_S);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(PadAfterPump(), Pad_S | Pad_A);
    EXPECT_EQ(SdlAudio_Muted(), at) << "Y pressed again with Back held";
    pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(PadAfterPump(), 0);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(PadAfterPump(), Pad_A);
    EXPECT_EQ(SdlAudio_Muted(), at) << "Y alone";
    pad.Button(SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(PadAfterPump(), 0);
}

// [ and ] on the keyboard, by scancode, and Back with a shoulder on a pad step the volume, a
// step a press (a held key repeats), within 0 and full; none sets a bit the game reads.
TEST_F(InputTest, BracketsAndBackWithAShoulderStepTheVolume)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    ASSERT_EQ(PadAfterPump(), 0);
    // Starts halfway, so that a step in either direction shows and is not swallowed by a limit.
    SdlAudio_SetVolume(5);
    const struct {
        const char* what;
        // Queues the input of one row; the loop pumps afterwards. The rows build on each other,
        // buttons stay held from one to the next, and the volume runs 5, 4, 3, 3, 4, 4, 5, 5, 6,
        // 5, 5.
        std::function<void()> press;
        int volume;
    } steps[] = {
        {"[", [] { PushKey(SDL_SCANCODE_LEFTBRACKET, true); }, 4},
        {"[ repeated by the system", [] { PushKey(SDL_SCANCODE_LEFTBRACKET, true, true); }, 3},
        {"[ let go", [] { PushKey(SDL_SCANCODE_LEFTBRACKET, false); }, 3},
        {"]", [] { PushKey(SDL_SCANCODE_RIGHTBRACKET, true); PushKey(SDL_SCANCODE_RIGHTBRACKET, false); }, 4},
        {"Back alone", [&] { pad.Button(SDL_CONTROLLER_BUTTON_BACK, true); }, 4},
        {"Back + right shoulder", [&] { pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); }, 5},
        {"held on", [] {}, 5},
        {"the shoulder again", [&] {
             pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
             // The release needs a pump of its own. Set twice without one, the button would look
             // held all along and no second step would follow.
             PadAfterPump();
             pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
         }, 6},
        {"Back + left shoulder", [&] {
             // Back is still down from an earlier row, so only the shoulders change, both in one
             // pump, and the volume goes from 6 to 5.
             pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
             pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
         }, 5},
        {"the left shoulder alone", [&] {
             pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
             pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
             // The kit must see Back released before the shoulder goes down, or the press could
             // still count as part of the chord.
             PadAfterPump();
             pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
         }, 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.press();
        const int bits = PadAfterPump();
        // Back and the shoulders keep their own bits here too, so these three are masked out;
        // anything else would come from the volume controls.
        EXPECT_EQ(bits & ~(Pad_S | Pad_Q | Pad_W), 0);
        EXPECT_EQ(SdlAudio_Volume(), step.volume);
    }
    pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    // One press and 14 repeats ask for 15 steps up from 5. The volume must stop at 10 rather than
    // reach 20, and all steps must count although they arrive in one pump.
    for (int i = 0; i < 15; ++i)
        PushKey(SDL_SCANCODE_RIGHTBRACKET, true, i > 0);
    PushKey(SDL_SCANCODE_RIGHTBRACKET, false);
    EXPECT_EQ(PadAfterPump(), 0);
    EXPECT_EQ(SdlAudio_Volume(), 10) << "past full";
    // 15 steps down from 10 must stop at 0, not go negative.
    for (int i = 0; i < 15; ++i)
        PushKey(SDL_SCANCODE_LEFTBRACKET, true, i > 0);
    PushKey(SDL_SCANCODE_LEFTBRACKET, false);
    EXPECT_EQ(PadAfterPump(), 0);
    EXPECT_EQ(SdlAudio_Volume(), 0) << "past nothing";
    // Puts the volume back to full, since the tests share one settings folder for the whole run
    // and silence could carry over.
    SdlAudio_SetVolume(10);
}

} // namespace
