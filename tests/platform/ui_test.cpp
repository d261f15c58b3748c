// The interface: rectangles, safe area, mark-up, opacity, buttons and taps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui.hpp"
#include "support/allocation_count.hpp"

namespace ht {
namespace {

// Checks the interface layer from plain values up to whole frames: rectangle layout, rich text
// parsing and fitting, opacity, image fills and button clicks. Layout tests build a small tree of
// nodes under a canvas in a fresh engine and compare screen rectangles, with the origin at the
// bottom left and y pointing up. Text tests parse mark-up into lines and runs, then measure or fit
// them with a replaceable measure of character widths. Button tests put a touch or mouse state
// into the engine's input and step one frame, after which the click count and the tap claim can be
// read.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// Allows a hundredth of a unit on each axis, ten times what the rectangle check above allows.
void expectPoint(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f);
    EXPECT_NEAR(actual.y, expected.y, 1e-2f);
}

// Adds the component and fills in its five layout fields in one call. The node owns the component,
// so the returned reference is good only as long as the node is.
RectTransform& rectOn(SceneNode& node, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                      Vec2 sizeDelta) {
    RectTransform& rt = node.addComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.anchoredPosition = anchoredPosition;
    rt.sizeDelta = sizeDelta;
    return rt;
}

// --- Rectangles -----------------------------------------------------------------------------------

TEST(RectTransform, ACornerAnchoredRectangleStaysInItsCornerAtAnyScreenSize) {
    Engine engine;
    SceneNode& canvas = engine.createNode("Canvas");
    canvas.addComponent<Canvas>();
    // Anchors and pivot all sit at the parent's top right, so the offset is measured from that
    // corner. The left edge is w - 20 - 100 = w - 120 and the bottom edge h - 10 - 50 = h - 60.
    RectTransform& pause = rectOn(canvas.addChild("Pause"), {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {100, 50});
    const int sizes[][2] = {{1280, 720}, {800, 600}, {2400, 1080}};
    for (const auto& size : sizes) {
        engine.screen().setSize(size[0], size[1]);
        float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
        expectRect(pause.screenRect(), {w - 120, h - 60, 100, 50});
    }
}

TEST(RectTransform, StretchedAnchorsFollowTheParentAndNest) {
    Engine engine;
    engine.screen().setSize(1000, 500);
    SceneNode& canvas = engine.createNode("Canvas");
    canvas.addComponent<Canvas>();
    // With stretched anchors sizeDelta is added to the parent's size: 1000 - 40 = 960 wide and 500
    // - 20 = 480 high. The centred pivot splits the difference into margins of 20 and 10.
    RectTransform& panel = rectOn(canvas.addChild("Panel"), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20});
    expectRect(panel.screenRect(), {20, 10, 960, 480});
    // A plain node in between does not count as a parent rectangle.
    SceneNode& group = panel.node().addChild("Group");
    // The anchors span the right half of the panel, from x = 20 + 480 = 500 and 480 wide. The
    // offset of 10 moves it to 510.
    RectTransform& half = rectOn(group.addChild("RightHalf"), {0.5f, 0}, {1, 1}, {0, 0}, {10, 0}, {0, 0});
    expectRect(half.screenRect(), {510, 10, 480, 480});
    // Unlike screenRect, this is measured from the parent rectangle's bottom-left corner: 510 - 20
    // = 490 and 10 - 10 = 0.
    expectRect(half.rect(), {490, 0, 480, 480});
    // The pivot is on the left edge, so the left side stays at 510 and only the right side moves.
    half.setSizeWithCurrentAnchors(RectAxis::Horizontal, 100);
    EXPECT_NEAR(half.size().x, 100, 1e-3f);
    expectRect(half.screenRect(), {510, 10, 100, 480});
}

TEST(RectTransform, ACanvasCoversTheScreenWhateverItsFields) {
    Engine engine;
    SceneNode& canvas = engine.createNode("Canvas");
    canvas.addComponent<Canvas>();
    // The anchors, offset, size and the turn below would each move or shrink an ordinary
    // rectangle. On a canvas node they have no effect, and the result is the default 1280 × 720
    // screen.
    RectTransform& root = rectOn(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 30}, {10, 10});
    canvas.setEulerAngles({0, 0, 45});
    expectRect(root.screenRect(), {0, 0, 1280, 720});
    Vec2 corners[4];
    root.screenCorners(corners);
    // Corners run from the bottom left at index 0 to the top right at index 2.
    expectPoint(corners[2], {1280, 720});
}

