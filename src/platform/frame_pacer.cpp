#include "platform/frame_pacer.hpp"

#include <thread>

namespace ht {

void FramePacer::wait(int capFps) {
    const Clock::time_point now = Clock::now();
    if (capFps <= 0) {
        due_ = now;
        return;
    }
    due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / capFps));
    if (due_ <= now) due_ = now;  // late (or vsync waited already): on from now
    else std::this_thread::sleep_until(due_);
}

}  // namespace ht
