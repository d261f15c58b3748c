// The interface as drawn: anchored rectangles at any window size, fills, group opacity,
// turned rectangles, labels with the font's measure and rich text, and the PNG screenshot.
#include <SDL.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "core/root_script.hpp"
#include "desktop_fixture.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

// Checks what the interface looks like by drawing it into an offscreen window and reading the
// pixels back. A test opens the window first, since that creates the engine the nodes live in,
// then builds rectangles on a canvas or loads one of the game's scenes, draws, and probes points.
// The probes read a stored copy of the last frame, so a change to a node shows up after another
// draw and not before. Points count from the bottom-left corner, while the saved PNG and SDL's
// mouse events count from the top, and the tests using those convert between the two.
class InterfaceDraw : public DesktopTest {
protected:
    SceneNode& canvas() {
        SceneNode& n = engine->createNode("Canvas");
        n.addComponent<Canvas>();
        // Stretched over the whole window, so the anchors of the rectangles below it are fractions
        // of the window's size.
        n.addComponent<RectTransform>().stretch();
        return n;
    }
    /// A rectangle under parent: anchors at anchor, pivot there too, size in pixels.
    RectTransform& rect(SceneNode& parent, Vec2 anchor, Vec2 size, Vec2 position = {}) {
        SceneNode& n = parent.addChild("Rect");
        RectTransform& r = n.addComponent<RectTransform>();
        // With the pivot at the anchor, a rectangle anchored to a corner lies wholly inside the
        // window. At 640 × 360, an anchor of (1, 1) and a size of 60 × 40 cover x 580 to 640 and y
        // 320 to 360.
        r.anchorMin = r.anchorMax = r.pivot = anchor;
        r.sizeDelta = size;
        r.anchoredPosition = position;
        return r;
    }
    Image& image(SceneNode& parent, Vec2 anchor, Vec2 size, Rgba color) {
        Image& i = rect(parent, anchor, size).node().addComponent<Image>();
        i.color = color;
        return i;
    }
};

TEST_F(InterfaceDraw, CornerImagesStayInTheirCornersAtAnyWindowSize) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{640, 360}, Size{500, 700}}) {
        // Opening again replaces the engine and the window, so nothing built for the size before
        // survives, and the canvas has to be made anew.
        HT_OPEN_OR_SKIP(size.w, size.h);
        SceneNode& root = canvas();
        image(root, {1, 1}, {60, 40}, {0, 0, 1, 1});
        image(root, {0, 0}, {30, 30}, {1, 0, 0, 1});
        draw();
        float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
        EXPECT_TRUE(near(at(w - 2, h - 2), {0, 0, 255})) << size.w << "x" << size.h;
        // The blue image is 60 × 40, so this point lies 2 pixels inside its inner corner and the
        // next one 2 pixels outside it. Together they pin its size, which must not scale with the
        // window.
        EXPECT_TRUE(near(at(w - 58, h - 38), {0, 0, 255}));
        EXPECT_TRUE(near(at(w - 62, h - 42), {0, 0, 0}));
        EXPECT_TRUE(near(at(1, 1), {255, 0, 0}));
        EXPECT_TRUE(near(at(28, 28), {255, 0, 0}));
        EXPECT_TRUE(near(at(w / 2, h / 2), {0, 0, 0}));
    }
}

