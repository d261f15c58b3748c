#pragma once
// The world's last picture while the game stands still: a pause menu, the death menu or the
// level-complete screen over a world that does not move costs a copy of that picture a frame
// instead of the whole world drawn again under it.

#include <array>

namespace ht::gl {

class StillWorld {
public:
    StillWorld() = default;
    ~StillWorld();
    StillWorld(const StillWorld&) = delete;
    StillWorld& operator=(const StillWorld&) = delete;

    /// Frees the picture (needs the context current).
    void release();
    /// Copies a tiny picture both ways, in place and slid, once and frees it again. A software
    /// renderer makes its copying code the first time it copies each way (about 30 ms, 10 to
    /// 20 ms a slide): paid in one of the first frames, it is not paid by the frames that first
    /// show a menu over the world. Nothing to do once a picture is kept.
    void warmUp();
    /// A picture of the world at this size is kept, the world is still and every camera sees it
    /// as it did then, or the cameras, still settling while the game is paused, have only moved
    /// or widened their views by a few pixels at the play plane: the picture is copied into the
    /// frame being drawn (slid as far), and true returned; otherwise false, and the world is to
    /// be drawn.
    bool show(bool worldStill, int width, int height);
    /// After the world was drawn into the frame: while it is still, its picture is kept.
    void keep(bool worldStill, int width, int height);

private:
    /// What the active cameras show: their view and projection matrices and their rectangles.
    static constexpr int kMaxCameras = 8, kPerCamera = 16 + 16 + 4;  // 36 numbers a camera
    using View = std::array<float, kMaxCameras * kPerCamera + 1>;  // the last: how many cameras
    static View currentView();
    /// Where the kept picture is to land, in pixels of the frame: its corners (x0, y0) and
    /// (x1, y1); false when a camera turned, or a picture slid too far or apart from the
    /// others.
    bool placement(const View& now, int width, int height, float (&to)[4]) const;
    /// Copies the kept picture to the rectangle `to`, the strips it leaves bare filled with the
    /// picture's edge stretched.
    void copyTo(const int (&to)[4]) const;

    unsigned int framebuffer_ = 0, texture_ = 0;
    View keptView_{};
    View lastView_{};  // the views of the frame before, to tell a settling camera from one at rest
    int width_ = 0, height_ = 0;
    bool kept_ = false;  // the picture holds the world as it stands
};

}  // namespace ht::gl
