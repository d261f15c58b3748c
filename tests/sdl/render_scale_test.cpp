// Large screens draw the world at fewer pixels and stretch it over the screen: the scale the
// game picks for a screen's size, and a world drawn small that still lands where it belongs.
#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "platform/sdl/scaled_world.hpp"

namespace ht {
namespace {

using testing::near;

TEST(WorldRenderScale, FullUpTo1080pThenAboutTheSamePixels) {
    struct Case {
        int width, height;
        float asked, want;
    } cases[] = {
        {1280, 720, 0, 1},        {844, 390, 0, 1},       {1920, 1080, 0, 1},  // up to 1920 × 1080: every pixel
        {2400, 1080, 0, 0.894f},  {2560, 1440, 0, 0.75f},  // past it: about 1920 × 1080's pixels
        {7680, 4320, 0, 0.5f},    // never under half along a side
        {1280, 720, 0.6f, 0.6f},  {2400, 1080, 1, 1},     {800, 600, 0.1f, 0.25f},  // --render-scale, within bounds
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gl::worldRenderScale(c.width, c.height, c.asked), c.want, 1e-3f)
            << c.width << "x" << c.height << " asked " << c.asked;
}

class ScaledWorldDraw : public testing::DesktopTest {};

TEST_F(ScaledWorldDraw, AWorldDrawnAtHalfTheScaleLandsWhereTheFullOneDoes) {
    HT_OPEN_OR_SKIP(400, 200);
    desktop->setWorldScale(0.5f);
    plainLighting();
    const LayeredCameras cameras = addLayeredCameras();  // as the full-scale drawing test has them
    Camera &front = *cameras.front, &inset = *cameras.inset;
    addMesh("box", {0, 0, 0}, {1, 0, 0, 1});
    draw();
    EXPECT_FLOAT_EQ(desktop->worldScale(), 0.5f);
    EXPECT_TRUE(near(at(front.worldToScreenPoint({0, 0, 0})), {255, 0, 0}));
    EXPECT_TRUE(near(at(380, 180), {0, 255, 0}));
    EXPECT_TRUE(near(at(20, 180), {0, 0, 255})) << "the inset keeps its quarter of the screen";
    EXPECT_TRUE(near(at(inset.worldToScreenPoint({0, 0, 0})), {255, 0, 0}));
    // The box's edge lies where it does at full scale, to within a pixel of the smaller picture.
    const Vec3 edge = front.worldToScreenPoint({0.5f, 0, -0.5f});
    EXPECT_TRUE(near(at(edge.x - 3, edge.y), {255, 0, 0}));
    EXPECT_FALSE(near(at(edge.x + 3, edge.y), {255, 0, 0}, 60));

    desktop->setWorldScale(0);  // a small screen draws every pixel
    draw();
    EXPECT_FLOAT_EQ(desktop->worldScale(), 1);
}

}  // namespace
}  // namespace ht