TEST(RectTransform, TurnsAndScalesAboutItsPivotWithEverythingBelow) {
    Engine engine;
    SceneNode& canvas = engine.createNode("Canvas");
    canvas.addComponent<Canvas>();
    // A 200 × 20 bar centred on the screen, turned a quarter counter-clockwise.
    RectTransform& bar = rectOn(canvas.addChild("Bar"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 20});
    bar.node().setLocalEulerAngles({0, 0, 90});
    EXPECT_NEAR(bar.rotationDegrees(), 90, 1e-3f);
    Vec2 corners[4];
    bar.screenCorners(corners);
    // From the centre (640, 360) this corner lies at (-100, -10). A quarter turn counter-clockwise
    // makes (x, y) into (-y, x), here (10, -100), which gives (650, 260).
    expectPoint(corners[0], {650, 260});  // the bottom-left corner turned to the bottom-right
    // The point 90 above the centre is inside because the bar now reaches 100 upwards. The point
    // 90 to the right would be inside the unturned bar, but the turned one reaches only 10
    // sideways.
    EXPECT_TRUE(bar.containsScreenPoint({640, 450}));
    EXPECT_FALSE(bar.containsScreenPoint({730, 360}));
    // A child at the bar's right end follows the turn; doubling the bar's scale doubles its offset.
    RectTransform& tip = rectOn(bar.node().addChild("Tip"), {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // The tip's offset of (100, 0) turns into (0, 100), so y is 360 + 100 = 460. With the scale
    // doubled the offset is 200 and y is 560.
    expectPoint(tip.screenPosition(), {640, 460});
    bar.node().setLocalScale({2, 2, 1});
    expectPoint(tip.screenPosition(), {640, 560});
    // The parent is turned and scaled by two, so the setter has to undo both to find the local
    // position that lands on this screen point.
    tip.setScreenPosition({600, 400});
    expectPoint(tip.screenPosition(), {600, 400});
}

TEST(SafeArea, BecomesAnchorsThatCoverIt) {
    Engine engine;
    engine.screen().setSize(1000, 500);
    engine.screen().setSafeArea({50, 0, 900, 480});
    // Anchors are fractions of the screen: 50 / 1000 = 0.05 on the left, (50 + 900) / 1000 = 0.95
    // on the right and 480 / 500 = 0.96 at the top.
    Anchors anchors = safeAreaAnchors(engine.screen());
    expectPoint(anchors.min, {0.05f, 0});
    expectPoint(anchors.max, {0.95f, 0.96f});
    SceneNode& canvas = engine.createNode("Canvas");
    canvas.addComponent<Canvas>();
    RectTransform& safe = canvas.addChild("SafeArea").addComponent<RectTransform>();
    fitToSafeArea(safe, engine.screen());
    // Anchors alone are not enough for this: any offset or extra size left on the component would
    // move the result away from the safe area.
    expectRect(safe.screenRect(), {50, 0, 900, 480});
}

// --- Rich text ----------------------------------------------------------------------------------------

std::string hex(Rgba c) {
    // Eight hex digits and the closing null need nine bytes.
    char out[12];
    // Rounds to the nearest step and does not cut off: an alpha of 0.25 is 63.75 of 255 and
    // becomes 64, written 40. The expected strings below depend on that.
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    return out;
}

/// Lines separated by " / ", runs by spaces, each run as [text|size|rrggbbaa].
std::string describe(const RichText& text) {
    std::string out;
    for (size_t l = 0; l < text.lines.size(); ++l) {
        if (l > 0) out += " / ";
        const TextLine& line = text.lines[l];
        // A line holds no text itself, only a range in the run list shared by all lines. An empty
        // line has no runs and adds nothing, so two separators then stand next to each other.
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const TextRun& run = text.runs[static_cast<size_t>(r)];
            if (r > line.firstRun) out += " ";
            out += "[" + run.text + "|" + std::to_string(static_cast<int>(run.size)) + "|" + hex(run.color) + "]";
        }
    }
    return out;
}

TEST(RichText, ParsesSizeAndColourTagsAndKeepsEverythingElse) {
    const Rgba white = Rgba::white();
    // Tags nest, and a closing tag brings back the style outside it; an unclosed tag lasts to the
    // end and a stray closing tag vanishes. Unknown tags and tags with a value that cannot be
    // used, such as a size of 0 or five colour digits, stay in the text as written. Neighbouring
    // pieces that end up with the same style become one run, as in "samecolour".
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"plain", "[plain|14|ffffffff]"},
        {"", ""},
        {"a<size=20>b</size>c", "[a|14|ffffffff] [b|20|ffffffff] [c|14|ffffffff]"},
        {"<size=20><color=#ff0000>x</color>y</size>z", "[x|20|ff0000ff] [y|20|ffffffff] [z|14|ffffffff]"},
        {"<color=#00FF0080>half</color>", "[half|14|00ff0080]"},
        {"<color=#123456>a<color=#abcdef>b</color>c</color>", "[a|14|123456ff] [b|14|abcdefff] [c|14|123456ff]"},
        {"same<color=#ffffff>colour</color>", "[samecolour|14|ffffffff]"},
        {"<size=20>open", "[open|20|ffffffff]"},
        {"</color>x</size>y", "[xy|14|ffffffff]"},
        {"<b>bold</b>", "[<b>bold</b>|14|ffffffff]"},
        {"<size=abc>x", "[<size=abc>x|14|ffffffff]"},
        {"<size=0>x", "[<size=0>x|14|ffffffff]"},
        {"<color=#12345>x", "[<color=#12345>x|14|ffffffff]"},
        {"<color=red>x", "[<color=red>x|14|ffffffff]"},
        {"a < b <size=3", "[a < b <size=3|14|ffffffff]"},
        {"<<size=20>x", "[<|14|ffffffff] [x|20|ffffffff]"},
        {"a\n\nb", "[a|14|ffffffff] /  / [b|14|ffffffff]"},
        {"<size=20>a\nb</size>c", "[a|20|ffffffff] / [b|20|ffffffff] [c|14|ffffffff]"},
    };
    // One object serves all cases, so anything a parse failed to clear would show up in the next
    // description.
    RichText parsed;
    for (const Case& c : cases) {
        parseRichText(c.source, 14, white, true, parsed);
        EXPECT_EQ(describe(parsed), c.expected) << c.source;
        // Even the empty source yields one line, with no runs in it.
        EXPECT_GE(parsed.lines.size(), 1u);
    }
    // A fading label fades its coloured words too; a tag with its own alpha keeps it.
    parseRichText("a<color=#F1C51A>x<color=#00FF0080>y</color></color>", 14, {1, 1, 1, 0.25f}, true, parsed);
    // Six colour digits carry no alpha, so x takes the label's 0.25, written 40. The eight digits
    // around y bring their own 80, which is used unchanged.
    EXPECT_EQ(describe(parsed), "[a|14|ffffff40] [x|14|f1c51a40] [y|14|00ff0080]");
    // With mark-up switched off the tag is ordinary text, but the line break still splits the
    // text.
    parseRichText("<size=20>a\nb", 14, white, false, parsed);
    EXPECT_EQ(describe(parsed), "[<size=20>a|14|ffffffff] / [b|14|ffffffff]");
}

