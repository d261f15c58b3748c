#pragma once
// Interface parts laid out for a screen 720 units high: stretched over an area of the screen in
// those units and scaled to the real height, so that text reads the same on a phone's dense
// screen as in a small window; and text broken into lines that fit a width.

#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ht {

/// Height in layout units of every landscape screen.
constexpr float kReferenceLayoutHeight = 720;
/// Width in layout units that the widest row of the interface (the map's top bar) needs.
constexpr float kReferenceLayoutMinWidth = 960;

/// Units per layout unit on this screen: its height / 720, or less on a screen too narrow
/// for 960 layout units (a window turned upright), so no row of the interface overlaps.
float referenceLayoutScale(const Screen& screen);
/// Places a direct child of a canvas over area (screen pixels) in layout units, scaled to fit.
void fitToReferenceHeight(RectTransform& part, const Screen& screen, const Rect& area);
/// Scales a panel drawn for a screen 720 pixels high with the safe area's height, and further
/// down on a narrow (upright) screen, so that its width and a margin at either side fit.
void fitPanelToScreen(RectTransform& panel, const Screen& screen, float margin = 40);

/// The pieces of text between separators (one piece without any).
std::vector<std::string> splitText(const std::string& text, char separator);
/// Breaks text at spaces into lines no wider than width at fontSize (with the labels' measure;
/// a longer word keeps a line of its own). Right-to-left lines, already in visual order, keep
/// their reading start (the right end) on the first line.
std::string wrapTextToWidth(const std::string& text, float width, float fontSize, bool rightToLeft);

}  // namespace ht
