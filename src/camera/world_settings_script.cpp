#include "camera/world_settings_script.hpp"

#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace ht {

const FieldTable& WorldSettingsScript::fields() {
    static const FieldTable table = {
        HT_FIELD(WorldSettingsScript, themeToUse),
        HT_FIELD(WorldSettingsScript, skybox),
        HT_FIELD(WorldSettingsScript, ambientSkyColor),
        HT_FIELD(WorldSettingsScript, ambientEquatorColor),
        HT_FIELD(WorldSettingsScript, ambientGroundColor),
        HT_FIELD(WorldSettingsScript, fogColor),
        HT_FIELD(WorldSettingsScript, fogStart),
        HT_FIELD(WorldSettingsScript, fogEnd),
        HT_FIELD(WorldSettingsScript, mainMaterialTexture),
        HT_FIELD(WorldSettingsScript, referenceMaterial),
        HT_FIELD(WorldSettingsScript, dirLightColor),
        HT_FIELD(WorldSettingsScript, dirLightVisualColor),
    };
    return table;
}

namespace {
/// The list's entry for the theme, or nullptr when the table has none (a short table keeps
/// the scene's value rather than failing the level).
template <class T>
const T* entry(const std::vector<T>& list, int t) {
    return t >= 0 && t < static_cast<int>(list.size()) ? &list[static_cast<size_t>(t)] : nullptr;
}
}  // namespace

void WorldSettingsScript::onCreate() {
    // The hub captures these colours before its first frame to restore them after hurt
    // flashes, and the camera takes the fog as its base: the theme must be in place first.
    if (themeToUse == -999) themeToUse = 0;
    else ApplyTheme(themeToUse);
    if (const std::string* texture = entry(mainMaterialTexture, themeToUse))
        for (const std::string& name : referenceMaterial)
            if (Material* material = Material::findInScene(Engine::current().activeScene(), name))
                material->mainTexture = *texture;
}

void WorldSettingsScript::ApplyTheme(int t) {
    Engine& engine = Engine::current();
    if (RootScript* root = RootScript::rootInstance.get()) root->theme = t;
    RenderSettings& rs = engine.renderSettings();
    if (const std::string* sky = entry(skybox, t)) rs.skyMaterial = *sky;
    if (const float* d = entry(fogStart, t)) rs.fogStartDistance = *d;
    if (const float* d = entry(fogEnd, t)) rs.fogEndDistance = *d;
    if (t == 1) {
        // The backdrop's camera draws first; the main camera draws the level over it.
        if (SceneNode* main = engine.activeScene().find("Main Camera"))
            if (Camera* camera = main->getComponent<Camera>()) {
                camera->clearFlags = Camera::DepthOnly;
                // The backdrop is the other camera's.
                camera->cullingMask = static_cast<int>(static_cast<unsigned>(camera->cullingMask) & ~(1u << kBackdropLayer));
            }
        if (SceneNode* backdrop = node().find("Theme2BackgroundCamera")) backdrop->setActive(true);
    }
    if (const Rgba* c = entry(ambientSkyColor, t)) rs.ambientSkyColor = *c;
    if (const Rgba* c = entry(ambientEquatorColor, t)) rs.ambientEquatorColor = *c;
    if (const Rgba* c = entry(ambientGroundColor, t)) rs.ambientGroundColor = *c;
    if (const Rgba* c = entry(fogColor, t)) rs.fogColor = *c;
    if (const Rgba* c = entry(dirLightColor, t))
        if (SceneNode* light = node().find("DirLight"))
            if (Light* l = light->getComponent<Light>()) l->color = *c;
    if (const Rgba* c = entry(dirLightVisualColor, t))
        if (SceneNode* light = node().find("DirLightVisual"))
            if (Light* l = light->getComponent<Light>()) l->color = *c;
}

}  // namespace ht