TEST(RichText, ParsingAgainIntoTheSameTextAllocatesNothing) {
    // A label whose score or colour changes every frame is parsed again every frame.
    RichText parsed;
    const Rgba white = Rgba::white();
    parseRichText("a long first run of words <color=#ff0000>and a long red run</color>\nsecond line", 14, white, true, parsed);
    // The two parses before the count let the run and line storage grow. The counted text has the
    // same number of runs and lines, and none of its runs is longer than the longest earlier one
    // in its place, so the existing buffers are enough.
    parseRichText("score 123,456,789 so far <color=#00ff00>and a long green one</color>\nsecond line", 14, white, true, parsed);
    ht::testing::startCountingAllocations();
    parseRichText("score 123,456,790 so far <color=#0000ff>and a long blue run</color>\nsecond line", 14, {1, 1, 1, 0.5f}, true, parsed);
    // The count is stopped before the later checks, whose own allocations would otherwise be
    // included.
    EXPECT_EQ(ht::testing::stopCountingAllocations(), 0);
    ASSERT_EQ(parsed.runs.size(), 3u);
    EXPECT_EQ(parsed.runs[0].text, "score 123,456,790 so far ");
    EXPECT_EQ(parsed.runs[1].text, "and a long blue run");
    EXPECT_EQ(parsed.runs[2].text, "second line");
    EXPECT_EQ(parsed.lines.size(), 2u);
}

