/*
 * Reads a local preference and falls back to its listed default when the key is absent.
 */
#include "frontend/saved_progress.hpp"

#include "platform/engine.hpp"

namespace ht::saved {

int ReadPreference(const PreferenceKey& preference) {
    Preferences& prefs = Engine::current().preferences();
    return prefs.hasKey(preference.key) ? prefs.getInt(preference.key, preference.defaultValue) : preference.defaultValue;
}

}  // namespace ht::saved
