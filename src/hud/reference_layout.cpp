/*
 * Converts between screen pixels and layout units, and breaks text into lines by measured width.
 * The fitting functions work from sizes that the node's scale does not change, so calling them
 * every frame does not add up. wrapTextToWidth splits text into paragraphs and words and hands
 * these to a greedy wrapper that can fill lines from either end.
 */
#include "hud/reference_layout.hpp"

#include <algorithm>
#include <vector>

#include "platform/scene_node.hpp"

namespace ht {

// There is one piece more than there are separators: "a||b" gives a, an empty piece and b, and
// empty text gives one empty piece.
std::vector<std::string> splitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

namespace {

std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string line;
    for (size_t i = from; i < to; ++i) {
        if (i > from) line += ' ';
        line += words[i];
    }
    return line;
}

/// Greedy lines of whole words, each no wider than width (a longer word keeps a line of its
/// own). fromTheEnd fills lines from the last word backwards.
std::vector<std::string> wrapWords(const std::vector<std::string>& words, float width, float fontSize, bool fromTheEnd) {
    const TextMeasure& measure = textMeasure();
    std::vector<std::string> lines;
    if (!fromTheEnd) {
        size_t start = 0;
        while (start < words.size()) {
            size_t end = start + 1;
            while (end < words.size() && measure(joinWords(words, start, end + 1), fontSize) <= width) ++end;
            lines.push_back(joinWords(words, start, end));
            start = end;
        }
    } else {
        size_t end = words.size();
        while (end > 0) {
            // Five words A to E, two to a line, give D E, then B C, then A, so the short line
            // comes last in reading order.
            size_t start = end - 1;
            while (start > 0 && measure(joinWords(words, start - 1, end), fontSize) <= width) --start;
            lines.push_back(joinWords(words, start, end));
            end = start;
        }
    }
    return lines;
}

}  // namespace

std::string wrapTextToWidth(const std::string& text, float width, float fontSize, bool rightToLeft) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : splitText(text, '\n')) {
        std::vector<std::string> words;
        for (const std::string& word : splitText(paragraph, ' '))
            if (!word.empty()) words.push_back(word);
        std::vector<std::string> wrapped = wrapWords(words, width, fontSize, rightToLeft);
        // An empty paragraph still yields a line, which keeps blank lines in the text.
        if (wrapped.empty()) wrapped.emplace_back();
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

float referenceLayoutScale(const Screen& screen) {
    // The lower bound of 1 keeps the scale above zero, since fitToReferenceHeight divides by it. A
    // screen of 720 by 1280 gives 1.78 by height and 0.75 by width, so 0.75.
    const float byHeight = static_cast<float>(std::max(1, screen.height())) / kReferenceLayoutHeight;
    const float byWidth = static_cast<float>(std::max(1, screen.width())) / kReferenceLayoutMinWidth;
    return std::min(byHeight, byWidth);
}

void fitToReferenceHeight(RectTransform& part, const Screen& screen, const Rect& area) {
    const float k = referenceLayoutScale(screen);
    part.anchorMin = part.anchorMax = {0, 0};
    part.pivot = {0, 0};
    part.anchoredPosition = {area.x, area.y};
    // Dividing by k cancels the scale set below: 1920 by 1080 pixels at k = 1.5 become 1280 by 720
    // units.
    part.sizeDelta = {area.width / k, area.height / k};
    part.node().setLocalScale({k, k, 1});
}

void fitPanelToScreen(RectTransform& panel, const Screen& screen, float margin) {
    const Rect safe = screen.safeArea();
    // The panel's own height is left out, so folding it does not change the scale. A width of 1000
    // in a safe area of 720 by 1280 gives 720 / 1080, about 0.67.
    const float k = std::min(safe.height / kReferenceLayoutHeight, safe.width / (panel.sizeDelta.x + 2 * margin));
    if (k > 0) panel.node().setLocalScale({k, k, 1});
}

}  // namespace ht