TEST(RichText, PreferredSizeAddsLinesAndMeasuresCharacters) {
    // Every character is half its size wide, so at size 10 "abcd" measures 4 × 5 = 20.
    TextMeasure measure = fixedAdvanceMeasure(0.5f);
    RichText parsed;
    struct Case {
        const char* source;
        float lineSpacing;
        // The width is that of the widest line and the height is the sum of the lines, each as
        // high as its own size: 10 + 20 = 30, or 45 at a spacing of 1.5. Empty lines count with
        // the base size, so "a\n\n" is three lines and 30 high.
        Vec2 expected;
    } cases[] = {
        {"abcd", 1, {20, 10}},
        {"ab\n<size=20>c</size>", 1, {10, 30}},
        {"ab\n<size=20>c</size>", 1.5f, {10, 45}},
        {"\xC3\xA9t\xC3\xA9", 1, {15, 10}},  // three characters in five bytes
        {"a\n\n", 1, {5, 30}},
    };
    for (const Case& c : cases) {
        parseRichText(c.source, 10, Rgba::white(), true, parsed);
        expectPoint(preferredTextSize(parsed, 10, c.lineSpacing, measure), c.expected);
    }
}

TEST(Label, MeasuresWithTheInstalledMeasure) {
    Label label;
    label.text = "<size=30>ab</size>";
    label.fontSize = 10;
    TextMeasure original = textMeasure();
    // Counts bytes at full size, unlike the default with its half width. Two letters at 30 give 60
    // here and 30 with the default.
    setTextMeasure([](std::string_view text, float size) { return static_cast<float>(text.size()) * size; });
    expectPoint(label.preferredSize(), {60, 30});
    // The measure is shared by the whole process, so it is put back for the tests that rely on the
    // default. The same label then gives a new width, which shows that it measures on each call.
    setTextMeasure(original);
    expectPoint(label.preferredSize(), {30, 30});
}

TEST(TextFit, BreaksAtSpacesThenShrinksAndKeepsTheReadingStartOnTop) {
    // The default measure: every character half its size wide, so "aa bb" at 10 is 25 wide.
    struct Case {
        const char* source;
        // A side of zero sets no limit: the last case stays on one line at full size.
        Vec2 box;
        // A break swallows the spaces around it, so "aa  bb" splits into "aa" and "bb" with no
        // blanks left over.
        std::vector<std::string> lines;
        // The ten letters are 50 wide and cannot be broken. A box of 40 needs a scale of 0.8,
        // which is allowed; a box of 20 would need 0.4, so the scale stops at the lower limit and
        // the text does not fit. Two lines are 20 high, so a box 15.5 high needs 0.775.
        bool shrinks, fits;
    } cases[] = {
        {"aa bb", {100, 20}, {"aa bb"}, false, true},
        {"aa bb cc", {25, 100}, {"aa bb", "cc"}, false, true},
        {"aa  bb\ncc", {20, 100}, {"aa", "bb", "cc"}, false, true},
        // Hebrew comes in visual order: the words read first are at the end.
        {"\xD7\x90\xD7\x90 \xD7\x91\xD7\x91 \xD7\x92\xD7\x92", {25, 100},
         {"\xD7\x91\xD7\x91 \xD7\x92\xD7\x92", "\xD7\x90\xD7\x90"}, false, true},
        {"abcdefghij", {40, 100}, {"abcdefghij"}, true, true},
        {"aa bb cc", {25, 15.5f}, {"aa bb", "cc"}, true, true},
        {"abcdefghij", {20, 100}, {"abcdefghij"}, true, false},
        {"a <size=20>bb</size> cc", {30, 100}, {"a bb", "cc"}, false, true},
        {"aa bb cc", {0, 0}, {"aa bb cc"}, false, true},
    };
    for (const Case& c : cases) {
        RichText text;
        parseRichText(c.source, 10, Rgba::white(), true, text);
        TextFitRules rules;
        rules.baseSize = 10;
        rules.minScale = 0.75f;
        // Breaks the lines inside text itself and returns only the scale and whether it fits, so
        // the lines are read from text afterwards.
        TextFit fit = fitRichText(text, c.box, rules);
        std::vector<std::string> lines;
        for (const TextLine& line : text.lines) {
            std::string s;
            // A line can consist of several runs, such as "a " and the larger "bb", so they are
            // joined before the comparison.
            for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) s += text.runs[static_cast<size_t>(r)].text;
            lines.push_back(s);
        }
        EXPECT_EQ(lines, c.lines) << c.source;
        EXPECT_EQ(fit.scale < 1, c.shrinks) << c.source << " " << fit.scale;
        EXPECT_GE(fit.scale, 0.75f) << c.source;
        EXPECT_EQ(fit.fits, c.fits) << c.source;
        if (fit.fits) {
            // The text is measured again at the returned scale, so the fit is checked by size and
            // not just taken from the flag. Half a unit of excess is allowed.
            Vec2 size = measuredTextSize(text, 10 * fit.scale, 1, 1);
            EXPECT_TRUE(c.box.x <= 0 || size.x <= c.box.x + 0.5f) << c.source;
            EXPECT_TRUE(c.box.y <= 0 || size.y <= c.box.y + 0.5f) << c.source;
        }
    }
}

