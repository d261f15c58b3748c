#pragma once
// The interface drawn over the world, as data: rectangles anchored in their parents, canvases,
// images, labels with simple mark-up, groups with opacity and buttons bound to operations.
// Everything is in screen pixels from the bottom-left corner. A node's own position is not
// used here: its RectTransform places it; its local rotation and scale turn and scale it
// about its pivot, together with everything under it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/text_fit.hpp"

namespace ht {

class ComponentRegistry;

// --- Rectangles ------------------------------------------------------------------------------------

enum class RectAxis { Horizontal, Vertical };

/// A rectangle placed in its parent's rectangle: the parent is the RectTransform of the
/// nearest ancestor node that has one, or else the screen; a node with a Canvas always
/// covers the whole screen. The anchors are fractions 0..1 of the parent; the corners of the
/// rectangle lie sizeDelta (in total) beyond the anchors, and the pivot lies anchoredPosition
/// away from the anchors' point at the pivot's fraction.
class RectTransform final : public Component {
public:
    HT_COMPONENT(RectTransform)
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Point the rectangle turns and scales about, as fractions 0..1 of the rectangle.
    Vec2 pivot{0.5f, 0.5f};
    /// Pixels from the anchors' reference point to the pivot.
    Vec2 anchoredPosition;
    /// Pixels added to the anchors' span (with equal anchors: the size).
    Vec2 sizeDelta{100, 100};

    /// The rectangle these fields give inside a parent rectangle, in the parent's units.
    Rect rectIn(const Rect& parent) const;
    /// The parent's rectangle in screen pixels (before any turning or scaling).
    Rect parentRect() const;
    /// This rectangle relative to the parent rectangle's bottom-left corner, in pixels.
    Rect rect() const;
    /// This rectangle in screen pixels, before any turning or scaling.
    Rect screenRect() const;
    Vec2 size() const;
    /// Changes sizeDelta so that the size along axis becomes pixels.
    void setSizeWithCurrentAnchors(RectAxis axis, float pixels);
    /// Sets the anchors (and clears the offsets) so that the rectangle covers min..max of its parent.
    void stretch(Vec2 min = {0, 0}, Vec2 max = {1, 1});

    /// Where a point of screenRect()'s plane shows on the screen once this rectangle and its
    /// ancestors are turned and scaled.
    Vec2 layoutToScreen(Vec2 layoutPoint) const;
    /// The inverse of layoutToScreen (returns false when a scale of 0 flattens the rectangle).
    bool screenToLayout(Vec2 screenPoint, Vec2& layoutPoint) const;
    /// The shown corners: bottom-left, bottom-right, top-right, top-left.
    void screenCorners(Vec2 (&corners)[4]) const;
    bool containsScreenPoint(Vec2 screenPoint) const;
    /// The pivot as shown on the screen, in pixels.
    Vec2 screenPosition() const;
    /// Moves anchoredPosition so that the pivot shows at the screen point.
    void setScreenPosition(Vec2 screenPoint);
    /// Turn about the view axis in degrees (counter-clockwise), from the node's local rotation.
    float rotationDegrees() const;
};

/// The anchors that cover a rectangle of the screen (as fractions of its size).
struct Anchors {
    Vec2 min, max;
};
/// The screen's safe area as anchors.
Anchors safeAreaAnchors(const Screen& screen);
/// Stretches the rectangle over the screen's safe area (meant for a child of a canvas).
void fitToSafeArea(RectTransform& rect, const Screen& screen);

// --- Canvases, groups, images ----------------------------------------------------------------------

/// The root of an interface tree, drawn over the whole screen after every camera. Canvases
/// draw in increasing sortingOrder (among equals, the later enabled on top); within one,
/// children draw after their parent and in child order, so later ones are on top. A canvas
/// below another canvas's node is a tree of its own.
class Canvas final : public Component {
public:
    HT_COMPONENT(Canvas)
    int sortingOrder = 0;

