// While the game stands still (a menu or the level-complete screen over a paused world) the
// world's last picture is shown instead of drawing the world again, until the world moves on,
// a camera moves, or the window's size changes. A camera settling by a few pixels slides the
// picture instead, and the world is drawn again once it comes to rest.
#include <gtest/gtest.h>

#include "desktop_fixture.hpp"

namespace ht {
namespace {

using testing::near;
using testing::Pixel;
using testing::toPixel;

class StillWorldDraw : public testing::DesktopTest {
protected:
    /// The first column from the left that shows the colour along the row; -1 if none does.
    int firstColumnOf(float y, testing::Pixel colour) const {
        for (int x = 0; x < desktop->width(); ++x)
            if (near(at(static_cast<float>(x) + 0.5f, y), colour, 40)) return x;
        return -1;
    }
};

TEST_F(StillWorldDraw, APausedWorldShowsItsLastPictureUntilItOrACameraMoves) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    MeshRenderer& box = addMesh("box", {0, 0, 0}, {1, 0, 0, 1});
    const Vec3 centre = camera.worldToScreenPoint({0, 0, 0});
    RenderSettings& settings = engine->renderSettings();

    settings.worldStill = true;
    draw();  // drawn, and its picture kept
    ASSERT_TRUE(near(at(centre), {255, 0, 0}));
    box.color = {0, 1, 0, 1};  // a change the paused game does not make: it stays unseen
    draw();
    EXPECT_TRUE(near(at(centre), {255, 0, 0})) << "the kept picture";

    settings.worldStill = false;  // the game goes on: the world is drawn as it is
    draw();
    EXPECT_TRUE(near(at(centre), {0, 255, 0}));

    settings.worldStill = true;
    draw();
    box.color = {0, 0, 1, 1};
    camera.node().setPosition({3, 0, -10});  // a camera moving while the game is paused
    draw();
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({0, 0, 0})), {0, 0, 255})) << "drawn again from where it looks";
    EXPECT_TRUE(near(at(centre), {0, 0, 0})) << "the box is no longer where it was";

    box.color = {1, 1, 0, 1};
    camera.node().setPosition({3.001f, 0, -10});  // settling by less than a pixel
    draw();
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({0, 0, 0})), {0, 0, 255})) << "the same picture";
}

TEST_F(StillWorldDraw, ASettlingCameraSlidesThePictureAndIsDrawnExactlyOnceAtRest) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    MeshRenderer& box = addMesh("box", {0, 0, 0}, {1, 0, 0, 1});
    RenderSettings& settings = engine->renderSettings();
    const float row = 90.5f;
    const Pixel red{255, 0, 0};

    for (float scale : {1.0f, 0.5f}) {  // the world drawn at every pixel, and smaller and stretched
        SCOPED_TRACE(scale);
        desktop->setWorldScale(scale);
        camera.node().setPosition({0, 0, -10});
        box.color = {1, 0, 0, 1};
        settings.worldStill = false;
        draw();

        settings.worldStill = true;
        draw();  // kept
        const int keptEdge = firstColumnOf(row, red);
        ASSERT_GT(keptEdge, 0);
        box.color = {0, 1, 0, 1};  // a change the paused game does not make: a slid picture keeps it unseen
        for (float x : {0.1f, 0.2f, 0.3f}) {  // settling, a pixel or two a frame
            camera.node().setPosition({x, 0, -10});
            draw();
        }
        const int slidEdge = firstColumnOf(row, red);
        ASSERT_GT(slidEdge, 0) << "the kept picture, not a new drawing";
        EXPECT_LT(slidEdge, keptEdge) << "the picture slid with the camera";
        settings.worldStill = false;
        box.color = {1, 0, 0, 1};
        draw();
        EXPECT_LE(std::abs(slidEdge - firstColumnOf(row, red)), 1) << "within a pixel of where a full drawing puts it";

        settings.worldStill = true;
        box.color = {0, 1, 0, 1};
        draw();  // kept afresh
        camera.node().setPosition({0.5f, 0, -10});
        draw();  // slid
        draw();  // the camera has come to rest: drawn exactly
        const std::vector<std::uint8_t> rested = frame;
        settings.worldStill = false;
        draw();
        EXPECT_EQ(rested, frame) << "the settled frame is the full drawing";

        settings.worldStill = true;
        draw();
        box.color = {0, 0, 1, 1};
        camera.node().setPosition({0.55f, 0.5f, -10.2f});  // nearer and further than a few pixels
        draw();
        EXPECT_TRUE(near(at(camera.worldToScreenPoint({0, 0, 0})), {0, 0, 255})) << "drawn again";
    }
}


TEST_F(StillWorldDraw, CamerasSettlingTogetherSlideThePictureAsTheOneThatMovedMost) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& front = addCamera({0, 0, -10});
    front.clearFlags = Camera::DepthOnly;  // over a background camera that widens its view as the front one moves
    Camera& back = addCamera({0, 0, -10}, {}, {0, 1, 0, 1});
    back.depth = -1;
    back.cullingMask = 0;
    MeshRenderer& box = addMesh("box", {0, 0, 0}, {1, 0, 0, 1});
    engine->renderSettings().worldStill = true;
    draw();
    const int keptEdge = firstColumnOf(90.5f, {255, 0, 0});
    ASSERT_GT(keptEdge, 0);
    box.color = {0, 0, 1, 1};
    for (float x : {0.1f, 0.2f, 0.3f}) {
        front.node().setPosition({x, 0, -10});
        back.fieldOfView += 0.1f;
        draw();
    }
    const int slidEdge = firstColumnOf(90.5f, {255, 0, 0});
    EXPECT_GT(slidEdge, 0) << "the kept picture, not a new drawing";
    EXPECT_LT(slidEdge, keptEdge);
}

}  // namespace
}  // namespace ht
