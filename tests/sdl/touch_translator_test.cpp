// SDL finger and mouse events to touch samples: phases, ids, order, pixels from the
// bottom-left, the mouse as the primary finger; and the event pump's keys, focus and suspension.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine.hpp"
#include "platform/sdl/event_pump.hpp"
#include "platform/sdl/touch_translator.hpp"
#include "platform/sdl/window.hpp"

namespace ht::gl {
namespace {

// Builds SDL events by hand, passes them through TouchTranslator or EventPump, and checks what the
// game would then read from Input. handle takes in events and emit writes one frame's samples, so
// events handled between two emits fall into the same frame. The translator remembers fingers and
// the mouse button from frame to frame, so the rows of a step table depend on the rows before
// them. Input is cleared before each emit, and what it holds afterwards belongs to that frame
// alone.
SDL_Event finger(Uint32 type, std::int64_t sdlId, float x, float y, std::int64_t device = 7) {
    SDL_Event e{};
    e.type = type;
    // Device 7 stands for a real touch screen; a test passes SDL_MOUSE_TOUCHID instead to imitate
    // the touches SDL derives from the mouse.
    e.tfinger.touchId = device;
    e.tfinger.fingerId = sdlId;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event down(std::int64_t id, float x = 0.5f, float y = 0.5f) { return finger(SDL_FINGERDOWN, id, x, y); }
SDL_Event move(std::int64_t id, float x = 0.5f, float y = 0.5f) { return finger(SDL_FINGERMOTION, id, x, y); }
SDL_Event up(std::int64_t id, float x = 0.5f, float y = 0.5f) { return finger(SDL_FINGERUP, id, x, y); }

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    // 0 is used for a real mouse; SDL_TOUCH_MOUSEID marks a mouse event that SDL derived from a
    // touch.
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

struct Sample {
    int id;
    TouchPhase phase;
};

/// Feeds one frame's events and returns the frame's samples.
class Frames {
public:
    // The samples are copied out, so a result outlives the next clear. An empty list still runs a
    // frame, which collects events given to the translator directly.
    std::vector<TouchSample> frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) translator.handle(e);
        input.clearFrame();
        translator.emit(input);
        std::vector<TouchSample> out;
        for (int i = 0; i < input.touchCount(); ++i) out.push_back(input.touch(i));
        return out;
    }
    TouchTranslator translator;
    Input input;
};

void expectSamples(const std::vector<TouchSample>& got, const std::vector<Sample>& want, int frame) {
    // A size mismatch leaves this helper before got is indexed out of range, but the calling test
    // goes on with its next frame.
    ASSERT_EQ(got.size(), want.size()) << "frame " << frame;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].fingerId, want[i].id) << "frame " << frame << " sample " << i;
        EXPECT_EQ(got[i].phase, want[i].phase) << "frame " << frame << " sample " << i << ": " << toString(got[i].phase);
    }
}

using P = TouchPhase;

TEST(TouchTranslator, PhasesIdsAndOrderFollowTheFingers) {
    struct Step {
        std::vector<SDL_Event> events;
        std::vector<Sample> samples;
    };
    // SDL's ids are large and arbitrary; ours are the smallest free ones, in the order of going down.
    const std::int64_t a = 0x7000000000001, b = 42, c = -5;
    // Ids are tested at the edges: a does not fit in 32 bits (cut down it would be 1) and c is
    // negative. Finger a holds id 0 through frame 4, where its Ended sample still comes before
    // b's; in frame 6 c takes over 0. Frame 7 moves b and c to the point where they already are
    // and still expects Moved, so the phase follows the event and not a change of position.
    const Step steps[] = {
        {{down(a)}, {{0, P::Began}}},
        {{}, {{0, P::Stationary}}},
        {{move(a, 0.6f, 0.5f), down(b)}, {{0, P::Moved}, {1, P::Began}}},
        {{up(a)}, {{0, P::Ended}, {1, P::Stationary}}},
        {{}, {{1, P::Stationary}}},                         // an ended finger is gone
        {{down(c)}, {{1, P::Stationary}, {0, P::Began}}},  // id 0 is free again; b went down first
        {{move(b), move(c)}, {{1, P::Moved}, {0, P::Moved}}},
        {{up(b), up(c)}, {{1, P::Ended}, {0, P::Ended}}},
        {{}, {}},
    };
    Frames f;
    int frame = 0;
    for (const Step& s : steps) {
        ++frame;
        for (const SDL_Event& e : s.events) f.translator.handle(e);
        expectSamples(f.frame({}), s.samples, frame);
    }
}

