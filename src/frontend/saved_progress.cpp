/*
 * Reads local preferences, falling back to the default for an absent key, and narrows a stored
 * frame rate cap to 30, 60 or 0.
 */
#include "frontend/saved_progress.hpp"

#include "platform/engine.hpp"

namespace ht::saved {

int ReadPreference(const PreferenceKey& preference) {
    Preferences& prefs = Engine::current().preferences();
    return prefs.hasKey(preference.key) ? prefs.getInt(preference.key, preference.defaultValue) : preference.defaultValue;
}

int FrameRateCap(int stored) { return stored == 30 || stored == 0 ? stored : 60; }

}  // namespace ht::saved
