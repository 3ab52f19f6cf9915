#include "platform/sdl/sdl_input.h"

#include "platform/kit.h"

namespace {

struct KeyBit {
    SDL_Scancode key;
    int bit;
};

// Keys by position (scancode), so the layout of the keyboard does not move them.
constexpr KeyBit KeyTable[] = {
    {SDL_SCANCODE_DOWN, Pad_Down},   {SDL_SCANCODE_KP_2, Pad_Down},
    {SDL_SCANCODE_LEFT, Pad_Left},   {SDL_SCANCODE_KP_4, Pad_Left},
    {SDL_SCANCODE_RIGHT, Pad_Right}, {SDL_SCANCODE_KP_6, Pad_Right},
    {SDL_SCANCODE_UP, Pad_Up},       {SDL_SCANCODE_KP_8, Pad_Up},
    {SDL_SCANCODE_Z, Pad_Z},         {SDL_SCANCODE_X, Pad_X},
    {SDL_SCANCODE_C, Pad_C},         {SDL_SCANCODE_A, Pad_A},
    {SDL_SCANCODE_S, Pad_S},         {SDL_SCANCODE_D, Pad_D},
    {SDL_SCANCODE_Q, Pad_Q},         {SDL_SCANCODE_W, Pad_W},
    {SDL_SCANCODE_ESCAPE, Pad_Esc},  {SDL_SCANCODE_SPACE, Pad_Space},
};
constexpr int KeyCount = sizeof KeyTable / sizeof KeyTable[0];

struct ButtonBit {
    SDL_GameControllerButton button;
    int bit;
};

constexpr ButtonBit ButtonTable[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Pad_Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Pad_Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Pad_Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Pad_Up},
    {SDL_CONTROLLER_BUTTON_A, Pad_Z},
    {SDL_CONTROLLER_BUTTON_B, Pad_X},
    {SDL_CONTROLLER_BUTTON_X, Pad_C},
    {SDL_CONTROLLER_BUTTON_Y, Pad_A},
    {SDL_CONTROLLER_BUTTON_BACK, Pad_S},
    {SDL_CONTROLLER_BUTTON_START, Pad_D},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Pad_Q},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Pad_W},
};

// The left stick counts as a direction beyond StickOn and stops counting only below
// StickOff, so a stick resting near the edge does not flicker. Sticks rest within about
// 8000 of zero.
constexpr int StickOn = 16000;
constexpr int StickOff = 12000;

// Held keys one by one: two keys share a bit, and releasing one must not clear it.
bool keyHeld[KeyCount];
int buttonBits = 0;
int stickBits = 0;
// Bits pressed since the last pump; they count as held in the coming frame even when the
// key or button was already released again.
int latchedBits = 0;

// The pad of a replay being played back; -1 while the player plays.
int replayPad = -1;

SDL_GameController* controller = nullptr;
SDL_JoystickID controllerId = -1;

// A pad alone has no Esc: Back and Start held together for a second of frames quit as Esc
// does. Held for a moment they do not, so a thumb brushing both does not end the game.
constexpr int PadQuitBits = Pad_S | Pad_D;
constexpr int PadQuitFrames = 60;
// Frames that ended with both buttons held, in a row.
int padQuitFrames = 0;

// A pad alone has no M key either: pressing Back and Y together mutes or unmutes. The rules
// read neither button, so the chord never touches play.
constexpr int MuteChordBits = Pad_S | Pad_A;
// The chord was pressed since the kit last asked.
bool muteChordPressed = false;
// Nor [ and ]: Back with the left shoulder turns the volume down a step, with the right one up.
// The rules read none of them either.
constexpr int VolumeDownBits = Pad_S | Pad_Q;
constexpr int VolumeUpBits = Pad_S | Pad_W;
// Volume steps the chords asked for since the kit last took them.
int volumeSteps = 0;

// The chord `bits` is complete with `bit` pressed and was not before.
bool Completes(int bits, int bit)
{
    return (buttonBits & bits) != bits && ((buttonBits | bit) & bits) == bits;
}

bool PadQuitHeld()
{
    return (buttonBits & PadQuitBits) == PadQuitBits;
}

int KeyBits()
{
    int bits = 0;
    for (int i = 0; i < KeyCount; ++i) {
        if (keyHeld[i]) {
            bits |= KeyTable[i].bit;
        }
    }
    return bits;
}

void HandleKey(const SDL_KeyboardEvent& key)
{
    // The system's auto-repeat says nothing new about a held key.
    if (key.repeat != 0) {
        return;
    }
    const bool down = key.state == SDL_PRESSED;
    for (int i = 0; i < KeyCount; ++i) {
        if (KeyTable[i].key == key.keysym.scancode) {
            keyHeld[i] = down;
            if (down) {
                latchedBits |= KeyTable[i].bit;
            }
        }
    }
}