TEST_F(InterfaceDraw, FillsShowTheirPart) {
    HT_OPEN_OR_SKIP(400, 400);
    SceneNode& root = canvas();
    // Centred in a 400 pixel window, the image covers 100 to 300 both ways; the point helper below
    // relies on these numbers.
    Image& img = image(root, {0.5f, 0.5f}, {200, 200}, Rgba::white());
    struct Case {
        int method;
        float amount;
        int origin;
        bool clockwise;
        Vec2 filled, empty;  // fractions of the rectangle
    };
    // Horizontal fills start at the left for origin 0 and at the right for 1; radial ones start at
    // the bottom for 0 and at the top for 2. Three quarters clockwise from the bottom pass the
    // lower left, upper left and upper right, leaving the lower right empty. The simple image has
    // no empty part, so its second point lies outside it, at x = 100 − 20 = 80.
    const Case cases[] = {
        {Image::Horizontal, 0.5f, 0, true, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {Image::Horizontal, 0.5f, 1, true, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {Image::Radial360, 0.25f, 2, true, {0.75f, 0.75f}, {0.25f, 0.75f}},   // top, clockwise: upper right
        {Image::Radial360, 0.25f, 2, false, {0.25f, 0.75f}, {0.75f, 0.75f}},  // top, counter-clockwise: upper left
        {Image::Radial360, 0.75f, 0, true, {0.25f, 0.25f}, {0.75f, 0.25f}},   // from the bottom round to the right
        {Image::Radial360, 0.75f, 0, true, {0.9f, 0.9f}, {0.6f, 0.1f}},       // the corners fill too
        {Image::Simple, 0.1f, 0, true, {0.1f, 0.1f}, {-0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        // One image serves all the cases, so every fill field is written each time and none
        // carries over.
        img.fillMethod = c.method;
        img.fillAmount = c.amount;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        draw();
        auto point = [](Vec2 f) { return Vec2(100 + 200 * f.x, 100 + 200 * f.y); };
        Vec2 filled = point(c.filled), empty = point(c.empty);
        EXPECT_TRUE(near(at(filled.x, filled.y), {255, 255, 255})) << "method " << c.method << " origin " << c.origin;
        EXPECT_TRUE(near(at(empty.x, empty.y), {0, 0, 0})) << "method " << c.method << " origin " << c.origin;
    }
}

TEST_F(InterfaceDraw, GroupsFadeAndRectanglesTurnWithTheirNodes) {
    HT_OPEN_OR_SKIP(400, 400);
    SceneNode& root = canvas();
    RectTransform& group = rect(root, {0.25f, 0.5f}, {100, 100});
    // The opacity sits on the parent while the white image is its child, so the grey below proves
    // that the group's alpha reaches down. Half of 255 over black is 128.
    group.node().addComponent<CanvasGroup>().alpha = 0.5f;
    image(group.node(), {0.5f, 0.5f}, {100, 100}, Rgba::white());
    Image& bar = image(root, {0.75f, 0.5f}, {160, 10}, {0, 1, 0, 1});
    bar.node().setLocalEulerAngles({0, 0, 90});  // a horizontal bar stood on its end
    // The helper put the pivot at (0.75, 0.5), which would turn the bar about a point off its
    // middle. Around its centre at (300, 200) the upright bar reaches from y 120 to 280.
    bar.node().getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    draw();
    EXPECT_TRUE(near(at(100, 200), {128, 128, 128}, 3));
    // Both points are 70 pixels from the bar's centre: this one is covered once the bar stands,
    // the next would be covered if it still lay flat.
    EXPECT_TRUE(near(at(300, 270), {0, 255, 0}));
    EXPECT_TRUE(near(at(370, 200), {0, 0, 0}));
}

TEST_F(InterfaceDraw, AShadeWithoutAPictureDarkensWhatIsUnderItAndPicturesAfterItStillShow) {
    HT_OPEN_OR_SKIP(400, 400);
    SceneNode& root = canvas();
    image(root, {0.25f, 0.5f}, {100, 100}, Rgba::white());
    // Siblings draw in the order they were made, so the shade darkens the white image before it
    // and leaves the panel and the red bar after it alone.
    image(root, {0.5f, 0.5f}, {400, 400}, {0, 0, 0, 0.5f});  // the shade over everything
    Image& panel = image(root, {0.75f, 0.5f}, {150, 60}, Rgba::white());
    panel.sprite = "ui/panel";  // a light grey middle
    // The pivot follows the anchor, so the bar spans x 100 to 300 and y 38 to 58. Half filled it
    // ends at x = 200, between the probes at 140 and 260.
    Image& half = image(root, {0.5f, 0.1f}, {200, 20}, {1, 0, 0, 1});
    half.fillMethod = Image::Horizontal;
    half.fillAmount = 0.5f;
    draw();
    EXPECT_TRUE(near(at(100, 200), {128, 128, 128}, 3));
    EXPECT_TRUE(near(at(300, 200), {210, 210, 210}, 8));
    EXPECT_TRUE(near(at(200, 300), {0, 0, 0}));
    EXPECT_TRUE(near(at(140, 40), {255, 0, 0}));
    EXPECT_TRUE(near(at(260, 40), {0, 0, 0}));
}

TEST_F(InterfaceDraw, LabelsUseTheFontAndItsMarkup) {
    HT_OPEN_OR_SKIP(400, 200);
    SceneNode& root = canvas();
    // Hangs from the top-left corner and fills the upper half of the window, y 100 to 200; light
    // below y = 100 would be text outside its box.
    RectTransform& box = rect(root, {0, 1}, {400, 100});
    Label& label = box.node().addComponent<Label>();
    label.fontSize = 40;
    label.text = "<color=#FF0000>red</color> white";
    label.alignment = TextAnchor::UpperLeft;

    // The real measure: narrow letters take less room than wide ones.
    Label probe;
    probe.fontSize = 40;
    probe.text = "iiii";
    float narrow = probe.preferredSize().x;
    probe.text = "WWWW";
    float wide = probe.preferredSize().x;
    // Both strings have four letters, so a measure that gave all letters the same width would
    // return equal sizes and fail here.
    EXPECT_GT(wide, narrow * 2);

    draw();
    int red = 0, white = 0, below = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            Pixel p = at(static_cast<float>(x), static_cast<float>(y));
            // A low threshold, so that even faint edges of misplaced letters count. The red and
            // white counts ask for nearly pure colour and leave the blended edges out.
            if (y < 100 && p.brightness() > 40) ++below;
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
    EXPECT_EQ(below, 0);  // upper-left alignment keeps the text at the top
    // The red run comes first, left of the white one.
    int firstRedX = 400, firstWhiteX = 400;
    for (int x = 0; x < 400; ++x)
        for (int y = 100; y < 200; ++y) {
            Pixel p = at(static_cast<float>(x), static_cast<float>(y));
            if (p.r > 200 && p.g < 60) firstRedX = std::min(firstRedX, x);
            if (p.r > 200 && p.g > 200 && p.b > 200) firstWhiteX = std::min(firstWhiteX, x);
        }
    EXPECT_LT(firstRedX, 10);
    EXPECT_GT(firstWhiteX, firstRedX + 40);

    // Centred alignment moves the text to the middle of its rectangle.
    label.text = "centre";
    label.alignment = TextAnchor::MiddleCenter;
    draw();
    int left = 0, middle = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            bool lit = at(static_cast<float>(x), static_cast<float>(y)).brightness() > 128;
            // The box is centred on x = 200, so the word should light the columns around it and
            // leave the first hundred dark, where the upper-left text began.
            if (lit && x < 100) ++left;
            if (lit && x >= 150 && x < 250) ++middle;
        }
    EXPECT_EQ(left, 0);
    EXPECT_GT(middle, 50);
}

TEST_F(InterfaceDraw, AShadowedLabelDrawsADarkCopyBehindItsText) {
    HT_OPEN_OR_SKIP(200, 100);
    SceneNode& root = canvas();
    // A white ground hides the white letter, so whatever dark pixels are counted belong to the
    // shadow.
    image(root, {0.5f, 0.5f}, {200, 100}, Rgba::white());
    Label& label = rect(root, {0.5f, 0.5f}, {200, 100}).node().addComponent<Label>();
    label.fontSize = 60;
    label.text = "I";
    label.alignment = TextAnchor::MiddleCenter;
    auto darkPixels = [&] {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) n += at(static_cast<float>(x), static_cast<float>(y)).brightness() < 60 ? 1 : 0;
        return n;
    };
    draw();
    EXPECT_EQ(darkPixels(), 0) << "white text on white: nothing dark";
    label.shadowColor = {0, 0, 0, 1};
    // To the right and down, as y grows upwards. The letter covers most of its shadow, and the
    // part sticking out is what gets counted.
    label.shadowOffset = {4, -4};
    draw();
    EXPECT_GT(darkPixels(), 40) << "the shadow shows beside the text";
    // The shadow's own colour stays opaque; it has to vanish because the text's alpha is applied
    // to it too.
    label.color.a = 0;
    draw();
    EXPECT_EQ(darkPixels(), 0) << "the shadow fades with the text";
}

TEST_F(InterfaceDraw, ScreenshotsArePngFilesTopRowFirst) {
    HT_OPEN_OR_SKIP(200, 100);
    SceneNode& root = canvas();
    image(root, {0, 1}, {20, 20}, {1, 0, 0, 1});
    desktop->draw(*engine);
    // The process number keeps test processes running at the same time from writing to the same
    // file.
    std::string path = (std::filesystem::temp_directory_path() / ("ht_screenshot_" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(desktop->saveScreenshot(path, error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file holds, which the four-byte steps in pixel() rely
    // on.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    auto pixel = [&](int x, int y) {
        const unsigned char* p = png + (y * w + x) * 4;
        return Pixel{p[0], p[1], p[2]};
    };
    // Rows count from the top here, unlike in at(). The red square hangs in the top-left corner,
    // so an upside-down file would swap this result with the next.
    EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0}));  // the top-left corner
    EXPECT_TRUE(near(pixel(2, 97), {0, 0, 0}));
    // The fourth byte is the first pixel's alpha: the picture must be saved opaque.
    EXPECT_EQ(png[3], 255);
    stbi_image_free(png);
    std::filesystem::remove(path);
}

TEST_F(InterfaceDraw, TheMouseClicksButtonsThroughTheWindow) {
    registerGameOnce();
    // The scripts' static fields outlive the engine of an earlier test, so they are reset before
    // the scene is loaded.
    RootScript::ResetClassFields();
    HT_OPEN_OR_SKIP(640, 360);
    engine->loadSceneNow(0);  // the world map
    ASSERT_TRUE(desktop->pollEvents(*engine));
    EXPECT_EQ(engine->screen().width(), 640);  // the screen is the drawable, in pixels
    EXPECT_EQ(engine->screen().height(), 360);
    engine->step(1.0f / 60);  // the map lays out its interface for the window
    Button* start = engine->find("HUD/Canvas/LineTop/SettingsButton")->getComponent<Button>();
    Vec2 centre = start->node().getComponent<RectTransform>()->screenPosition();
    // Sends the click the way a real one travels: into SDL's queue, from there into the engine's
    // input by pollEvents, and to the button in the next step. A failed ASSERT in here leaves the
    // lambda, not the test.
    auto push = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(centre.x);
        e.button.y = 360 - static_cast<int>(centre.y);  // SDL counts from the top
        SDL_PushEvent(&e);
        ASSERT_TRUE(desktop->pollEvents(*engine));
        engine->step(1.0f / 60);
    };
    push(SDL_MOUSEBUTTONDOWN);
    EXPECT_TRUE(engine->input().mouseButtonHeld());
    // A press alone is no click; the count goes up on the release over the same button.
    EXPECT_EQ(start->clickCount(), 0);
    push(SDL_MOUSEBUTTONUP);
    EXPECT_EQ(start->clickCount(), 1);
}

TEST_F(InterfaceDraw, ThePauseButtonAndHealthShowOverTheBlackBarsOfASpeech) {
    registerGameOnce();
    RootScript::ResetClassFields();
    HT_OPEN_OR_SKIP(1280, 720);
    engine->loadSceneNow(1);  // the tutorial: its companion speaks first
    SceneNode* bars = engine->find("HUD/Canvas/Blackbars");
    ASSERT_NE(bars, nullptr);
    // Waits for the speech instead of counting on a fixed frame, but gives up after 600 frames,
    // ten seconds of play.
    for (int i = 0; i < 600 && !bars->activeInHierarchy(); ++i) engine->step(1.0f / 60);
    ASSERT_TRUE(bars->activeInHierarchy()) << "the speech shows the bars";
    for (int i = 0; i < 30; ++i) engine->step(1.0f / 60);
    draw();
    auto centreOf = [&](const char* path) {
        Vec2 c[4];
        engine->find(path)->getComponent<RectTransform>()->screenCorners(c);
        // Corners 0 and 2 lie opposite each other, so halfway between them is the centre.
        return (c[0] + c[2]) * 0.5f;
    };
    // The upper bar takes the top tenth of the window, from y = 648 to 720.
    const float barBottom = 720 * 0.9f;
    // Beside the pause button's sign, and the middle of the first health point.
    struct Probe {
        const char* path;
        float dx;
    } probes[] = {{"HUD/Canvas/SafeArea/PauseButton", -25}, {"HUD/Canvas/SafeArea/Health/PointHolder1/Point", 0}};
    for (const Probe& probe : probes) {
        Vec2 c = centreOf(probe.path);
        // If the element's centre lies below the bar, the probe moves up to y = 652, as a bright
        // pixel under the bar would say nothing about what is drawn over it.
        float y = std::max(c.y, barBottom + 4);  // within the top bar
        EXPECT_GT(at(c.x + probe.dx, y).brightness(), 60) << probe.path << " shows over the bar";
    }
    // Without this, the bright probes could also come from a bar that was never drawn.
    EXPECT_LT(at(640, 715).brightness(), 10) << "the bar itself is black";
}

}  // namespace
}  // namespace ht::testing
