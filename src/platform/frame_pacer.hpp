#pragma once
// Keeps a frame loop to a number of frames a second (the player's cap, for a laptop on
// battery), on a schedule that does not drift: each frame is due a period after the last.

#include <chrono>

namespace ht {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    /// Waits until the next frame is due at capFps frames a second (0: no cap, no wait). A
    /// frame that ran late starts the schedule again from now, so a slow frame is never made
    /// up for by a burst of quick ones.
    void wait(int capFps);

private:
    Clock::time_point due_{};
};

}  // namespace ht
