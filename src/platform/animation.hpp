#pragma once
// Animation as data: controllers with parameters and states by name on layers, and a node's
// single clip player. Times advance in the engine's animation step, after every update.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.hpp"

namespace ht {

class ComponentRegistry;

/// Which frame time an animation advances by.
struct AnimationUpdate {
    enum : int { ScaledTime = 0, UnscaledTime = 1 };
};

/// An animation controller: float and bool parameters by name and, on each layer, the state
/// being played. Layer 0 starts in the first of the known states; other layers in none.
class Animator : public Component {
public:
    HT_COMPONENT(Animator)
    /// Name of the controller resource the backend poses the model with.
    std::string controller;
    /// The states play() accepts, by name.
    std::vector<std::string> states;
    /// Length in seconds of each state, in the order of states; missing or 0: 1 s.
    std::vector<float> stateLengths;
    /// An AnimationUpdate value.
    int updateMode = AnimationUpdate::ScaledTime;
    /// Multiplies the frame time.
    float speed = 1;

    Animator();

    /// Parameters unknown so far are created on set and read as 0 / false.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    bool hasState(std::string_view name) const;
    /// Starts a known state on a layer at a fraction of its length; false (and nothing
    /// changes) for an unknown state or a negative layer.
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0);
    /// The state on the layer ("" for none).
    const std::string& currentState(int layer = 0) const;
    bool isInState(std::string_view state, int layer = 0) const { return currentState(layer) == state; }
    /// Time in the current state over its length (keeps growing past 1).
    float normalizedTime(int layer = 0) const;
    /// Seconds in the current state.
    float stateTime(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    void animationStep() override;

private:
    struct Layer {
        int state = -1;  // index into states; -1 on layer 0 means the first state
        float time = 0;
    };
    int stateIndex(std::string_view name) const;
    int stateOf(int layer) const;
    float lengthOf(int state) const;

    std::vector<Layer> layers_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, bool>> bools_;
};

/// Plays a node's single clip: play() starts it from the beginning (also while it plays);
/// it stops at its end unless it loops.
class Animation : public Component {
public:
    HT_COMPONENT(Animation)
    std::string clip;
    /// Seconds.
    float length = 1;
    bool loop = false;
    bool playOnCreate = false;
    /// An AnimationUpdate value.
    int updateMode = AnimationUpdate::ScaledTime;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    /// Seconds since the start of the clip.
    float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds < 0 ? 0 : seconds; }
    float normalizedTime() const { return length > 0 ? time_ / length : 0; }
    /// Increases on every play(), so a backend can tell a restart from a continuation.
    unsigned playCount() const { return playCount_; }

    void onCreate() override;
    void animationStep() override;

private:
    bool playing_ = false;
    float time_ = 0;
    unsigned playCount_ = 0;
};

/// Registers Animator and Animation.
void registerAnimationComponents(ComponentRegistry& registry);

}  // namespace ht
