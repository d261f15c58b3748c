/*
 * Draws one digit by colouring seven images from a table of lit segments. update compares nr with
 * prevNr and calls SetVisual on a difference, so a change of onColor alone shows only at the next
 * redraw.
 */
#include "hud/dnum_script.hpp"

#include "platform/scene_node.hpp"

namespace ht {

const FieldTable& dNumScript::fields() {
    static const FieldTable table = {
        HT_FIELD(dNumScript, prevNr),
        HT_FIELD(dNumScript, nr),
        HT_FIELD(dNumScript, onColor),
    };
    return table;
}

// Looks the segment up as a character in the digit's row: 7 is "0110010", which lights segments 1,
// 2 and 5 (tt, tr, br). Values out of range return false before the table is read.
bool dNumScript::SegmentLit(int digit, int segment) {
    // One row per digit; bits in the order tl, tt, tr, c, bl, br, bb.
    static const char* const kLit[10] = {
        "1110111", "0010010", "0111101", "0111011", "1011010",
        "1101011", "1101111", "0110010", "1111111", "1111010",
    };
    if (digit < 0 || digit > 9 || segment < 0 || segment > 6) return false;
    return kLit[digit][segment] == '1';
}

void dNumScript::Bind() {
    Handle<Image>* slots[] = {&tl, &tt, &tr, &c, &bl, &br, &bb};
    const char* names[] = {"tl", "tt", "tr", "c", "bl", "br", "bb"};
    // Fills only empty handles, so repeated calls keep existing bindings and SetVisual also works
    // before onStart.
    for (int i = 0; i < 7; ++i)
        if (!*slots[i])
            if (SceneNode* segment = node().find(names[i])) *slots[i] = segment->getComponent<Image>();
}

void dNumScript::onStart() {
    Bind();
    SetVisual();
}

void dNumScript::update() {
    if (nr != prevNr) SetVisual();
}

void dNumScript::SetVisual() {
    Bind();
    Rgba unlit = Rgba::lerp(onColor, Rgba::clear(), 0.85f);
    Image* segments[] = {tl.get(), tt.get(), tr.get(), c.get(), bl.get(), br.get(), bb.get()};
    for (int i = 0; i < 7; ++i)
        if (Image* s = segments[i]) s->color = SegmentLit(nr, i) ? onColor : unlit;
    prevNr = nr;
}

}  // namespace ht