    /// Every enabled canvas, bottom-most first.
    static const std::vector<Canvas*>& inDrawOrder();
    /// Interface input runs before every per-frame step, the hub's included.
    int executionOrder() const override { return kInputOrder; }
    static constexpr int kInputOrder = -1000000;

    void onEnable() override;
    void onDisable() override;
    /// Presses and clicks buttons (once per frame, whichever canvas runs first).
    void update() override;
};

/// Opacity and input of a subtree. Groups multiply up the hierarchy.
class CanvasGroup : public Component {
public:
    HT_COMPONENT(CanvasGroup)
    /// Opacity 0..1.
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

/// Product of the alphas of the enabled groups on the node and its ancestors.
float effectiveAlpha(const SceneNode& node);
/// False when an enabled group on the node or an ancestor is not interactable.
bool effectiveInteractable(const SceneNode& node);
/// False when an enabled group on the node or an ancestor does not block raycasts.
bool effectiveBlocksRaycasts(const SceneNode& node);

/// A picture filling its rectangle; the shown opacity is color.a × effectiveAlpha(node).
class Image : public Component {
public:
    HT_COMPONENT(Image)
    enum FillMethod : int { Simple = 0, Horizontal = 1, Radial360 = 2 };

    Rgba color = Rgba::white();
    /// Picture by name; empty: a plain rectangle of color.
    std::string sprite;
    int fillMethod = Simple;
    /// Part shown, 0..1.
    float fillAmount = 1;
    /// Horizontal: from the left (0) or the right (1). Radial360: from the bottom (0), the
    /// right (1), the top (2) or the left (3).
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// Takes part in choosing what a touch hits.
    bool raycastTarget = true;

    /// The shown part of full for a horizontal fill (full itself otherwise).
    Rect filledRect(const Rect& full) const;
    /// Start angle and signed sweep in degrees (counter-clockwise from +x) of a radial fill.
    struct Arc {
        float startDegrees, sweepDegrees;
    };
    Arc radialArc() const;
};

// --- Text ----------------------------------------------------------------------------------------------

/// A piece of text of one size and colour, within one line.
struct TextRun {
    std::string text;
    float size = 0;
    Rgba color;
};
/// The runs of a line: runs[firstRun] .. runs[firstRun + runCount - 1].
struct TextLine {
    int firstRun = 0;
    int runCount = 0;
};
struct RichText {
    std::vector<TextRun> runs;
    /// At least one line; an empty line has no runs.
    std::vector<TextLine> lines;
};

/// Splits text into lines at "\n" and, when markup is true, into runs by the tags
/// <size=N>…</size> (N pixels) and <color=#RRGGBB>…</color> or #RRGGBBAA (the tag's colour
/// replaces the base one; #RRGGBB keeps the enclosing alpha). Tags nest; an unclosed tag lasts to the end; a closing tag with
/// nothing open is dropped; anything else in angle brackets stays as text.
void parseRichText(std::string_view text, float baseSize, Rgba baseColor, bool markup, RichText& out);

/// Width in pixels of a piece of UTF-8 text at a font size in pixels.
using TextMeasure = std::function<float(std::string_view text, float fontSize)>;
/// A measure that gives every character advance × fontSize pixels.
TextMeasure fixedAdvanceMeasure(float advancePerFontSize);
/// The measure labels use; the text backend installs the font's real one.
const TextMeasure& textMeasure();
void setTextMeasure(TextMeasure measure);
/// Width of the widest line and the height of all lines (each the size of its largest run,
/// or baseSize when empty, × lineSpacing), in pixels.
Vec2 preferredTextSize(const RichText& text, float baseSize, float lineSpacing, const TextMeasure& measure);

/// Text in its rectangle. alignment is a TextAnchor value (UpperLeft .. LowerRight).
class Label : public Component {
public:
    HT_COMPONENT(Label)
    std::string text;
    Rgba color = Rgba::white();
    /// Glyph size in pixels.
    int fontSize = 14;
    int alignment = TextAnchor::UpperLeft;
    /// Reads <size> and <color> tags.
    bool richText = true;
    /// Line height as a multiple of the font size.
    float lineSpacing = 1;
    /// A copy of the text drawn behind it in this colour (alpha 0: none), shadowOffset pixels
    /// away, so light text reads over a light background. It fades with the text.
    Rgba shadowColor = Rgba::clear();
    Vec2 shadowOffset{2, -2};
    /// Takes part in choosing what a touch hits (off: text rarely should swallow a touch).
    bool raycastTarget = false;
    /// Lines wider than the rectangle break at spaces.
    bool wrap = true;
    /// Text still too large for the rectangle shrinks, every size in it alike, to no less than
    /// this part of its sizes (1: it never shrinks).
    float minFontScale = 0.75f;