TEST(TouchTranslator, TapWithinOneFrameBeginsThenEnds) {
    Frames f;
    // Both events arrive before the emit, yet the release must wait a frame: a sample has a single
    // phase, and reporting Ended at once would hide the Began that starts a tap.
    expectSamples(f.frame({down(1), up(1)}), {{0, P::Began}}, 1);
    expectSamples(f.frame({}), {{0, P::Ended}}, 2);
    expectSamples(f.frame({}), {}, 3);
}

TEST(TouchTranslator, CancelledFingersEndOnceAndFreeTheirIds) {
    Frames f;
    f.frame({down(10), down(11)});
    f.translator.cancelAll();  // focus lost or sent to the background
    // The cancellation shows up at the next emit, once per finger in the order they went down, and
    // both fingers are then forgotten.
    expectSamples(f.frame({}), {{0, P::Cancelled}, {1, P::Cancelled}}, 2);
    expectSamples(f.frame({}), {}, 3);
    expectSamples(f.frame({move(10), up(11)}), {}, 4);  // late events of cancelled fingers are dropped
    expectSamples(f.frame({down(12)}), {{0, P::Began}}, 5);
}

TEST(TouchTranslator, PositionsArePixelsFromTheBottomLeft) {
    struct Case {
        int windowW, windowH, drawableW, drawableH;
        float fx, fy;    // SDL's finger fractions from the top-left
        int mx, my;      // SDL's mouse position in window units from the top-left
        Vec2 fingerAt, mouseAt;
    };
    // Fractions scale by the drawable: 0.25 * 800 = 200 and 600 - 0.1 * 600 = 540. Mouse units
    // first scale by drawable over window: in the second row 1280 / 640 = 2, so x is 100 * 2 = 200
    // and y is 720 - 50 * 2 = 620.
    const Case cases[] = {
        {800, 600, 800, 600, 0.25f, 0.1f, 100, 50, {200, 540}, {100, 550}},
        {640, 360, 1280, 720, 0.5f, 1.0f, 100, 50, {640, 0}, {200, 620}},  // a high-density screen
        {1280, 720, 1280, 720, 0, 0, 0, 0, {0, 720}, {0, 720}},
    };
    for (const Case& c : cases) {
        Frames f;
        f.translator.setSurfaceSize(c.windowW, c.windowH, c.drawableW, c.drawableH);
        auto samples = f.frame({finger(SDL_FINGERDOWN, 3, c.fx, c.fy), mouseButton(SDL_MOUSEBUTTONDOWN, c.mx, c.my)});
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_FLOAT_EQ(samples[0].position.x, c.fingerAt.x);
        EXPECT_FLOAT_EQ(samples[0].position.y, c.fingerAt.y);
        EXPECT_TRUE(f.input.mouseButtonHeld());
        EXPECT_FLOAT_EQ(f.input.mousePosition().x, c.mouseAt.x);
        EXPECT_FLOAT_EQ(f.input.mousePosition().y, c.mouseAt.y);
    }
}

