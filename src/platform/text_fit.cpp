/*
 * Makes rich text fit a box by breaking wide lines and scaling the text down step by step.
 * fitRichText leaves text that already fits alone; otherwise it has laidOutAt rebuild the original
 * at each scale until measuredTextSize is within the box. laidOutAt splits a line that is too wide
 * into words with wordsOf, and wrapLine groups them into new lines. Lines refer to their runs by
 * first index and count in one shared list, so a line must be added before its runs, and its runs
 * must stay together.
 */
#include "platform/text_fit.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ht {

namespace {

/// Each step down scales the text by this much.
constexpr float kShrinkStep = 0.95f;
/// Half a pixel of rounding is not an overflow.
constexpr float kSlack = 0.5f;

// Measures at the real pixel size and converts back to the box's units: at pixelScale 2, size 20
// is measured at 40, and a result of 100 counts as 50. pixelScale must not be 0.
float widthOf(const std::string& text, float size, float pixelScale) {
    return textMeasure()(text, size * pixelScale) / pixelScale;
}

/// A piece of a word in one size and colour.
struct Piece {
    std::string text;
    float size;
    Rgba color;
};
// A word may span several runs, and its pieces stay on one line whatever their size or colour.
struct Word {
    std::vector<Piece> pieces;
    float width = 0;
    float spaceWidth = 0;  // of the space before it, in the size of the word before
};

// Spaces separate words and are dropped, however many there are; a change of run does not separate
// them. The runs "ab c" and "d e" give "ab", "cd" in two pieces, and "e".
std::vector<Word> wordsOf(const RichText& text, const TextLine& line, float pixelScale) {
    std::vector<Word> words;
    bool inWord = false;
    for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
        const TextRun& run = text.runs[static_cast<size_t>(r)];
        size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == ' ') {
                inWord = false;
                ++i;
                continue;
            }
            // Without a further space find returns npos, which min turns into the end of the run.
            size_t end = std::min(run.text.find(' ', i), run.text.size());
            if (!inWord) words.emplace_back();
            words.back().pieces.push_back({run.text.substr(i, end - i), run.size, run.color});
            inWord = end == run.text.size();  // a word may go on in the next run
            i = end;
        }
    }
    // Measured in a second pass, because a word's last piece is known only once the runs after it
    // have been read.
    for (size_t i = 0; i < words.size(); ++i) {
        for (const Piece& p : words[i].pieces) words[i].width += widthOf(p.text, p.size, pixelScale);
        if (i > 0) words[i].spaceWidth = widthOf(" ", words[i - 1].pieces.back().size, pixelScale);
    }
    return words;
}

void appendPiece(RichText& out, const Piece& piece) {
    TextLine& line = out.lines.back();
    // The count guards against joining the last run of the line before, which is still at the back
    // of the list.
    if (line.runCount > 0) {
        TextRun& last = out.runs.back();
        if (last.size == piece.size && last.color == piece.color) {
            last.text += piece.text;
            return;
        }
    }
    out.runs.push_back({piece.text, piece.size, piece.color});
    ++line.runCount;
}

/// Lines of words[from, to) in reading order into out.
void appendLine(RichText& out, const std::vector<Word>& words, size_t from, size_t to) {
    out.lines.push_back({static_cast<int>(out.runs.size()), 0});
    for (size_t i = from; i < to; ++i) {
        if (i > from) {
            // The space copies the size of the word before it, the same size wordsOf measured it
            // in, so the line comes out as wide as wrapLine reckoned.
            Piece space = words[i - 1].pieces.back();
            space.text = " ";
            appendPiece(out, space);
        }
        for (const Piece& p : words[i].pieces) appendPiece(out, p);
    }
}

/// Greedy lines of whole words no wider than width (a longer word keeps a line of its own);
/// fromTheEnd fills them from the last word backwards and puts them in that order.
void wrapLine(RichText& out, const std::vector<Word>& words, float width, bool fromTheEnd) {
    if (!fromTheEnd) {
        size_t start = 0;
        while (start < words.size()) {
            // Taking the first word unconditionally moves the loop on even when that word is wider
            // than the line. With width 100, words of 40 and spaces of 10, two words make 90 and a
            // third would make 140, so it starts the next line.
            size_t end = start + 1;
            float w = words[start].width;
            while (end < words.size() && w + words[end].spaceWidth + words[end].width <= width + kSlack) {
                w += words[end].spaceWidth + words[end].width;
                ++end;
            }
            appendLine(out, words, start, end);
            start = end;
        }
        return;
    }
    size_t end = words.size();
    while (end > 0) {
        size_t start = end - 1;
        float w = words[start].width;
        // The space between two words is stored with the later one, hence the width of start's
        // space and of the word before it. Three words of 40 in width 100 give a first line of the
        // last two words, still in their stored order, then a line of the first.
        while (start > 0 && w + words[start].spaceWidth + words[start - 1].width <= width + kSlack) {
            w += words[start].spaceWidth + words[start - 1].width;
            --start;
        }
        appendLine(out, words, start, end);
        end = start;
    }
}