    void parse(RichText& out) const;
    /// The text parsed and fitted into the node's rectangle, as drawn with glyphs pixelScale
    /// times the layout's size (a label on a scaled interface).
    TextFit layOut(RichText& out, float pixelScale = 1) const;
    /// How large the glyphs of a label in this rectangle are drawn, per pixel of its plane: the
    /// scale it shows at (its own and its ancestors'), or 1 when within 2 % of it.
    static float glyphScaleOf(const RectTransform& rect);
    /// Size of the text in pixels with textMeasure().
    Vec2 preferredSize() const;

private:
    /// The parse preferredSize measures, kept so that measuring again does not allocate.
    mutable RichText measured_;
};

// --- Buttons -----------------------------------------------------------------------------------------

/// Named operations that scene data binds buttons to: "ComponentType.Operation", called on a
/// component of that type. Game components register theirs once, for instance
/// ButtonOperations::add<PauseMenuScript>("TogglePause", &PauseMenuScript::TogglePause).
class ButtonOperations {
public:
    using Operation = std::function<void(Component&)>;
    static void add(const std::string& qualifiedName, Operation operation);
    template <class T>
    static void add(const std::string& operationName, void (T::*method)()) {
        add(std::string(T::kTypeName) + "." + operationName,
            [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }
    /// The operation registered under "ComponentType.Operation", or nullptr.
    static const Operation* find(std::string_view qualifiedName);
};

/// Something to press. A touch that goes down on it and comes up over it clicks it.
/// onClick entries are "ComponentType.Operation", called on the first such component of the
/// button's node or else of its nearest ancestor that has one (so templates need no paths),
/// or "Node/Path:ComponentType.Operation", on the node found from the scene's roots.
class Button : public Component {
public:
    HT_COMPONENT(Button)
    bool interactable = true;
    std::vector<std::string> onClick;

    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    /// Calls the onClick operations, then the listeners (also when not interactable: the
    /// caller decides). Unresolved entries are logged.
    void click();
    /// Every onClick entry names a registered operation and a component that is there.
    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;
    /// Interactable here and in every group above.
    bool isInteractable() const;
    /// Clicks since creation.
    int clickCount() const { return clickCount_; }

    /// A touch went down on, or clicked, an interactable button in this frame: the tap is not
    /// the game's.
    static bool claimedTapThisFrame();

private:
    std::vector<std::function<void()>> listeners_;
    int clickCount_ = 0;
};

/// The top-most raycast target (an Image or Label) under a screen point over every canvas,
/// or nullptr.
SceneNode* interfaceNodeAt(Vec2 screenPoint);
/// The interactable button that a touch at the screen point would press, or nullptr (also
/// when something that is not a button lies on top).
Button* buttonAt(Vec2 screenPoint);

/// Registers RectTransform, Canvas, CanvasGroup, Image, Label and Button.
void registerInterfaceComponents(ComponentRegistry& registry);

}  // namespace ht
