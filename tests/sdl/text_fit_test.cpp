// Every text of the interface fits its box: each term of each language, in the box that shows
// it, on the map and in every level, on a wide screen, a 4:3 one and a phone's, measured with the
// font the game draws with.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/root_script.hpp"
#include "frontend/localised_text_script.hpp"
#include "frontend/settings_script.hpp"
#include "frontend/world_scene_script.hpp"
#include "hud/achievement_toast.hpp"
#include "hud/speechbubble.hpp"
#include "platform/engine.hpp"
#include "platform/localisation.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/text_renderer.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Goes through screen sizes, languages and scenes, loading each combination afresh and gathering
// the labels of its scene. A label's candidate texts come from a table keyed by its path, from its
// LocalisedTextScript, or from what it already shows, and expectFits lays each out in the label's
// own box. Along the way the keys of the terms shown are collected in laidOut, and the closing
// loop demands that no language has a term outside that set. Language and screen must be set
// before a scene loads, which is load's job.
struct ScreenSize {
    int width, height;
};
// About 1.78, 1.33 and 2.16 to one, so boxes that stretch with the screen are tried both narrow
// and wide.
constexpr ScreenSize kScreens[] = {{1280, 720}, {1024, 768}, {844, 390}};

// Adds to out without clearing it, a parent before its children. Whether a node is active is not
// asked here, so panels that are closed are searched too.
void collectLabels(SceneNode& node, std::vector<Label*>& out) {
    if (Label* label = node.getComponent<Label>()) out.push_back(label);
    for (int i = 0; i < node.childCount(); ++i) collectLabels(*node.child(i), out);
}

/// Speeches are terms "<id>_<page>".
bool isSpeechTerm(const std::string& key) {
    // "intro_2" passes, "intro_2b" and "intro" do not. The size check turns away "intro_", whose
    // empty ending all_of would accept.
    size_t underscore = key.rfind('_');
    return underscore != std::string::npos && underscore + 1 < key.size() &&
           std::all_of(key.begin() + static_cast<long>(underscore) + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Holds one engine for the whole test, with scenes loaded into it one after another, and the text
// renderer opened on that engine's content and log.
class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::registerGameOnce();
        engine = std::make_unique<Engine>();
        std::string error;
        opened = text.open(engine->contentDir(), engine->log(), error);
        ASSERT_TRUE(opened) << error;
    }
    void TearDown() override {
        // TearDown runs even when SetUp has failed, hence the flag. The renderer was given the
        // engine's log, so it is released before the engine goes.
        if (opened) text.release();
        engine.reset();
    }

    // Size, safe area and language are set before loading so that the scene's scripts start with
    // them. The safe area is the whole screen, and the three steps give the scripts time to start.
    void load(int buildIndex, ScreenSize size, const std::string& code) {
        RootScript::ResetClassFields();
        engine->screen().setSize(size.width, size.height);
        engine->screen().setSafeArea({0, 0, static_cast<float>(size.width), static_cast<float>(size.height)});
        engine->localisation().setLanguageCode(code);
        engine->loadSceneNow(buildIndex);
        for (int i = 0; i < 3; ++i) engine->step(1.0f / 60.0f);
    }

    // The pointers belong to nodes of the active scene, so the list is gathered again after each
    // load.
    std::vector<Label*> labels() {
        std::vector<Label*> out;
        Scene& scene = engine->activeScene();
        for (int i = 0; i < scene.rootCount(); ++i) collectLabels(*scene.root(i), out);
        return out;
    }

    /// Lays text out in the label's box and reports an overflow.
    void expectFits(Label& label, const std::string& shown, const std::string& where) {
        // A copy, because callers may pass the label's own text as shown. Putting it back lets
        // several texts be tried on one label without the last one staying.
        const std::string kept = label.text;
        label.text = shown;
        const auto* rect = label.node().getComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << where;
        RichText laidOut;
        TextFit fit = label.layOut(laidOut, Label::glyphScaleOf(*rect));
        Vec2 box = rect->size();
        EXPECT_TRUE(fit.fits) << where << ": \"" << shown << "\" overflows its box of " << box.x << " x " << box.y;
        // Pop-ups follow the world and the credits roll by: their boxes may leave the screen.
        const std::string path = label.node().path();
        // Such labels are excused only from the screen check; their text must still fit the box.
        const bool moves = path.find("ScorePopup") != std::string::npos || path.find("Credits/CreditsPanel/ScrollText") != std::string::npos;
        Vec2 corners[4];
        rect->screenCorners(corners);
        const float w = static_cast<float>(engine->screen().width()), h = static_cast<float>(engine->screen().height());
        for (Vec2 c : corners)
            if (!moves) {
                // One pixel of slack for rounding: at 1280 wide, x may run from -1 to 1281.
                EXPECT_TRUE(c.x >= -1 && c.x <= w + 1 && c.y >= -1 && c.y <= h + 1)
                    << where << ": the box reaches off the screen to (" << c.x << ", " << c.y << ")";
            }
        label.text = kept;
        // Counts layouts tried, whether they fitted or not; the test's end uses it to show that
        // labels were found at all.
        ++checked;
    }

    std::string where(const std::string& scene, ScreenSize size, const std::string& code, const Label& label) {
        return scene + " " + std::to_string(size.width) + "x" + std::to_string(size.height) + " " + code + " " +
               label.node().path();
    }

    std::unique_ptr<Engine> engine;
    gl::TextRenderer text;
    bool opened = false;
    int checked = 0;
};