// --- Opacity and fill --------------------------------------------------------------------------------------

TEST(CanvasGroup, AlphaMultipliesUpTheHierarchy) {
    Engine engine;
    SceneNode& root = engine.createNode("Menu");
    SceneNode& panel = root.addChild("Panel");
    SceneNode& text = panel.addChild("Text");
    root.addComponent<CanvasGroup>().alpha = 0.5f;
    CanvasGroup& inner = panel.addComponent<CanvasGroup>();
    inner.alpha = 0.4f;
    // Both groups above the text count: 0.5 × 0.4 = 0.2. The root has only its own 0.5, since
    // groups further down do not affect it.
    EXPECT_NEAR(effectiveAlpha(text), 0.2f, 1e-6f);
    EXPECT_NEAR(effectiveAlpha(root), 0.5f, 1e-6f);
    // A disabled group drops out of the product instead of making it zero, so only the root's 0.5
    // is left.
    inner.setEnabled(false);
    EXPECT_NEAR(effectiveAlpha(text), 0.5f, 1e-6f);
    inner.setEnabled(true);
    // Switching off interaction works downwards only: the text below the group is blocked and the
    // root above it is not.
    inner.interactable = false;
    EXPECT_FALSE(effectiveInteractable(text));
    EXPECT_TRUE(effectiveInteractable(root));
}

TEST(Image, FillsHorizontallyAndRadially) {
    Image image;
    image.fillMethod = Image::Horizontal;
    image.fillAmount = 0.25f;
    // A quarter of the 200 width is 50, kept at the left edge. With origin 1 the same 50 lies at
    // the right edge, from 10 + 200 - 50 = 160.
    expectRect(image.filledRect({10, 20, 200, 50}), {10, 20, 50, 50});
    image.fillOrigin = 1;
    expectRect(image.filledRect({10, 20, 200, 50}), {160, 20, 50, 50});
    image.fillMethod = Image::Radial360;
    struct Case {
        int origin;
        bool clockwise;
        // Degrees run counter-clockwise from the right, so origins 0 to 3 start at the bottom,
        // right, top and left. The fill amount is still 0.25, which makes a sweep of 90, negative
        // when clockwise.
        float start, sweep;
    } cases[] = {{0, true, 270, -90}, {1, false, 0, 90}, {2, true, 90, -90}, {3, false, 180, 90}};
    for (const Case& c : cases) {
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        Image::Arc arc = image.radialArc();
        EXPECT_EQ(arc.startDegrees, c.start);
        EXPECT_EQ(arc.sweepDegrees, c.sweep);
    }
}

// --- Buttons ---------------------------------------------------------------------------------------------------

class PauseMenuScript : public Component {
public:
    HT_COMPONENT(PauseMenuScript)
    int toggles = 0;
    // Does nothing but count, so a test can tell a single click from a repeated or a missing one.
    void TogglePause() { ++toggles; }
};
// The component has no fields to offer, so every instance shares one empty table.
const FieldTable& PauseMenuScript::fields() {
    static const FieldTable none;
    return none;
}

// Holds references to nodes and components that belong to the engine, so it must not be used after
// that engine is gone.
struct Hud {
    SceneNode& canvas;
    Button& button;
    PauseMenuScript& menu;
};

