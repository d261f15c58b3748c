#pragma once
// A timed switch with a gauge. Delay mode: the input (or the hero standing on a node) must be
// held for countdownTime frames before the output turns on; the output then holds until the
// count has run back down to 0. Timer mode (activateStraightAway): each toggle of the input
// switch turns the output on and restarts a full count; at 0 both the output and the input
// switch turn off.

#include <string>

#include "platform/component.hpp"

namespace ht {

class AudioSource;
class IOScript;
class SceneNode;

class CountdownTimerScript : public Component {
public:
    HT_COMPONENT(CountdownTimerScript)

    /// The input signal; written back in timer mode and when the count runs out.
    Handle<IOScript> inputScript;
    /// The count also rises while the hero stands on this node.
    Handle<SceneNode> countdownWhenStandingOn;
    /// Length of the count in frames.
    float countdownTime = 60;
    /// The gauge empties instead of filling.
    bool invertVisual = false;
    /// Timer mode rather than delay mode.
    bool activateStraightAway = false;

    /// Current count, 0..countdownTime.
    float timer = 0;
    /// Frames during which the count is frozen.
    float pauseTimer = 0;
    /// Frames until the next tick.
    float audioTimer = 0;
    bool doCountdown = false;
    bool prevInputScriptActivated = false;
    bool ioActivatedDoOnce = false;
    bool countdownWhenStandingOnDoOnce = false;

    Handle<AudioSource> theAudioSource;
    Handle<IOScript> ioScript;
    Handle<SceneNode> countdownVisual;

    void onStart() override;
    void update() override;

private:
    bool HeroStandsOnNode() const;
    void Tick();
    void PlaceGauge();
};

}  // namespace ht