int ButtonBitOf(int button)
{
    for (const ButtonBit& entry : ButtonTable) {
        if (entry.button == button) {
            return entry.bit;
        }
    }
    return 0;
}

void HandleButton(int button, bool down)
{
    const int bit = ButtonBitOf(button);
    if (down) {
        if (Completes(MuteChordBits, bit)) {
            muteChordPressed = true;
        }
        volumeSteps += Completes(VolumeUpBits, bit) ? 1 : Completes(VolumeDownBits, bit) ? -1 : 0;
        buttonBits |= bit;
        latchedBits |= bit;
    } else {
        buttonBits &= ~bit;
    }
}

// One axis of the left stick: negativeBit below zero, positiveBit above.
void HandleStick(int value, int negativeBit, int positiveBit)
{
    const int before = stickBits;
    const int held = stickBits & (negativeBit | positiveBit);
    int now = 0;
    if (value >= StickOn || (value > StickOff && held == positiveBit)) {
        now = positiveBit;
    } else if (value <= -StickOn || (value < -StickOff && held == negativeBit)) {
        now = negativeBit;
    }
    stickBits = (stickBits & ~(negativeBit | positiveBit)) | now;
    latchedBits |= stickBits & ~before;
}

void HandleAxis(int axis, int value)
{
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        HandleStick(value, Pad_Left, Pad_Right);
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        HandleStick(value, Pad_Up, Pad_Down);
    }
}

// Reads the controller as it is now: after opening it, after a remap and after the game
// was away (its events may have been missed meanwhile).
void ReadController()
{
    buttonBits = 0;
    stickBits = 0;
    if (controller == nullptr) {
        return;
    }
    for (const ButtonBit& entry : ButtonTable) {
        if (SDL_GameControllerGetButton(controller, entry.button) != 0) {
            buttonBits |= entry.bit;
        }
    }
    HandleStick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX), Pad_Left, Pad_Right);
    HandleStick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY), Pad_Up, Pad_Down);
}

void OpenController(int deviceIndex)
{
    // Only the first controller counts; another one waits until this one goes away.
    // SDL may announce one device twice, so the instance id settles whether it is new.
    if (controller != nullptr) {
        return;
    }
    controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    ReadController();
}

void CloseController()
{
    if (controller != nullptr) {
        SDL_GameControllerClose(controller);
    }
    controller = nullptr;
    controllerId = -1;
    buttonBits = 0;
    stickBits = 0;
}

void TakeNextController(SDL_JoystickID gone)
{
    for (int i = 0; i < SDL_NumJoysticks() && controller == nullptr; ++i) {
        if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != gone) {
            OpenController(i);
        }
    }
}

} // namespace

void SdlInput_BeginFrame()
{
    // The frame that just ended counts towards the pad's quit if both buttons were still down.
    padQuitFrames = PadQuitHeld() ? padQuitFrames + 1 : 0;
    latchedBits = 0;
}

bool SdlInput_TakeMuteChord()
{
    const bool pressed = muteChordPressed;
    muteChordPressed = false;
    return pressed;
}

int SdlInput_TakeVolumeSteps()
{
    const int steps = volumeSteps;
    volumeSteps = 0;
    return steps;
}

void SdlInput_HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (controller != nullptr && event.cdevice.which == controllerId) {
            CloseController();
            TakeNextController(event.cdevice.which);
        }
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        if (controller != nullptr && event.cdevice.which == controllerId) {
            ReadController();
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (controller != nullptr && event.cbutton.which == controllerId) {
            HandleButton(event.cbutton.button, event.cbutton.state == SDL_PRESSED);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (controller != nullptr && event.caxis.which == controllerId) {
            HandleAxis(event.caxis.axis, event.caxis.value);
        }
        break;
    default:
        break;
    }
}

void SdlInput_FocusLost()
{
    for (bool& held : keyHeld) {
        held = false;
    }
    latchedBits = 0;
    padQuitFrames = 0;
}

void SdlInput_FocusGained()
{
    // Whatever was pressed while the game stood still belongs to another window.
    latchedBits = 0;
    ReadController();
}

void SdlInput_Release()
{
    CloseController();
    for (bool& held : keyHeld) {
        held = false;
    }
    latchedBits = 0;
    padQuitFrames = 0;
    replayPad = -1;
}

void SdlInput_ReplayPad(int pad)
{
    replayPad = pad;
}

SDL_Scancode SdlInput_KeyFor(int bit)
{
    for (const KeyBit& entry : KeyTable) {
        if (entry.bit == bit) {
            return entry.key;
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

int Kit_PadState()
{
    if (replayPad >= 0) {
        return replayPad;
    }
    return KeyBits() | buttonBits | stickBits | latchedBits;
}

int Kit_EscHeld()
{
    const bool padQuit = PadQuitHeld() && padQuitFrames + 1 >= PadQuitFrames;
    return ((KeyBits() | latchedBits) & Pad_Esc) != 0 || padQuit ? 1 : 0;
}