TEST_F(TextFitTest, EveryTermOfEveryLanguageFitsItsBoxOnEveryScreen) {
    const Localisation& loc = engine->localisation();
    // With no languages loaded the loops below would run empty and find nothing wrong.
    ASSERT_GE(loc.languages().size(), 4u);
    // Texts that code puts together or sets, by the end of the label's path, and what they can show.
    // Every term the test lays out somewhere. Those it starts with are composed by code (laid
    // out below as composed), drawn in the world rather than in a box ("mStart" on the first
    // level's icon), or shown nowhere yet ("mContinue").
    std::set<std::string> laidOut = {"mGamMode", "mGMReg", "mGMBlRu", "mLang", "LangName", "mStart", "mContinue"};
    // Chosen by the end of the path, the first match winning. An empty result means that the table
    // has nothing for this label and the caller looks elsewhere.
    auto termsShownBy = [&](const std::string& path) -> std::vector<std::string> {
        // The length is compared first because the subtraction would wrap round for a path shorter
        // than the ending. "HUD/Score/ScoreText" has 19 characters and "Score/ScoreText" 15, so
        // the last match must start at 4.
        auto endsWith = [&](const char* end) { return path.size() >= std::string(end).size() && path.rfind(end) == path.size() - std::string(end).size(); };
        // termForDisplay answers in the language that load set last, so this works only after a
        // load. Each key is marked as laid out here, and the caller does the layout.
        auto terms = [&](std::initializer_list<const char*> keys) {
            std::vector<std::string> out;
            for (const char* key : keys) {
                out.push_back(loc.termForDisplay(key));
                laidOut.insert(key);
            }
            return out;
        };
        if (endsWith("TextBackground/Text")) return terms({"tut1", "tut2", "tut3", "tut5", "tut6", "tut7"});
        if (endsWith("ExtraInfo/Text")) return terms({"tut0"});
        if (endsWith("Speechbubble/Name/Text")) return terms({"nameZumbo"});
        // Numbers are tried at the longest the test allows for: seven digits for a score, five for
        // the running one, four in a pop-up.
        if (endsWith("Score/ScoreText") || endsWith("LevelComplete/Score") || endsWith("TopScore/Score") ||
            (endsWith("/Text") && path.find("ScoreRef") != std::string::npos))
            return {RootScript::addCommasToNumber(9999999)};
        if (endsWith("Score/TempScoreText")) return {"+" + RootScript::addCommasToNumber(99999)};
        if (endsWith("Score/MultiplierText")) return {"x25"};
        if (endsWith("Canvas/ScorePopup"))
            return {RootScript::addCommasToNumber(9999) + "\n<color=#F1C51A><size=70>x25</size></color>", "+<size=90>1.5</size>",
                    "-<size=90>5</size>"};
        return {};
    };

    for (ScreenSize size : kScreens)
        for (const Language& language : loc.languages()) {
            for (int scene = 0; scene < engine->sceneCountInBuild(); ++scene) {  // the map and every level
                load(scene, size, language.code);
                const std::string sceneName = "scene " + std::to_string(scene);
                if (scene == 0) {  // the settings open (their language row), and both game modes' names in the bottom bar
                    SceneNode* settings = engine->find("HUD/Canvas/Settings");
                    ASSERT_NE(settings, nullptr);
                    settings->getComponent<SettingsScript>()->ShowSettings();
                    settings->getComponent<SettingsScript>()->ShowPopUpBlockerNotice();
                    // 40 steps are two thirds of a second.
                    for (int i = 0; i < 40; ++i) engine->step(1.0f / 60.0f);  // fully open
                    Label* frameRate = engine->find("HUD/Canvas/Settings/Background/FrameRate/Text")->getComponent<Label>();
                    for (int i = 0; i < 3; ++i) {  // each cap's name
                        // The script writes the cap's name into the label, so the text is read
                        // again after each toggle.
                        settings->getComponent<SettingsScript>()->ToggleFrameRate();
                        expectFits(*frameRate, frameRate->text, where(sceneName, size, language.code, *frameRate));
                    }
                    // Entered by hand, since a text read back from a label does not tell which
                    // terms it came from.
                    laidOut.insert({"mFrameRate", "mFrameRate30", "mFrameRate60", "mFrameRateNone"});
                    // The language row must name the language in use; only the first byte of the
                    // name is looked for.
                    EXPECT_NE(engine->find("HUD/Canvas/Settings/Background/Language/Text")->getComponent<Label>()->text.find(loc.term("LangName")
                                                                                                                            .substr(0, 1)),
                              std::string::npos);
                }
                if (scene == 0) {  // the toast over every scene: the save notice and an achievement
                    AchievementToast& toast = AchievementToast::Install(*engine);
                    Label* message = toast.node().find("SafeArea/Panel/Text")->getComponent<Label>();
                    for (const char* id : {AchievementToast::kSaveNotice, "x15"}) {
                        // Emptying the one list and leaving a single id in the other makes the
                        // toast show this message next, without waiting for an earlier one; a
                        // third of a second is then enough for it to appear.
                        toast.showing.clear();
                        toast.waiting = {id};
                        for (int i = 0; i < 20; ++i) engine->step(1.0f / 60.0f);
                        expectFits(*message, message->text, where(sceneName, size, language.code, *message) + " " + id);
                    }
                    toast.showing.clear();
                    laidOut.insert({"mSaveNoticeTitle", "mSaveNoticeText"});
                }
                if (scene == 0)
                    for (bool regular : {true, false})
                        if (WorldSceneScript* map = WorldSceneScript::instance.get()) {
                            // The mode is a static field that the map reads when it rewrites its
                            // texts. It is left false after the second pass, and the next load
                            // resets the class fields.
                            RootScript::useHealthPoints = regular;
                            map->UpdateTextOnLanguageChange();
                            for (Label* label : labels())
                                if (label->node().path().find("GameMode/Text") != std::string::npos)
                                    expectFits(*label, label->text, where(sceneName, size, language.code, *label));
                        }
                for (Label* label : labels()) {
                    // A label can have texts from the table and a term of its own; both are tried.
                    std::vector<std::string> shown = termsShownBy(label->node().path());
                    if (const auto* term = label->node().getComponent<LocalisedTextScript>()) {  // also where it has not started yet
                        // Looked up from the component's term and line length, not from the
                        // label's text, so a label in a panel that never opened is measured with
                        // its translation.
                        shown.push_back(loc.termForDisplay(term->term, term->maxLineLength));
                        laidOut.insert(term->term);
                    }
                    if (shown.empty()) shown.push_back(label->text);  // as the scene or its script set it
                    for (const std::string& s : shown) expectFits(*label, s, where(sceneName, size, language.code, *label));
                }
                // The speeches are laid out once for each screen and language, as one scene's
                // bubble is enough.
                if (scene != 1) continue;
                // Every speech, page by page, as the bubble lays it out (the tutorial's bubble is every level's).
                Speechbubble* bubble = Speechbubble::instance.get();
                ASSERT_NE(bubble, nullptr);
                Label* speech = nullptr;
                for (Label* label : labels())
                    if (label->node().path().find("Speechbubble/Text") != std::string::npos) speech = label;
                ASSERT_NE(speech, nullptr);
                // This map supplies only the keys; the text comes from loc, which load has set to
                // the same language.
                for (const auto& [key, term] : language.terms) {
                    if (!isSpeechTerm(key)) continue;
                    laidOut.insert(key);
                    bubble->Speak(loc.termForDisplay(key, 55), "nameZumbo", nullptr, false, 0, true, nullptr);
                    // Measures what Speak left in the label, not the string handed to it.
                    expectFits(*speech, speech->text, where(sceneName, size, language.code, *speech) + " " + key);
                }
            }
        }
    EXPECT_GT(checked, 500) << "the test reached the labels";
    // The set is shared by all languages, so a key laid out in one counts for the others. A term
    // newly added to a language fails here until some label above shows it.
    for (const Language& language : loc.languages())
        for (const auto& [key, term] : language.terms)
            EXPECT_TRUE(laidOut.count(key)) << language.code << " " << key
                                            << ": no box of the test shows this term (add the label that shows it to the table above)";
}

}  // namespace
}  // namespace ht
