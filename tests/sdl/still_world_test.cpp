// While the game stands still (a menu or the level-complete screen over a paused world) the
// world's last picture is shown instead of drawing the world again, until the world moves on,
// a camera moves, or the window's size changes.
#include <gtest/gtest.h>

#include "desktop_fixture.hpp"

namespace ht {
namespace {

using testing::near;
using testing::toPixel;

class StillWorldDraw : public testing::DesktopTest {};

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

}  // namespace
}  // namespace ht