/// A canvas with a 100 × 100 pause button centred on the 1280 × 720 screen.
Hud makeHud(Engine& engine) {
    // A click finds its operation by type and name as text, so the operation has to be registered
    // before a button refers to it. Each test registers the same pair again.
    ButtonOperations::add<PauseMenuScript>("TogglePause", &PauseMenuScript::TogglePause);
    SceneNode& canvas = engine.createNode("HUD");
    canvas.addComponent<Canvas>();
    SceneNode& pause = canvas.addChild("Pause");
    // The button covers x from 590 to 690 and y from 310 to 410, which the touch points in the
    // tests are chosen around.
    rectOn(pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    pause.addComponent<Image>();
    Button& button = pause.addComponent<Button>();
    PauseMenuScript& menu = engine.createNode("PauseMenu").addComponent<PauseMenuScript>();
    // The part before the colon names the node, followed by the component type and the operation.
    button.onClick = {"PauseMenu:PauseMenuScript.TogglePause"};
    return {canvas, button, menu};
}

// Plays one frame with exactly one touch. The previous frame's input is cleared first, otherwise
// the old touch would still be there beside the new one, and the button reacts only during the
// step.
void touchFrame(Engine& engine, TouchPhase phase, Vec2 at, int finger = 0) {
    engine.input().clearFrame();
    engine.input().addTouch({finger, phase, at});
    engine.step(1.0f / 60);
}

TEST(Button, ClickCallsBoundOperationsAndListenersAndLogsWhatItCannotCall) {
    Engine engine;
    Hud hud = makeHud(engine);
    // Without a path the nearest of the node and its ancestors with the component answers.
    PauseMenuScript& onCanvas = hud.canvas.addComponent<PauseMenuScript>();
    int heard = 0;
    hud.button.addListener([&] { ++heard; });
    // Two bindings that work are followed by one with an unknown operation and one with an unknown
    // node. Each of the last two adds a log line, and neither keeps the listener from being
    // called.
    hud.button.onClick = {"PauseMenu:PauseMenuScript.TogglePause", "PauseMenuScript.TogglePause",
                          "PauseMenuScript.Missing", "Nowhere:PauseMenuScript.TogglePause"};
    // Taken as a starting point, so lines logged during the set-up do not disturb the count.
    const size_t linesBefore = engine.log().lines().size();
    hud.button.click();
    EXPECT_EQ(hud.menu.toggles, 1);
    EXPECT_EQ(onCanvas.toggles, 1);
    EXPECT_EQ(heard, 1);
    // Now the button's own node has the component too and is nearer than the canvas, so it alone
    // gets the second click and the canvas stays at 1.
    PauseMenuScript& onButton = hud.button.node().addComponent<PauseMenuScript>();
    hud.button.onClick = {"PauseMenuScript.TogglePause"};
    hud.button.click();
    EXPECT_EQ(onButton.toggles, 1);
    EXPECT_EQ(onCanvas.toggles, 1);
    const auto& lines = engine.log().lines();
    ASSERT_EQ(lines.size(), linesBefore + 2);
    EXPECT_NE(lines[linesBefore].find("PauseMenuScript.Missing"), std::string::npos);
    EXPECT_NE(lines[linesBefore + 1].find("Nowhere:"), std::string::npos);
}

TEST(Button, ATouchDownAndUpOverItClicksAndClaimsTheTap) {
    Engine engine;
    Hud hud = makeHud(engine);
    // The press already claims the tap, although the click itself comes only with the release.
    touchFrame(engine, TouchPhase::Began, {620, 380});
    EXPECT_TRUE(Button::claimedTapThisFrame());
    EXPECT_EQ(hud.menu.toggles, 0);
    touchFrame(engine, TouchPhase::Stationary, {620, 380});
    EXPECT_FALSE(Button::claimedTapThisFrame());
    // The finger has moved by 5 on each axis but is still over the button, so the release counts
    // as a click.
    touchFrame(engine, TouchPhase::Ended, {625, 385});
    EXPECT_TRUE(Button::claimedTapThisFrame());
    EXPECT_EQ(hud.menu.toggles, 1);
    // The earlier release used up the press. A second one over the button neither clicks nor
    // claims the tap.
    touchFrame(engine, TouchPhase::Ended, {625, 385});  // no press left to release
    EXPECT_EQ(hud.menu.toggles, 1);
    EXPECT_FALSE(Button::claimedTapThisFrame());
}

TEST(Button, TheMouseStandsInForAFingerWhenNoTouchIsReported) {
    Engine engine;
    Hud hud = makeHud(engine);
    // Three frames make up press, hold and release. The second held frame must not count as a new
    // press, so there is one click in all.
    for (bool held : {true, true, false}) {
        engine.input().clearFrame();
        engine.input().setMouse(held, {640, 360});
        engine.step(1.0f / 60);
    }
    EXPECT_EQ(hud.menu.toggles, 1);
}

TEST(Button, IsNotClickedWhenReleasedElsewhereCoveredOrNotInteractable) {
    struct Case {
        const char* name;
        // Changes the finished scene before the press, so each case differs from a working click
        // in one respect.
        void (*setUp)(Engine&, Hud&);
        Vec2 releaseAt;
        // True only for the release outside: that press does land on the button. In the other
        // cases the button never takes the press, so the tap remains unclaimed.
        bool pressClaims;
    } cases[] = {
        {"released outside", [](Engine&, Hud&) {}, {100, 100}, true},
        {"not interactable", [](Engine&, Hud& h) { h.button.interactable = false; }, {640, 360}, false},
        {"group not interactable",
         [](Engine&, Hud& h) { h.canvas.addComponent<CanvasGroup>().interactable = false; }, {640, 360}, false},
        {"covered by a panel",
         [](Engine&, Hud& h) {
             SceneNode& cover = h.canvas.addChild("Cover");
             cover.addComponent<RectTransform>().stretch();
             // Fully transparent, yet it still catches the touch: what covers a button is decided
             // by the rectangle and not by what can be seen.
             cover.addComponent<Image>().color = Rgba::clear();
         },
         {640, 360}, false},
        {"covered by a higher canvas",
         [](Engine& e, Hud&) {
             SceneNode& top = e.createNode("Fade");
             // The sorting order puts this canvas above the HUD, and its image fills the screen
             // because it sits on the canvas node itself.
             top.addComponent<Canvas>().sortingOrder = 5;
             top.addComponent<RectTransform>();
             top.addComponent<Image>();
         },
         {640, 360}, false},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so no press, node or click count carries over.
        Engine engine;
        Hud hud = makeHud(engine);
        c.setUp(engine, hud);
        touchFrame(engine, TouchPhase::Began, {640, 360});
        EXPECT_EQ(Button::claimedTapThisFrame(), c.pressClaims) << c.name;
        touchFrame(engine, TouchPhase::Ended, c.releaseAt);
        EXPECT_EQ(hud.menu.toggles, 0) << c.name;
        EXPECT_FALSE(Button::claimedTapThisFrame()) << c.name;
    }
}

TEST(Button, ThePassThroughOfAnUncoveredLowerCanvasStillWorks) {
    Engine engine;
    Hud hud = makeHud(engine);
    SceneNode& top = engine.createNode("Overlay");
    top.addComponent<Canvas>().sortingOrder = 5;
    SceneNode& corner = top.addChild("Corner");
    // Only this 50 × 50 corner of the upper canvas has an image. The rest of that canvas lets
    // touches through to the one below.
    rectOn(corner, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
    corner.addComponent<Image>();
    EXPECT_EQ(interfaceNodeAt({10, 10}), &corner);
    EXPECT_EQ(buttonAt({640, 360}), &hud.button);
    // The corner is the topmost thing at this point, but neither it nor its canvas has a button,
    // so there is none to find.
    EXPECT_EQ(buttonAt({10, 10}), nullptr);
}

TEST(InterfaceComponents, AreRegisteredWithTheirFields) {
    ComponentRegistry registry;
    registerInterfaceComponents(registry);
    struct Expected {
        const char* type;
        // The exact number of registered fields, so a component that gains or loses one needs its
        // count changed here as well.
        size_t fieldCount;
    } expected[] = {{"RectTransform", 5}, {"Canvas", 1}, {"CanvasGroup", 3},
                    {"Image", 7},         {"Label", 11}, {"Button", 2}};
    for (const Expected& e : expected) {
        auto component = registry.make(e.type);
        // Stops at a type that was not registered, since the next line would use the null pointer.
        ASSERT_NE(component, nullptr) << e.type;
        EXPECT_EQ(component->fieldTable().size(), e.fieldCount) << e.type;
    }
}

}  // namespace
}  // namespace ht
