/*
 * Keeps the clocks of two kinds of animation and poses nothing itself. An Animator holds a state
 * index and the seconds spent in it for each layer, while an Animation holds a playing flag and
 * one time. play() sets those values, animationStep() adds the frame's seconds, and the getters
 * turn them back into names and fractions. State names and fractions go through stateOf(), so
 * layer 0's implicit first state is resolved in one place.
 */
#include "platform/animation.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht {

namespace {
// An updateMode other than UnscaledTime, even an unknown number, falls back to scaled time.
float frameSeconds(int updateMode) {
    const Time& t = Engine::current().time();
    return updateMode == AnimationUpdate::UnscaledTime ? t.unscaledDeltaTime() : t.deltaTime();
}

// The pointer goes into the vector, so it holds only until the next emplace_back may move the
// entries; callers use it at once.
template <class T>
T* findParameter(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (auto& p : list)
        if (p.first == name) return &p.second;
    return nullptr;
}

template <class T>
const T* findParameter(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    for (const auto& p : list)
        if (p.first == name) return &p.second;
    return nullptr;
}
}  // namespace

// --- Animator ----------------------------------------------------------------------------------

Animator::Animator() {
    // Room for the parameters a controller uses, so that setting one the first time in play
    // does not allocate.
    floats_.reserve(16);
    bools_.reserve(16);
    layers_.reserve(4);
    layers_.push_back({});
}

void Animator::setFloat(std::string_view name, float value) {
    if (float* p = findParameter(floats_, name)) *p = value;
    else floats_.emplace_back(std::string(name), value);
}

float Animator::getFloat(std::string_view name) const {
    const float* p = findParameter(floats_, name);
    return p ? *p : 0;
}

void Animator::setBool(std::string_view name, bool value) {
    if (bool* p = findParameter(bools_, name)) *p = value;
    else bools_.emplace_back(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
    const bool* p = findParameter(bools_, name);
    return p && *p;
}

int Animator::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] == name) return static_cast<int>(i);
    return -1;
}

bool Animator::hasState(std::string_view name) const { return stateIndex(name) >= 0; }

// A layer that never played holds -1, which reads as state 0 on layer 0 if there are states and as
// none elsewhere. An index beyond a list that has since become shorter also reads as none.
int Animator::stateOf(int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    int state = layers_[static_cast<size_t>(layer)].state;
    if (state < 0 && layer == 0 && !states.empty()) return 0;
    return state < static_cast<int>(states.size()) ? state : -1;
}

// Returning 1 for no state or no length keeps the division in normalizedTime() away from zero.
float Animator::lengthOf(int state) const {
    if (state < 0 || state >= static_cast<int>(stateLengths.size())) return 1;
    float length = stateLengths[static_cast<size_t>(state)];
    return length > 0 ? length : 1;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    int index = stateIndex(state);
    if (index < 0 || layer < 0) return false;
    // Both checks come before this, so a refused call adds no layer. Playing on layer 2 when only
    // layer 0 exists also creates layer 1, with no state.
    if (layer >= layerCount()) layers_.resize(static_cast<size_t>(layer) + 1);
    Layer& l = layers_[static_cast<size_t>(layer)];
    l.state = index;
    // The fraction becomes seconds: 0.5 of a 2 s state starts at 1 s.
    l.time = normalizedTime * lengthOf(index);
    return true;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string kNone;
    int state = stateOf(layer);
    return state >= 0 ? states[static_cast<size_t>(state)] : kNone;
}

float Animator::stateTime(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].time : 0;
}

float Animator::normalizedTime(int layer) const { return stateTime(layer) / lengthOf(stateOf(layer)); }

void Animator::animationStep() {
    float dt = frameSeconds(updateMode) * speed;
    // Time is not wrapped at the state's length, so a 2 s state reads 1.5 after 3 s.
    for (Layer& l : layers_) l.time += dt;
}

// --- Animation ----------------------------------------------------------------------------------

void Animation::onCreate() {
    if (playOnCreate) play();
}

void Animation::play() {
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void Animation::stop() {
    playing_ = false;
    time_ = 0;
}

void Animation::animationStep() {
    if (!playing_) return;
    time_ += frameSeconds(updateMode);
    if (time_ < length) return;
    // The remainder is kept so a loop doesn't drift: 1.25 s in a 1 s clip becomes 0.25 s. A zero
    // length would break fmod, so such a clip ends instead.
    if (loop && length > 0) time_ = std::fmod(time_, length);
    else {
        // Unlike stop(), a natural end rests on the last moment, so normalizedTime() reads 1 for a
        // clip with a positive length.
        time_ = length;
        playing_ = false;
    }
}

// --- Field tables ---------------------------------------------------------------------------------

const FieldTable& Animator::fields() {
    static const FieldTable table = {
        HT_FIELD(Animator, controller), HT_FIELD(Animator, states), HT_FIELD(Animator, stateLengths),
        HT_FIELD(Animator, updateMode), HT_FIELD(Animator, speed),
    };
    return table;
}

const FieldTable& Animation::fields() {
    static const FieldTable table = {
        HT_FIELD(Animation, clip),         HT_FIELD(Animation, length),     HT_FIELD(Animation, loop),
        HT_FIELD(Animation, playOnCreate), HT_FIELD(Animation, updateMode),
    };
    return table;
}

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animator>();
    registry.add<Animation>();
}

}  // namespace ht