// One such letter in any run makes the whole line wrap from its end.
bool lineHoldsRightToLeft(const RichText& text, const TextLine& line) {
    for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
        const std::string& s = text.runs[static_cast<size_t>(r)].text;
        if (holdsRightToLeftLetters(s.data(), s.data() + s.size())) return true;
    }
    return false;
}

float lineWidth(const RichText& text, const TextLine& line, float pixelScale) {
    float width = 0;
    for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
        const TextRun& run = text.runs[static_cast<size_t>(r)];
        width += widthOf(run.text, run.size, pixelScale);
    }
    return width;
}

/// The text at a scale, its wide lines broken to the width.
RichText laidOutAt(const RichText& original, float scale, float width, const TextFitRules& rules) {
    RichText scaled;
    for (const TextLine& line : original.lines) {
        // The run count carries over, while the first index is taken afresh from the list being
        // built.
        scaled.lines.push_back({static_cast<int>(scaled.runs.size()), line.runCount});
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            TextRun run = original.runs[static_cast<size_t>(r)];
            run.size *= scale;
            scaled.runs.push_back(std::move(run));
        }
    }
    if (!rules.wrap) return scaled;
    RichText out;
    for (const TextLine& line : scaled.lines) {
        // Empty lines and lines that fit keep their runs as they are, repeated spaces included;
        // only broken lines are put together again from words.
        if (line.runCount == 0 || lineWidth(scaled, line, rules.pixelScale) <= width + kSlack) {
            out.lines.push_back({static_cast<int>(out.runs.size()), line.runCount});
            for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) out.runs.push_back(scaled.runs[static_cast<size_t>(r)]);
            continue;
        }
        std::vector<Word> words = wordsOf(scaled, line, rules.pixelScale);
        // A line of nothing but spaces yields no words; the empty word makes wrapLine still
        // produce one line without runs, so the line is not lost.
        if (words.empty()) words.emplace_back();
        wrapLine(out, words, width, lineHoldsRightToLeft(scaled, line));
    }
    return out;
}

}  // namespace

// Looks at byte pairs, so fewer than two bytes give false. In valid UTF-8 0xD7 occurs only as a
// lead byte, so no other character's later bytes can match.
bool holdsRightToLeftLetters(const char* begin, const char* end) {
    // Hebrew letters are U+05D0..U+05EA: the lead byte 0xD7 followed by 0x90..0xAA.
    for (const char* p = begin; p + 1 < end; ++p)
        if (static_cast<unsigned char>(p[0]) == 0xD7 && static_cast<unsigned char>(p[1]) >= 0x90 &&
            static_cast<unsigned char>(p[1]) <= 0xAA)
            return true;
    return false;
}

Vec2 measuredTextSize(const RichText& text, float baseSize, float lineSpacing, float pixelScale) {
    Vec2 size;
    for (const TextLine& line : text.lines) {
        // A line is as high as its largest run, and one without runs as high as baseSize: sizes 20
        // and 30 at spacing 1.2 give 36.
        float height = line.runCount > 0 ? 0 : baseSize;
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r)
            height = std::max(height, text.runs[static_cast<size_t>(r)].size);
        size.x = std::max(size.x, lineWidth(text, line, pixelScale));
        size.y += height * lineSpacing;
    }
    return size;
}

TextFit fitRichText(RichText& text, Vec2 box, const TextFitRules& rules) {
    TextFit fit;
    // A box without width or height leaves the text untouched.
    if (box.x <= 0 || box.y <= 0) return fit;
    auto fitsBox = [&](const RichText& t, float scale) {
        // baseSize shrinks along with the runs, so empty lines get lower too.
        Vec2 size = measuredTextSize(t, rules.baseSize * scale, rules.lineSpacing, rules.pixelScale);
        return size.x <= box.x + kSlack && size.y <= box.y + kSlack;
    };
    if (fitsBox(text, 1)) return fit;  // most text: nothing to do, nothing allocated
    // Every step starts from this copy, so scales do not multiply up and words parted at one size
    // can share a line again at a smaller one.
    const RichText original = text;
    // The lower limit of 0.01 keeps the floor above zero, so the shrinking reaches it and the loop
    // ends.
    const float floor = std::clamp(rules.minScale, 0.01f, 1.0f);
    // The first pass at scale 1 tries line breaks alone before anything shrinks. With minScale 0.9
    // the scales are 1, 0.95, 0.9025 and then exactly 0.9.
    for (float scale = 1;; scale = std::max(floor, scale * kShrinkStep)) {
        text = laidOutAt(original, scale, box.x, rules);
        fit.scale = scale;
        if (fitsBox(text, scale)) return fit;
        if (scale <= floor) break;
    }
    // The text stays laid out at the smallest scale, which fit.scale reports.
    fit.fits = false;
    return fit;
}

}  // namespace ht
