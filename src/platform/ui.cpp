/*
 * Places interface rectangles on the screen, parses and measures rich text, finds what lies under
 * a point and turns pointer presses into button clicks. Rectangles are first laid out unturned
 * from their anchors, from the screen inwards; rotations and scales along the chain are then
 * composed into one affine transform, which hit tests undo to compare points in layout space.
 * Enabled canvases stand in a shared list that gives the hit test order, and the first canvas
 * updated in a frame handles that frame's input for them all. A press remembers its button, and a
 * release clicks it only when the same button is found there again. A click runs the operations
 * named in onClick, looked up in a shared table, and then the listeners.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht {

namespace {

// Without an engine a 1280 × 720 screen is assumed, so rectangles can still be worked out when
// nothing is running.
Rect fullScreen() {
    if (!Engine::exists()) return {0, 0, 1280, 720};
    Screen& s = Engine::current().screen();
    return {0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
}

/// x' = a·x + b·y + tx, y' = c·x + d·y + ty.
struct Affine {
    // The defaults are the identity, which ownTransform returns for a canvas and
    // parentChainTransform for a rectangle placed directly in the screen.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    /// outer applied after this.
    Affine then(const Affine& outer) const {
        // The matrix product outer × this; this translation passes through the outer matrix before
        // the outer one is added. Scaling by 2 and then moving by 10 gives a = 2, tx = 10, so x =
        // 3 lands on 16.
        return {outer.a * a + outer.b * c, outer.a * b + outer.b * d, outer.c * a + outer.d * c,
                outer.c * b + outer.d * d, outer.a * tx + outer.b * ty + outer.tx, outer.c * tx + outer.d * ty + outer.ty};
    }
    bool inverse(Affine& out) const {
        // The determinant vanishes when a scale is 0 or a turn shows the rectangle edge-on. There
        // is no way back from the screen then, and out is left untouched.
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return false;
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone in the inverted axes: with a = d = 2 and tx = 10 the inverse
        // has ia = 0.5 and tx = -5, which takes 16 back to 3.
        out = {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
        return true;
    }
};

bool hasCanvas(const SceneNode& node) { return node.getComponent<Canvas>() != nullptr; }

/// The RectTransform this one is placed in; nullptr when the parent is the screen.
const RectTransform* parentRectTransform(const RectTransform& rt) {
    // A canvas is placed in the screen even when its node sits below other rectangles.
    if (hasCanvas(rt.node())) return nullptr;
    for (SceneNode* n = rt.node().parent(); n; n = n->parent()) {
        // The rectangle is looked for before the canvas, so a canvas that has a RectTransform
        // serves as the parent of what it holds. Nodes with neither component are passed over.
        if (auto* parent = n->getComponent<RectTransform>()) return parent;
        if (hasCanvas(*n)) return nullptr;
    }
    return nullptr;
}

Vec2 pivotPoint(const RectTransform& rt, const Rect& r) { return {r.x + rt.pivot.x * r.width, r.y + rt.pivot.y * r.height}; }

/// The node's own turn and scale about the pivot of its rectangle on screen; a canvas's
/// rectangle is never turned.
Affine ownTransform(const RectTransform& rt, const Rect& onScreen) {
    if (hasCanvas(rt.node())) return {};
    Quat q = rt.node().localRotation();
    Vec3 s = rt.node().localScale();
    // The full rotation seen straight on, so turns about x or y foreshorten the rectangle.
    Vec3 xAxis = q * Vec3(s.x, 0, 0), yAxis = q * Vec3(0, s.y, 0);
    // The turned and scaled axes become the columns of the matrix; their z parts are dropped.
    Affine m{xAxis.x, yAxis.x, xAxis.y, yAxis.y, 0, 0};
    Vec2 p = pivotPoint(rt, onScreen);
    Vec2 moved = m.apply(p);
    // The translation is chosen so that the pivot maps to itself. With scale 2 and the pivot at x
    // = 100, moved.x is 200 and tx is -100, so x = 110 goes to 120 while 100 stays where it is.
    m.tx = p.x - moved.x;
    m.ty = p.y - moved.y;
    return m;
}

/// A rectangle and those it is placed in, out to the screen (links[0] is the rectangle), with
/// each one's rectangle on screen: worked out once from the screen inwards, where asking each
/// link for its own would walk out to the screen again from every link. The arithmetic is the
/// same, in the same order, as one link at a time.
struct RectChain {
    // The arrays have a fixed size, so a chain lives on the stack and building one allocates
    // nothing.
    static constexpr int kMaxLinks = 32;
    const RectTransform* links[kMaxLinks];
    Rect onScreen[kMaxLinks];
    int count = 0;

    /// false when the chain is longer than kMaxLinks (then the caller goes link by link).
    bool build(const RectTransform& rt) {
        count = 0;
        for (const RectTransform* link = &rt; link; link = parentRectTransform(*link)) {
            // Checked before storing, so a chain of exactly kMaxLinks still fits and a longer one
            // never writes past the arrays.
            if (count == kMaxLinks) return false;
            links[count++] = link;
        }
        // The rectangle itself is always a link, so count is at least 1 here. An outermost canvas
        // covers the whole screen whatever its anchors say.
        const RectTransform& outermost = *links[count - 1];
        onScreen[count - 1] = hasCanvas(outermost.node()) ? fullScreen() : outermost.rectIn(fullScreen());
        // Each rectangle needs its parent's on screen first, hence the walk from the outermost
        // link down to links[0].
        for (int i = count - 2; i >= 0; --i) onScreen[i] = links[i]->rectIn(onScreen[i + 1]);
        return true;
    }
};

// Composes the transforms of a rectangle and everything it is placed in. Each pivot is taken from
// the unturned layout rectangle, because the turns of the outer links are applied only afterwards.
Affine chainTransform(const RectTransform& rt) {
    RectChain chain;
    if (!chain.build(rt)) {
        // For a chain that is too long, one link is peeled off and the parent asked; the recursion
        // returns to the loop below as soon as the rest fits into a RectChain.
        const RectTransform* parent = parentRectTransform(rt);
        Affine own = ownTransform(rt, rt.screenRect());
        return parent ? own.then(chainTransform(*parent)) : own;
    }
    Affine transform = ownTransform(*chain.links[chain.count - 1], chain.onScreen[chain.count - 1]);
    // The order matters: the inner link's transform acts first and the product of the outer ones
    // after it. Swapping the two would turn a child about the wrong point.
    for (int i = chain.count - 2; i >= 0; --i) transform = ownTransform(*chain.links[i], chain.onScreen[i]).then(transform);
    return transform;
}

// The chain without the rectangle's own link. That is enough to place its pivot, which its own
// turn and scale leave where it is.
Affine parentChainTransform(const RectTransform& rt) {
    const RectTransform* parent = parentRectTransform(rt);
    return parent ? chainTransform(*parent) : Affine{};
}

// Asks the node and all its ancestors up to the root, not stopping at a canvas. A disabled group
// has no say, and a node without groups is allowed.
template <class Group, class Test>
bool allGroupsAllow(const SceneNode& node, Test test) {
    for (const SceneNode* n = &node; n; n = n->parent())
        if (const auto* g = n->getComponent<Group>())
            if (g->enabled() && !test(*g)) return false;
    return true;
}

}  // namespace

// --- Rectangles ------------------------------------------------------------------------------------

Rect RectTransform::rectIn(const Rect& parent) const {
    // The anchors are fractions of the parent and span a box in it. In a parent 1000 wide with
    // anchors 0 and 1, sizeDelta.x -20, pivot 0.5 and no offset, the width is 980, the pivot lies
    // at 500 and x is 10.
    float minX = parent.x + anchorMin.x * parent.width, maxX = parent.x + anchorMax.x * parent.width;
    float minY = parent.y + anchorMin.y * parent.height, maxY = parent.y + anchorMax.y * parent.height;
    // sizeDelta is added to the anchor span, so it is the size itself when both anchors coincide,
    // and a margin when they are apart.
    float width = maxX - minX + sizeDelta.x, height = maxY - minY + sizeDelta.y;
    float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

Rect RectTransform::parentRect() const {
    const RectTransform* parent = parentRectTransform(*this);
    return parent ? parent->screenRect() : fullScreen();
}

Rect RectTransform::screenRect() const {
    RectChain chain;
    if (chain.build(*this)) return chain.onScreen[0];
    if (hasCanvas(node())) return fullScreen();
    return rectIn(parentRect());
}

// The position is relative to the parent's corner, unlike screenRect; the size is the same in
// both.
Rect RectTransform::rect() const {
    Rect parent = parentRect();
    Rect r = rectIn(parent);
    r.x -= parent.x;
    r.y -= parent.y;
    return r;
}

Vec2 RectTransform::size() const {
    Rect r = screenRect();
    return {r.width, r.height};
}

// Solves the size formula of rectIn for sizeDelta: with anchors 0 to 0.5 in a parent 800 wide, 500
// pixels need a sizeDelta.x of 100. The pivot keeps its place, so the rectangle grows around it.
void RectTransform::setSizeWithCurrentAnchors(RectAxis axis, float pixels) {
    Rect parent = parentRect();
    if (axis == RectAxis::Horizontal) sizeDelta.x = pixels - (anchorMax.x - anchorMin.x) * parent.width;
    else sizeDelta.y = pixels - (anchorMax.y - anchorMin.y) * parent.height;
}

// With offset and sizeDelta at zero the rectangle is exactly the anchor span, whatever its pivot.
void RectTransform::stretch(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

// A layout point is in the pixels of screenRect, before any turn or scale; the result is where it
// is seen.
Vec2 RectTransform::layoutToScreen(Vec2 layoutPoint) const { return chainTransform(*this).apply(layoutPoint); }

bool RectTransform::screenToLayout(Vec2 screenPoint, Vec2& layoutPoint) const {
    Affine inverse;
    // Fails when some link of the chain is flattened to nothing, and layoutPoint then keeps its
    // old value.
    if (!chainTransform(*this).inverse(inverse)) return false;
    layoutPoint = inverse.apply(screenPoint);
    return true;
}

void RectTransform::screenCorners(Vec2 (&corners)[4]) const {
    Rect r = screenRect();
    Affine a = chainTransform(*this);
    // The corners go round the outline, so neighbours in the array share an edge however the
    // rectangle is turned.
    corners[0] = a.apply({r.x, r.y});
    corners[1] = a.apply({r.xMax(), r.y});
    corners[2] = a.apply({r.xMax(), r.yMax()});
    corners[3] = a.apply({r.x, r.yMax()});
}

bool RectTransform::containsScreenPoint(Vec2 screenPoint) const {
    Vec2 p;
    if (!screenToLayout(screenPoint, p)) return false;
    Rect r = screenRect();
    // A sizeDelta below minus the anchor span makes the size negative, so the edges are sorted
    // before comparing. Points on an edge count as inside.
    float x0 = std::min(r.x, r.xMax()), x1 = std::max(r.x, r.xMax());
    float y0 = std::min(r.y, r.yMax()), y1 = std::max(r.y, r.yMax());
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

Vec2 RectTransform::screenPosition() const { return parentChainTransform(*this).apply(pivotPoint(*this, screenRect())); }

void RectTransform::setScreenPosition(Vec2 screenPoint) {
    Affine inverse;
    // Under a flattened parent no offset could reach the point, so the position stays unchanged.
    if (!parentChainTransform(*this).inverse(inverse)) return;
    // The target is taken back into layout space, where anchoredPosition moves the pivot one for
    // one; adding the difference to the present pivot therefore lands on it exactly, up to
    // rounding.
    anchoredPosition += inverse.apply(screenPoint) - pivotPoint(*this, screenRect());
}

float RectTransform::rotationDegrees() const { return node().localEulerAngles().z; }

Anchors safeAreaAnchors(const Screen& screen) {
    // A screen that reports no size counts as 1 pixel, which avoids a division by zero.
    float w = screen.width() > 0 ? static_cast<float>(screen.width()) : 1;
    float h = screen.height() > 0 ? static_cast<float>(screen.height()) : 1;
    Rect safe = screen.safeArea();
    // Pixels become fractions of the screen: an area from 50 to 950 on a screen 1000 wide gives
    // anchors 0.05 and 0.95.
    return {{safe.x / w, safe.y / h}, {safe.xMax() / w, safe.yMax() / h}};
}

void fitToSafeArea(RectTransform& rect, const Screen& screen) {
    Anchors a = safeAreaAnchors(screen);
    rect.stretch(a.min, a.max);
}

// --- Groups and images -------------------------------------------------------------------------------

float effectiveAlpha(const SceneNode& node) {
    // Opacities multiply along the way up: two nested groups at 0.5 leave 0.25. Disabled groups
    // are skipped, and a node outside any group keeps 1.
    float alpha = 1;
    for (const SceneNode* n = &node; n; n = n->parent())
        if (const auto* g = n->getComponent<CanvasGroup>())
            if (g->enabled()) alpha *= g->alpha;
    return alpha;
}

bool effectiveInteractable(const SceneNode& node) {
    return allGroupsAllow<CanvasGroup>(node, [](const CanvasGroup& g) { return g.interactable; });
}

bool effectiveBlocksRaycasts(const SceneNode& node) {
    return allGroupsAllow<CanvasGroup>(node, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

// Only the horizontal method cuts the rectangle. At fill 0.25 a rectangle 200 wide at x = 100
// shows 50 pixels: from 250 with origin 1, which holds the right edge, else from 100.
Rect Image::filledRect(const Rect& full) const {
    if (fillMethod != Horizontal) return full;
    float shown = full.width * mathf::clamp01(fillAmount);
    float x = fillOrigin == 1 ? full.xMax() - shown : full.x;
    return {x, full.y, shown, full.height};
}

Image::Arc Image::radialArc() const {
    // Angles grow counter-clockwise from the right, so a clockwise fill has a negative sweep.
    // Origin 2 at 0.25 clockwise starts at 90, the top, and sweeps -90 to end at the right.
    // Origins out of range are clamped to the table.
    static const float kStartDegrees[] = {270, 0, 90, 180};  // bottom, right, top, left
    float sweep = 360 * mathf::clamp01(fillAmount);
    return {kStartDegrees[mathf::clampInt(fillOrigin, 0, 3)], fillClockwise ? -sweep : sweep};
}

// --- Rich text -----------------------------------------------------------------------------------------

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#RRGGBB" or "#RRGGBBAA".
bool parseHexColor(std::string_view s, Rgba& out) {
    // The two lengths allowed leave an even number of digits after the #, so reading s[i + 1]
    // below stays inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha stays 1 when no fourth pair is given. out is written only once all digits have proved
    // valid.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, ch = 0; i < s.size(); i += 2, ++ch) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[ch] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

/// A plain positive number: digits with at most one decimal point.
bool parseSize(std::string_view s, float& out) {
    if (s.empty()) return false;
    // scale is 0 until the point is met and then shrinks tenfold per digit: "12.5" builds 1, 12,
    // then adds 5 × 0.1. A second point finds scale set and is refused as a non-digit.
    float value = 0, scale = 0;
    for (char c : s) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0) value = value * 10 + static_cast<float>(c - '0');
            else value += static_cast<float>(c - '0') * (scale *= 0.1f);
        } else {
            return false;
        }
    }
    out = value;
    // Zero is refused, so "0" and a lone point do not make a size, although out has been written
    // by then.
    return value > 0;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Collects text in pending and turns it into a run when the style or line changes, so each change
// must flush first or the waiting text would take the new style. The working stacks are shared by
// all builders of a thread: only one may be in use at a time, and finish must come last.
class RichTextBuilder {
public:
    /// Fills `out` again, reusing its runs' strings, so that parsing a text of no more runs
    /// and no longer words than the last one allocates nothing.
    RichTextBuilder(float baseSize, Rgba baseColor, RichText& out) : out_(out) {
        out_.lines.clear();
        // There is always a line for flush to add to, and empty text becomes one empty line.
        out_.lines.push_back({0, 0});
        Scratch& s = scratch();
        s.pending.clear();
        // The bottom entry of each stack is the base style. pop never removes it, so back() is
        // valid throughout.
        s.sizes.assign(1, baseSize);
        s.colors.assign(1, baseColor);
    }

    void text(std::string_view s) { scratch().pending.append(s); }
    void newLine() {
        // The waiting text still belongs to the line that ends here; the next line then starts at
        // the first unused run.
        flush();
        out_.lines.push_back({used_, 0});
    }
    /// Applies a tag; false when it is not one (it is then text).
    bool tag(std::string_view t) {
        float size = 0;
        Rgba color;
        Scratch& s = scratch();
        if (t == "/size") return pop(s.sizes);
        if (t == "/color") return pop(s.colors);
        if (startsWith(t, "size=") && parseSize(t.substr(5), size)) {
            flush();
            s.sizes.push_back(size);
            return true;
        }
        if (startsWith(t, "color=") && parseHexColor(t.substr(6), color)) {
            flush();
            // Without an alpha of its own the tag keeps the enclosing opacity, so a label
            // fading out fades its coloured words with it.
            if (t.size() == 6 + 7) color.a = s.colors.back().a;
            s.colors.push_back(color);
            return true;
        }
        return false;
    }
    void finish() {
        flush();
        // Cuts off runs left from a longer earlier text. Until this point out may hold stale runs
        // beyond used_.
        out_.runs.resize(static_cast<size_t>(used_));
    }

private:
    /// The builder's working stacks, kept between texts.
    struct Scratch {
        std::string pending;
        std::vector<float> sizes;
        std::vector<Rgba> colors;
    };
    static Scratch& scratch() {
        thread_local Scratch s;
        return s;
    }

    template <class T>
    bool pop(std::vector<T>& stack) {
        if (stack.size() > 1) {  // a closing tag with nothing open is dropped
            flush();
            stack.pop_back();
        }
        return true;
    }

    void flush() {
        Scratch& s = scratch();
        if (s.pending.empty()) return;
        TextLine& line = out_.lines.back();
        float size = s.sizes.back();
        Rgba color = s.colors.back();
        TextRun* last = used_ > 0 ? &out_.runs[static_cast<size_t>(used_ - 1)] : nullptr;
        // Equal styles merge only within one line, as a run may not span two. A line with a run
        // also means used_ is above 0, so last is not null when it is read.
        if (line.runCount > 0 && last->size == size && last->color == color) {
            last->text += s.pending;
        } else {
            // Slots from the previous parse are filled first, and assign keeps their string's
            // storage; the list grows only when they run out.
            if (static_cast<size_t>(used_) == out_.runs.size()) out_.runs.emplace_back();
            TextRun& run = out_.runs[static_cast<size_t>(used_++)];
            run.text.assign(s.pending);
            run.size = size;
            run.color = color;
            ++line.runCount;
        }
        s.pending.clear();
    }

    RichText& out_;
    int used_ = 0;  // runs of out_ filled so far
};

// Counts bytes other than UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts once.
size_t characterCount(std::string_view utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TextMeasure& installedMeasure() {
    // Until another measure is set, each character is half its font size wide: ten characters at
    // size 20 measure 100.
    static TextMeasure measure = fixedAdvanceMeasure(0.5f);
    return measure;
}

}  // namespace

void parseRichText(std::string_view text, float baseSize, Rgba baseColor, bool markup, RichText& out) {
    RichTextBuilder builder(baseSize, baseColor, out);
    size_t i = 0;
    while (i < text.size()) {
        // Without markup a "<" is ordinary text and only line breaks divide it.
        size_t stop = text.find_first_of(markup ? "\n<" : "\n", i);
        if (stop == std::string_view::npos) stop = text.size();
        builder.text(text.substr(i, stop - i));
        i = stop;
        if (i >= text.size()) break;
        if (text[i] == '\n') {
            builder.newLine();
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        // A tag must close before the next "<" opens. In "a<b<size=20>c" the first "<" is
        // therefore text, and the scan goes on to find the real tag after it.
        bool closedHere = close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen);
        if (closedHere && builder.tag(text.substr(i + 1, close - i - 1))) {
            i = close + 1;
        } else {
            // Only the bracket is taken as text; what follows it is scanned again, since it may
            // hold a line break or a tag.
            builder.text("<");
            ++i;
        }
    }
    builder.finish();
}

TextMeasure fixedAdvanceMeasure(float advancePerFontSize) {
    return [advancePerFontSize](std::string_view text, float fontSize) {
        return static_cast<float>(characterCount(text)) * fontSize * advancePerFontSize;
    };
}

const TextMeasure& textMeasure() { return installedMeasure(); }

void setTextMeasure(TextMeasure measure) { installedMeasure() = std::move(measure); }

Vec2 preferredTextSize(const RichText& text, float baseSize, float lineSpacing, const TextMeasure& measure) {
    Vec2 size;
    for (const TextLine& line : text.lines) {
        // A line is as high as its largest run, and an empty one as high as the base size. Lines
        // of 14 and 20 with spacing 1.5 add up to 21 + 30 = 51, the last line being spaced too.
        float width = 0, height = line.runCount > 0 ? 0 : baseSize;
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const TextRun& run = text.runs[static_cast<size_t>(r)];
            width += measure(run.text, run.size);
            height = std::max(height, run.size);
        }
        size.x = std::max(size.x, width);
        size.y += height * lineSpacing;
    }
    return size;
}

void Label::parse(RichText& out) const { parseRichText(text, static_cast<float>(fontSize), color, richText, out); }

float Label::glyphScaleOf(const RectTransform& rect) {
    const Vec2 origin = rect.layoutToScreen({0, 0});
    // Subtracting the transformed origin removes the translation, so the length left is the scale
    // along the rectangle's x axis.
    const Vec2 ex = rect.layoutToScreen({1, 0}) - origin;
    const float shown = std::clamp(std::sqrt(ex.x * ex.x + ex.y * ex.y), 0.05f, 8.0f);
    // A scale within 0.02 of 1 is taken as exactly 1, so 1.01 draws at plain size while 1.5 stays
    // 1.5.
    return std::fabs(shown - 1) < 0.02f ? 1.0f : shown;
}

TextFit Label::layOut(RichText& out, float pixelScale) const {
    // Parsing comes first because fitRichText changes the runs in place; each layout thus starts
    // from the full sizes, not from an earlier shrunken result.
    parse(out);
    const auto* rect = node().getComponent<RectTransform>();
    // With no rectangle there is no box to fit, and the parsed text is reported as fitting at
    // scale 1.
    if (!rect) return {};
    TextFitRules rules;
    rules.wrap = wrap;
    rules.minScale = minFontScale;
    rules.lineSpacing = lineSpacing;
    rules.baseSize = static_cast<float>(fontSize);
    rules.pixelScale = pixelScale > 0 ? pixelScale : 1;
    return fitRichText(out, rect->size(), rules);
}

// The size the text would take unwrapped and unscaled; the label's box plays no part. Each call
// overwrites measured_.
Vec2 Label::preferredSize() const {
    parse(measured_);
    return preferredTextSize(measured_, static_cast<float>(fontSize), lineSpacing, textMeasure());
}

// --- Canvases and hit testing ----------------------------------------------------------------------------

namespace {

std::vector<Canvas*>& liveCanvases() {
    // Room for far more canvases than a level shows, so that one appearing does not allocate.
    static std::vector<Canvas*> canvases = [] {
        std::vector<Canvas*> list;
        list.reserve(64);
        return list;
    }();
    return canvases;
}

bool isRaycastTarget(const SceneNode& node) {
    if (const auto* image = node.getComponent<Image>())
        if (image->enabled() && image->raycastTarget) return true;
    if (const auto* label = node.getComponent<Label>())
        if (label->enabled() && label->raycastTarget) return true;
    return false;
}

/// Top-most first: later children before earlier ones, children before their parent.
SceneNode* hitInTree(SceneNode& node, Vec2 point, bool isCanvasRoot) {
    // An inactive node hides its whole subtree. A nested canvas is skipped because it is tested on
    // its own through the canvas list; isCanvasRoot lets the canvas being tested through this
    // check.
    if (!node.activeSelf() || (!isCanvasRoot && hasCanvas(node))) return nullptr;
    for (int i = node.childCount() - 1; i >= 0; --i)
        if (SceneNode* hit = hitInTree(*node.child(i), point, false)) return hit;
    // Reached only when no child was hit. Children are tried whatever this node's own rectangle or
    // flags are, so they can be hit outside it.
    if (!isRaycastTarget(node) || !effectiveBlocksRaycasts(node)) return nullptr;
    const auto* rt = node.getComponent<RectTransform>();
    return rt && rt->containsScreenPoint(point) ? &node : nullptr;
}

}  // namespace

const std::vector<Canvas*>& Canvas::inDrawOrder() {
    // Stable insertion sort in place: no allocation, and the list is nearly always sorted.
    auto& list = liveCanvases();
    // Only a strictly greater order is swapped, so canvases of equal order stay as they were
    // enabled, the later one on top. The result is the live list itself and changes when a canvas
    // is enabled or disabled.
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j > 0 && list[j - 1]->sortingOrder > list[j]->sortingOrder; --j) std::swap(list[j - 1], list[j]);
    return list;
}

SceneNode* interfaceNodeAt(Vec2 screenPoint) {
    const auto& canvases = Canvas::inDrawOrder();
    // Walks the draw order backwards, so what is drawn last is hit first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (SceneNode* hit = hitInTree((*it)->node(), screenPoint, true)) return hit;
    return nullptr;
}

Button* buttonAt(Vec2 screenPoint) {
    for (SceneNode* n = interfaceNodeAt(screenPoint); n; n = n->parent()) {
        // The nearest button decides: one that is not interactable yields nullptr and does not
        // pass the press to a button further up. A hit on a label inside a button finds the button
        // this way.
        if (auto* button = n->getComponent<Button>()) return button->isInteractable() ? button : nullptr;
        if (hasCanvas(*n)) break;
    }
    return nullptr;
}

// --- Interface input -------------------------------------------------------------------------------------

namespace {

// Finger ids share the pointer field with these two values, so no finger may carry either of them.
constexpr int kMousePointer = -1000;
constexpr int kNoPointer = -1001;
constexpr int kMaxPresses = 16;

/// Buttons pressed by pointers that are still down, and this frame's claim.
struct InterfaceInput {
    struct Press {
        int pointer = kNoPointer;
        // A handle and not a pointer, since the button may be destroyed while the finger is still
        // down.
        Handle<Button> button;
    };
    std::int64_t processedFrame = -1;
    std::int64_t claimedFrame = -1;
    bool mouseWasHeld = false;
    Press presses[kMaxPresses];

    void press(int pointer, Vec2 at, std::int64_t frame) {
        Button* button = buttonAt(at);
        if (!button) return;
        // The press itself claims the frame, before any click is known to follow.
        claimedFrame = frame;
        for (Press& p : presses)
            if (p.pointer == kNoPointer || p.pointer == pointer) {
                p.pointer = pointer;
                p.button = Handle<Button>(button);
                return;
            }
    }
    /// Clicks the pressed button when the pointer comes up over it.
    void release(int pointer, Vec2 at, bool clicks, std::int64_t frame) {
        for (Press& p : presses) {
            if (p.pointer != pointer) continue;
            Button* pressed = p.button.get();
            // The slot is freed before the click, because the click may run code that resets this
            // whole state. A cancelled touch frees it as well but does not click.
            p = Press{};
            // buttonAt returns interactable buttons only, so a button disabled since the press is
            // not clicked, nor is one now covered by something else.
            if (clicks && pressed && buttonAt(at) == pressed) {
                pressed->click();
                claimedFrame = frame;  // after the click, which may have reset this state
            }
        }
    }
    void process(Engine& engine) {
        std::int64_t frame = engine.time().frameCount();
        // Every canvas calls this from its update; without the check one press would be handled
        // once per canvas.
        if (processedFrame == frame) return;
        processedFrame = frame;
        const Input& in = engine.input();
        // While there are touches the mouse is not acted on. Otherwise only a change of the held
        // state counts, as a press or a release.
        if (in.touchCount() > 0) {
            for (int i = 0; i < in.touchCount(); ++i) {
                TouchSample t = in.touch(i);
                if (t.phase == TouchPhase::Began) press(t.fingerId, t.position, frame);
                else if (t.phase == TouchPhase::Ended) release(t.fingerId, t.position, true, frame);
                else if (t.phase == TouchPhase::Cancelled) release(t.fingerId, t.position, false, frame);
            }
        } else if (in.mouseButtonHeld() != mouseWasHeld) {
            if (in.mouseButtonHeld()) press(kMousePointer, in.mousePosition(), frame);
            else release(kMousePointer, in.mousePosition(), true, frame);
        }
        // Recorded in touch frames too, so a change of the mouse during a touch does not show up
        // afterwards as a late press or release.
        mouseWasHeld = in.mouseButtonHeld();
    }
};

InterfaceInput& interfaceInput() {
    static InterfaceInput state;
    return state;
}

}  // namespace

// Joins at the end of the list, so among equal sorting orders the newest canvas is on top.
void Canvas::onEnable() { liveCanvases().push_back(this); }

void Canvas::onDisable() {
    auto& list = liveCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // No interface left (a scene or an engine went away): forget presses and claims.
    if (list.empty()) interfaceInput() = InterfaceInput{};
}

void Canvas::update() { interfaceInput().process(Engine::current()); }

// --- Buttons ------------------------------------------------------------------------------------------------

namespace {
std::vector<std::pair<std::string, ButtonOperations::Operation>>& operations() {
    // Built on first use, so operations can be added even while other static objects are being
    // initialised.
    static std::vector<std::pair<std::string, ButtonOperations::Operation>> table;
    return table;
}
}  // namespace

void ButtonOperations::add(const std::string& qualifiedName, Operation operation) {
    // Adding a name again replaces its operation, so each name occurs once in the table.
    for (auto& entry : operations())
        if (entry.first == qualifiedName) {
            entry.second = std::move(operation);
            return;
        }
    operations().emplace_back(qualifiedName, std::move(operation));
}

// The pointer leads into the table, and a later add may move the entries or replace the operation,
// so it must not be kept.
const ButtonOperations::Operation* ButtonOperations::find(std::string_view qualifiedName) {
    for (const auto& entry : operations())
        if (entry.first == qualifiedName) return &entry.second;
    return nullptr;
}

namespace {
Component* componentNamed(SceneNode& node, std::string_view typeName) {
    for (int i = 0; i < node.componentCount(); ++i) {
        Component* c = node.component(i);
        // A component about to be destroyed is passed over, so no operation is called on it.
        if (!c->destroyRequested() && typeName == c->typeName()) return c;
    }
    return nullptr;
}

/// The component an onClick entry calls, or nullptr with what is missing in problem.
Component* entryTarget(SceneNode& buttonNode, std::string_view entry, const Component::NodeFinder& findNode,
                       const ButtonOperations::Operation** operation, std::string& problem) {
    // "Menu/Panel:Door.Open" splits into the path "Menu/Panel" and "Door.Open", whose first part,
    // "Door", names the component type. The operation is looked up under the whole of "Door.Open".
    size_t colon = entry.find(':');
    bool hasPath = colon != std::string_view::npos;
    std::string_view qualified = hasPath ? entry.substr(colon + 1) : entry;
    size_t dot = qualified.find('.');
    // A dot at either end would leave the type or the operation empty.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == qualified.size()) {
        problem = "\"" + std::string(entry) + "\" is not \"Type.Operation\" or \"Node/Path:Type.Operation\"";
        return nullptr;
    }
    std::string_view typeName = qualified.substr(0, dot);
    *operation = ButtonOperations::find(qualified);
    if (!*operation) {
        problem = "no operation \"" + std::string(qualified) + "\" is registered";
        return nullptr;
    }
    Component* target = nullptr;
    if (hasPath) {
        std::string_view path = entry.substr(0, colon);
        SceneNode* n = findNode(path);
        if (!n) {
            problem = "no node \"" + std::string(path) + "\"";
            return nullptr;
        }
        target = componentNamed(*n, typeName);
    } else {
        // Without a path the search starts at the button and climbs, so the nearest component of
        // that type wins. With a path only the named node is searched.
        for (SceneNode* n = &buttonNode; n && !target; n = n->parent()) target = componentNamed(*n, typeName);
    }
    if (!target) problem = "no " + std::string(typeName) + " component for \"" + std::string(entry) + "\"";
    return target;
}

/// Calls one onClick entry; false when its node, component or operation is missing.
bool invokeEntry(SceneNode& buttonNode, std::string_view entry) {
    const ButtonOperations::Operation* registered = nullptr;
    std::string problem;
    Component* target = entryTarget(
        buttonNode, entry, [](std::string_view path) { return Engine::current().find(path); }, &registered, problem);
    // The reason in problem is dropped here; the caller reports the entry itself.
    if (!target) return false;
    ButtonOperations::Operation call = *registered;  // the table may change during the call
    call(*target);
    return true;
}
}  // namespace

// Resolves the entries as a click would but calls none of them, using the caller's finder for
// paths. It stops at the first bad entry, so field and problem describe that one.
bool Button::checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const {
    for (const std::string& entry : onClick) {
        const ButtonOperations::Operation* operation = nullptr;
        if (!entryTarget(node(), entry, findNode, &operation, problem)) {
            field = "Button.onClick";
            return false;
        }
    }
    return true;
}

void Button::click() {
    // Counts every call, even with nothing attached. Whether the button is interactable is not
    // asked here but in buttonAt.
    ++clickCount_;
    Handle<Button> self(this);
    // Copies: an operation may change the lists, or destroy this button.
    std::vector<std::string> entries = onClick;
    for (const std::string& entry : entries) {
        // Any earlier entry may have destroyed the button, so the handle is tested before node()
        // is touched again.
        if (!self) return;
        // The message may use node() because a failed entry has called nothing that could have
        // removed the button.
        if (!invokeEntry(node(), entry))
            Engine::current().log().info("Button " + node().path() + ": cannot call \"" + entry + "\"");
    }
    // Copied after the entries have run, so a listener added by one of them is called in this same
    // click; one removed by another listener is still called.
    std::vector<std::function<void()>> toCall = listeners_;
    for (auto& listener : toCall) {
        if (!self) return;
        listener();
    }
}

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && effectiveInteractable(node());
}

bool Button::claimedTapThisFrame() {
    // Holds in the frame of a press or a click, not in those between them. Input is processed in
    // the canvas updates, so a question asked before the first of them does not yet see this
    // frame's tap.
    return Engine::exists() && interfaceInput().claimedFrame == Engine::current().time().frameCount();
}

// --- Field tables ------------------------------------------------------------------------------------------

const FieldTable& RectTransform::fields() {
    // Each of these tables is built at the first call and the same one is returned from then on.
    static const FieldTable table = {
        HT_FIELD(RectTransform, anchorMin),        HT_FIELD(RectTransform, anchorMax),
        HT_FIELD(RectTransform, pivot),            HT_FIELD(RectTransform, anchoredPosition),
        HT_FIELD(RectTransform, sizeDelta),
    };
    return table;
}

const FieldTable& Canvas::fields() {
    static const FieldTable table = {HT_FIELD(Canvas, sortingOrder)};
    return table;
}

const FieldTable& CanvasGroup::fields() {
    static const FieldTable table = {
        HT_FIELD(CanvasGroup, alpha),
        HT_FIELD(CanvasGroup, interactable),
        HT_FIELD(CanvasGroup, blocksRaycasts),
    };
    return table;
}

const FieldTable& Image::fields() {
    static const FieldTable table = {
        HT_FIELD(Image, color),      HT_FIELD(Image, sprite),        HT_FIELD(Image, fillMethod),
        HT_FIELD(Image, fillAmount), HT_FIELD(Image, fillOrigin),    HT_FIELD(Image, fillClockwise),
        HT_FIELD(Image, raycastTarget),
    };
    return table;
}

const FieldTable& Label::fields() {
    static const FieldTable table = {
        HT_FIELD(Label, text),     HT_FIELD(Label, color),       HT_FIELD(Label, fontSize),
        HT_FIELD(Label, alignment), HT_FIELD(Label, richText),   HT_FIELD(Label, lineSpacing),
        HT_FIELD(Label, raycastTarget), HT_FIELD(Label, shadowColor), HT_FIELD(Label, shadowOffset),
        HT_FIELD(Label, wrap),     HT_FIELD(Label, minFontScale),
    };
    return table;
}

const FieldTable& Button::fields() {
    static const FieldTable table = {
        HT_FIELD(Button, interactable),
        HT_FIELD(Button, onClick),
    };
    return table;
}

// Covers the six component types that have field tables above; a new one needs both a table and a
// line here.
void registerInterfaceComponents(ComponentRegistry& registry) {
    registry.add<RectTransform>();
    registry.add<Canvas>();
    registry.add<CanvasGroup>();
    registry.add<Image>();
    registry.add<Label>();
    registry.add<Button>();
}

}  // namespace ht
