#pragma once
// The level's world theme, on "World1Settings" (whose children are the level's lights): on
// creation, before any first frame, it gives the scene its world's sky, fog, ambient light,
// light colours and the texture of the shared level materials, and tells the hub the theme.
// Theme 1 draws its backdrop with a camera of its own under the main camera.
// Every list is indexed by theme number.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class WorldSettingsScript : public Component {
public:
    HT_COMPONENT(WorldSettingsScript)
    /// The layer of the backdrop that theme 1's background camera draws.
    static constexpr int kBackdropLayer = 31;
    /// The theme number to apply; −999 keeps the scene's own sky, fog, ambient and lights.
    int themeToUse = -999;
    /// Sky materials (by name).
    std::vector<std::string> skybox;
    std::vector<Rgba> ambientSkyColor, ambientEquatorColor, ambientGroundColor;
    std::vector<Rgba> fogColor;
    /// Fog distances in world units from the camera.
    std::vector<float> fogStart, fogEnd;
    /// Main texture (by name) of the shared level materials.
    std::vector<std::string> mainMaterialTexture;
    /// The shared level materials (by name) whose main texture the theme replaces.
    std::vector<std::string> referenceMaterial;
    std::vector<Rgba> dirLightColor, dirLightVisualColor;

    void onCreate() override;

private:
    void ApplyTheme(int t);
};

}  // namespace ht
