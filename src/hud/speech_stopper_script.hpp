#pragma once
// A trigger area that cuts the current speech short: whatever enters it stops the speaker's
// voice and closes the bubble. It fires on every entry.

#include "platform/component.hpp"

namespace ht {

class SpeechStopperScript : public Component {
public:
    HT_COMPONENT(SpeechStopperScript)
    void onTriggerEnter(Collider2D& other) override;
};

}  // namespace ht
