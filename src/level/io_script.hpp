#pragma once
// The signal that wires a level together: one bool on a node. Producers write the signal on
// their own node; consumers hold a reference to another node's signal and poll it each frame.

#include "platform/component.hpp"

namespace ht {

class IOScript : public Component {
public:
    HT_COMPONENT(IOScript)
    /// The signal's state; a designer may start it on.
    bool activated = false;
};

/// The state of an optional input: a missing signal reads as off.
inline bool SignalOn(const Handle<IOScript>& signal) {
    IOScript* s = signal.get();
    return s && s->activated;
}

/// Turns a signal on or off; a missing signal is left alone.
inline void SetSignal(const Handle<IOScript>& signal, bool on) {
    if (IOScript* s = signal.get()) s->activated = on;
}

}  // namespace ht