TEST(TouchTranslator, MouseStandsInForOneFinger) {
    Frames f;
    f.translator.setSurfaceSize(1280, 720, 1280, 720);
    struct Step {
        std::vector<SDL_Event> events;
        bool held;
        Vec2 at;
    };
    // The position follows button events as well as motion: the release at (50, 60) alone moves y
    // to 720 - 60 = 660. A press and release between two emits still count as held for one frame
    // and let go in the next, as with a finger's tap.
    const Step steps[] = {
        {{mouseMotion(10, 20)}, false, {10, 700}},
        {{mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20)}, true, {10, 700}},
        {{mouseMotion(30, 40)}, true, {30, 680}},
        {{mouseButton(SDL_MOUSEBUTTONDOWN, 30, 40, SDL_BUTTON_RIGHT)}, true, {30, 680}},  // only the primary button
        {{mouseButton(SDL_MOUSEBUTTONUP, 50, 60)}, false, {50, 660}},
        {{mouseButton(SDL_MOUSEBUTTONDOWN, 70, 80), mouseButton(SDL_MOUSEBUTTONUP, 70, 80)}, true, {70, 640}},  // a quick click
        {{}, false, {70, 640}},
        // What SDL makes up from touches is not the mouse.
        {{mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), mouseMotion(6, 6, SDL_TOUCH_MOUSEID)}, false, {70, 640}},
    };
    int frame = 0;
    for (const Step& s : steps) {
        ++frame;
        for (const SDL_Event& e : s.events) f.translator.handle(e);
        auto samples = f.frame({});
        EXPECT_TRUE(samples.empty()) << "frame " << frame;
        EXPECT_EQ(f.input.mouseButtonHeld(), s.held) << "frame " << frame;
        EXPECT_FLOAT_EQ(f.input.mousePosition().x, s.at.x) << "frame " << frame;
        EXPECT_FLOAT_EQ(f.input.mousePosition().y, s.at.y) << "frame " << frame;
    }
    // Touches SDL makes up from the mouse are not fingers either.
    EXPECT_TRUE(f.frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}).empty());
}

// --- The event pump (a window that is not open has id 0, as the events below) ---------------------------

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 0;
    e.window.event = what;
    return e;
}

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST(EventPump, BackKeysFocusAndSuspension) {
    Engine engine;
    Window window;  // not open
    EventPump pump;
    // The input is cleared before the events rather than after them, because the pump is given the
    // engine and a back key has to be readable once the step is over. Touches are emitted before
    // the step so that the step sees this frame's samples.
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        engine.input().clearFrame();
        for (const SDL_Event& e : events) pump.handle(e, engine, window);
        pump.touches().emit(engine.input());
        engine.step(1.0f / 60);
    };
    frame({key(SDLK_ESCAPE)});
    EXPECT_TRUE(engine.input().backKeyDown());
    frame({key(SDLK_ESCAPE, KMOD_NONE, 1)});  // a held key repeats, the back key does not
    EXPECT_FALSE(engine.input().backKeyDown());
    frame({key(SDLK_AC_BACK)});
    EXPECT_TRUE(engine.input().backKeyDown());

    frame({down(1)});
    frame({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_EQ(engine.input().touchCount(), 1);
    EXPECT_EQ(engine.input().touch(0).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(engine.application().focused());
    frame({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(engine.application().focused());
    EXPECT_EQ(engine.input().touchCount(), 0);

    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        bool suspended;
    };
    // The rows build on each other: each false row follows a true one, so it proves that the
    // suspension is lifted and not merely that it never began.
    const Case cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_APP_WILLENTERBACKGROUND, 0, true},
        {SDL_APP_DIDENTERFOREGROUND, 0, false},
    };
    for (const Case& c : cases) {
        SDL_Event e = c.type == SDL_WINDOWEVENT ? windowEvent(c.windowEvent) : SDL_Event{};
        if (c.type != SDL_WINDOWEVENT) e.type = c.type;
        frame({down(2), e});
        EXPECT_EQ(engine.application().suspended(), c.suspended) << c.type << "/" << int(c.windowEvent);
        EXPECT_EQ(pump.suspended(), c.suspended);
        frame({up(2)});
    }
    // Checked after minimising and going to the background, neither of which may count as a
    // request to quit.
    EXPECT_FALSE(pump.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    frame({quit});
    EXPECT_TRUE(pump.quitRequested());
}

}  // namespace
}  // namespace ht::gl
