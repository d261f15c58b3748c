#pragma once
// One speech of a speech trigger: which texts, who speaks and how the bubble behaves. Several
// sit on the trigger's node and are spoken in order (SpeechTriggerHandlerScript). Data only.

#include <string>

#include "platform/audio.hpp"
#include "platform/component.hpp"

namespace ht {

class ZumboScript;

class SpeechTriggerScript : public Component {
public:
    HT_COMPONENT(SpeechTriggerScript)
    /// The pages are the terms locStringID + "_0", "_1", … up to the first number missing.
    std::string locStringID;
    /// Term id of the speaker's name; empty: no name tag.
    std::string nameOfSpeaker;
    /// The speaker, for the bubble's tail; none: no tail.
    Handle<SceneNode> followTransform;
    bool tapToContinue = false;
    bool allowMovementDuringSpeech = false;
    /// Unscaled frames before the first tap is taken.
    float initialTapDelay = 0;
    /// Companions that appear with this speech and stay while it is spoken.
    Handle<ZumboScript> showZumbo, showAdditionalZumbo;
    /// The speaker's looping babble.
    Handle<AudioSource> speakingVoice;
};

}  // namespace ht
