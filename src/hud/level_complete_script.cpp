/*
 * Plays the end of a level as a sequence timed by one frame counter: the panel opens, the score
 * counts up, the stars are revealed and the result is saved, and then a tap leaves. onStart
 * gathers the parts and hides the screen until ShowLevelCompleteScreen activates it. Each frame,
 * update reads the score from the root script and turns it into a star value through RatingInput
 * and the curve; that value drives the star fills, Reveal and SaveRating. doTap only raises a
 * flag, which update consumes at its end, so the effect of a tap depends on the frame it falls in.
 */
#include "hud/level_complete_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "frontend/achievements_check_script.hpp"
#include "frontend/saved_progress.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "hud/reference_layout.hpp"
#include "platform/curve.hpp"

namespace ht {

Handle<LevelCompleteScript> LevelCompleteScript::instance;

const FieldTable& LevelCompleteScript::fields() {
    static const FieldTable table = {
        HT_FIELD(LevelCompleteScript, scoreRatingCurve),
        HT_FIELD(LevelCompleteScript, screenHolderStartHeight),
        HT_FIELD(LevelCompleteScript, timer),
        HT_FIELD(LevelCompleteScript, doOnceNr),
        HT_FIELD(LevelCompleteScript, prevCountNr),
        HT_FIELD(LevelCompleteScript, adjustedTopReferenceScore),
        HT_FIELD(LevelCompleteScript, rating),
    };
    return table;
}

void LevelCompleteScript::RegisterOperations() {
    ButtonOperations::add<LevelCompleteScript>("doTap", &LevelCompleteScript::doTap);
}

namespace {
// Matches the language part alone: "ar", "ar-EG" and "he_IL" pass, while "arn" does not, because
// its third character is no separator. The size test comes first so that a two-letter code is not
// read past its end.
bool writtenRightToLeft(const std::string& code) {
    for (const char* rtl : {"ar", "he", "fa", "ur"})
        if (code.rfind(rtl, 0) == 0 && (code.size() == 2 || code[2] == '-' || code[2] == '_')) return true;
    return false;
}
}  // namespace

void LevelCompleteScript::onStart() {
    Engine& engine = Engine::current();
    // Saved ratings and scores are indexed from 0 for the scene with build index 1.
    int level = engine.activeScene().buildIndex() - 1;
    lvlRating = saved::LvlRating(level);
    lvlScore = saved::TopScoreLvl(level);
    lvlReached = saved::LevelReached();
    lvlReachedVidevOdiv = saved::LevelReachedVidevOdiv();

    SceneNode& self = node();
    screenAppearSound = RequireComponent<AudioSource>(RequireChild(&self, "ScreenAppearSound"), "appear sound");
    revealRatingSound = RequireComponent<AudioSource>(RequireChild(&self, "RevealRatingSound"), "reveal sound");
    countingSound = RequireComponent<AudioSource>(RequireChild(&self, "CountingSound"), "counting sound");
    if (SceneNode* parent = self.parent()) background = RequireChild(parent, "LevelCompleteBackground");
    if (SceneNode* bg = background.get()) bg->setActive(false);
    screenHolder = self.getComponent<RectTransform>();
    if (RectTransform* panel = screenHolder.get()) {
        // The full height is remembered before it is set to 0, since update unfolds the panel back
        // to it.
        screenHolderStartHeight = panel->sizeDelta.y;
        panel->sizeDelta.y = 0;
    }

    if (SceneNode* hint = self.find("TapHint")) {
        tapHint = hint->getComponent<Label>();
        if (Label* label = tapHint.get()) tapHintColor = label->color;
        hint->setActive(false);
    }
    scoreText = RequireComponent<Label>(RequireChild(&self, "Score"), "counting score");
    if (Label* text = scoreText.get()) text->text = "0";
    auto image = [&](const char* path) { return RequireComponent<Image>(RequireChild(&self, path), "star"); };
    star1 = image("Star1");
    star1Fill = image("Star1/Fill");
    star2 = image("Star2");
    star2Fill = image("Star2/Fill");
    star3 = image("Star3");
    star3Fill = image("Star3/Fill");
    auto label = [&](const char* path) { return RequireComponent<Label>(RequireChild(&self, path), "star score"); };
    refScore1 = label("ScoreRef1/Text");
    refScore2 = label("ScoreRef2/Text");
    refScore3 = label("ScoreRef3/Text");

    RootScript* root = RootScript::rootInstance.get();
    adjustedTopReferenceScore = 0.85f * (root ? root->topScoreReference : 0);
    // The scores at which the rating input reaches 0.3, 1 and 3.
    const float inputs[] = {0.3f, 1, 3};
    Label* refs[] = {refScore1.get(), refScore2.get(), refScore3.get()};
    // With a reference of 1000 the adjusted score is 850, so the second star shows 850 / 3 =
    // 283.33 rounded up to 284, and the third 850. Rounding down would print 283, a score whose
    // input still falls just short of 1.
    for (int i = 0; i < 3; ++i)
        if (refs[i]) refs[i]->text = RootScript::addCommasToNumber(std::ceil(adjustedTopReferenceScore * inputs[i] / 3));

    // Right to left, the heading and its number change sides; each keeps hugging the middle,
    // so the number is aligned to the other side of its box (and the heading's own label
    // mirrors its alignment with the language).
    if (writtenRightToLeft(engine.localisation().languageCode())) {
        if (Label* text = scoreText.get()) {
            // Mirrors the column and keeps the row: row 1, column 0 becomes 1 * 3 + 2 - 0 = 5,
            // which is column 2 of the same row. A centred text stays centred.
            text->alignment = TextAnchor::row(text->alignment) * 3 + 2 - TextAnchor::column(text->alignment);
            if (RectTransform* r = text->node().getComponent<RectTransform>()) r->anchoredPosition.x = -r->anchoredPosition.x;
        }
        if (RectTransform* header = self.getComponent<RectTransform>("ScoreHeader"))
            header->anchoredPosition.x = -header->anchoredPosition.x;
    }
    self.setActive(false);
}

// Without a root script nothing happens and the screen stays hidden. The sequence is meant for one
// showing, as neither timer nor doOnceNr is set back here.
void LevelCompleteScript::ShowLevelCompleteScreen() {
    RootScript* root = RootScript::rootInstance.get();
    if (!root) return;
    root->levelCompleted = true;
    root->EndScoreMultiplier();
    node().setActive(true);
    if (SceneNode* bg = background.get()) bg->setActive(true);
    Engine::current().transitionTo(root->levelCompleteAudioMixerSnapshot, 0.5f);
    if (ReactionZumboScript* face = ReactionZumboScript::instance.get()) face->forceHideZumbo();
    root->paused = true;
}

void LevelCompleteScript::doTap() { tapped = true; }

float LevelCompleteScript::RatingInput(float score) const {
    // A level without a reference score gives every score above 0 the full input, rather
    // than a division by zero.
    float ratio = adjustedTopReferenceScore > 0 ? score / adjustedTopReferenceScore : (score > 0 ? 1.0f : 0.0f);
    // With an adjusted reference of 850, a score of 425 gives 0.5 * 3 = 1.5, which the default
    // curve turns into 2.25 stars. Scores above the reference stay at 3.
    return mathf::clamp01(ratio) * 3;
}

float LevelCompleteScript::RatingFor(float score) const { return evaluateCurve(scoreRatingCurve, RatingInput(score)); }

void LevelCompleteScript::update() {
    RootScript* root = RootScript::rootInstance.get();
    float score = root ? root->score : 0;
    timer += RootScript::timescaleUnscaled;
    // A copy, so that a skip at the end of this method, which changes timer, takes effect only in
    // the next frame.
    const float T = timer;
    if (doOnceNr < 1) {
        if (AudioSource* s = screenAppearSound.get()) s->play();
        doOnceNr = 1;
    }

    if (RectTransform* panel = screenHolder.get()) {
        panel->sizeDelta = Dampen::DampUnscaled(Vec2(panel->sizeDelta.x, screenHolderStartHeight), panel->sizeDelta, 0.3f);
        fitPanelToScreen(*panel, Engine::current().screen());  // whole on a phone's or an upright screen
    }

    // The count runs from frame 60 to frame 240 after the screen shows.
    float p = (T - 60) / 180;
    // Clamping holds the count at 0 before frame 60 and at the full score after 240; a score of
    // 1000 shows 500 at frame 150.
    float shown = std::nearbyint(score * mathf::clamp01(p));  // halves to the even neighbour
    if (shown != prevCountNr) {
        if (Label* text = scoreText.get()) text->text = RootScript::addCommasToNumber(shown);
        if (AudioSource* s = countingSound.get(); s && !s->isPlaying()) {
            s->pitch = 0.9f + 0.2f * p;
            s->play();
        }
    }
    prevCountNr = shown;

    // The curve's input grows with the count, not its result, so the stars fill unevenly. At full
    // input 3, the first star is full after a tenth of the count, at frame 78, and the third only
    // at its end. A g of 2.25 fills the stars to 1, 1 and 0.25.
    float g = evaluateCurve(scoreRatingCurve, RatingInput(score) * mathf::clamp01(p));
    rating = g;
    Image* outlines[] = {star1.get(), star2.get(), star3.get()};
    Image* fills[] = {star1Fill.get(), star2Fill.get(), star3Fill.get()};
    for (int k = 0; k < 3; ++k) {
        if (fills[k]) fills[k]->fillAmount = mathf::clamp01(g - static_cast<float>(k));
        if (g >= static_cast<float>(k + 1) && outlines[k]) {
            outlines[k]->color = Rgba::white();
            outlines[k]->node().setLocalScale({1.1f, 1.1f, 1.1f});
        }
    }

    if (T > 300) {
        float u = T - 300;
        // Entered once, in the first frame past 300. The count is complete by then even after a
        // skip, so g is the final rating when it is saved.
        if (doOnceNr <= 1) {
            if (AudioSource* s = revealRatingSound.get()) s->play();
            ReactionZumboScript::showZumbo(0, true);  // the companion cheers the rating
            SaveRating(g, score);
            doOnceNr += 1;
        }
        // Has to follow the star loop above, whose scale of 1.1 for earned stars it overrides.
        Reveal(g);
        if (AudioSource* s = revealRatingSound.get()) {
            float t = static_cast<float>(Engine::current().time().time());
            // The noise weakens as the rating rises: at three stars its factor is 0 and the pitch
            // is a steady 1.0, while at none it varies from a base of 0.7.
            s->pitch = 0.7f + 0.1f * g + (1 - g / 3) * 0.3f * perlinNoise(1, t);
        }
        // The shake starts as the earned stars finish shrinking in Reveal. Its strength falls from
        // 15 towards 0, being 7.5 at u = 25, so the panel ends practically at rest.
        if (u > 10 && u < 50)
            if (RectTransform* panel = screenHolder.get())
                panel->anchoredPosition.y = perlinNoise(0, u) * (1 - mathf::clamp01(u / 50)) * 15;
        if (u > kLeaveAfterReveal && tapped) Leave();
    }
    ShowTapHint();

    // A tap during the count skips to its end; the reveal follows in the next frame.
    if (timer > 60 && timer < 300 && tapped) timer = 300;
    // Cleared every frame, so a tap before frame 60 or within the first 60 frames after the reveal
    // is dropped rather than acted on later.
    tapped = false;
}

void LevelCompleteScript::ShowTapHint() {
    // Taps before then are ignored or only skip the count: the hint would promise too much.
    Label* hint = tapHint.get();
    if (!hint) return;
    const float shownFor = timer - 300 - kLeaveAfterReveal;
    hint->node().setActive(shownFor > 0);
    // The stored colour is put back each frame because the next line multiplies its alpha;
    // otherwise the fade would compound.
    hint->color = tapHintColor;
    hint->color.a *= mathf::clamp01(shownFor / 15);
}

void LevelCompleteScript::Reveal(float g) {
    const Rgba grey{0.45f, 0.45f, 0.5f, 1};
    float u = timer - 300;
    Image* outlines[] = {star1.get(), star2.get(), star3.get()};
    Image* fills[] = {star1Fill.get(), star2Fill.get(), star3Fill.get()};
    for (int k = 0; k < 3; ++k) {
        bool earned = g >= static_cast<float>(k + 1);
        // Earned stars shrink from 2.2 to 1.2 within 10 frames. Others turn grey at 0.8 and lose
        // their partial fill, so a g of 2.25 ends as two clear stars.
        float scale = earned ? 2.2f - mathf::clamp01(u / 10) : 0.8f;
        if (outlines[k]) {
            outlines[k]->color = earned ? Rgba::white() : grey;
            outlines[k]->node().setLocalScale({scale, scale, scale});
        }
        if (fills[k]) fills[k]->color = earned ? Rgba::white() : Rgba::clear();
    }
}

void LevelCompleteScript::SaveRating(float g, float score) {
    Engine& engine = Engine::current();
    int buildIndex = engine.activeScene().buildIndex();
    // The store keeps the higher of the old and the new values; compared first all the same.
    if (static_cast<int>(g) > lvlRating.value()) lvlRating.setValue(static_cast<int>(g));
    if (score > static_cast<float>(lvlScore.value())) lvlScore.setValue(static_cast<int>(score));
    // Written without a comparison, so replaying an early level relies on the store keeping the
    // higher value. Each mode has its own progress counter.
    if (RootScript::useHealthPoints) lvlReached.setValue(buildIndex + 1);
    else lvlReachedVidevOdiv.setValue(buildIndex + 1);
    AchievementsCheckScript::DoNoDeathCheck(buildIndex, RootScript::haventDiedSinceFirstLevel);
    engine.cloudStore().save();
}

void LevelCompleteScript::Leave() {
    Engine& engine = Engine::current();
    if (RootScript* root = RootScript::rootInstance.get()) engine.transitionTo(root->normalAudioMixerSnapshot, 2);
    // Stops further taps from starting another load once a level change is under way.
    if (RootScript::doChangeLevel) return;
    // The exit door starts the next level's load; without one the next scene of the build
    // (or the world map after the last) is loaded now, so the fade never waits for nothing.
    const AsyncLoad* load = RootScript::levelAsyncLoad.get();
    // A load still running is kept. Otherwise, in a build of 12 scenes, index 11 gives next = 12,
    // which is out of range, so scene 0 is loaded.
    if (!load || load->isDone() || load->failed()) {
        int next = engine.activeScene().buildIndex() + 1;
        RootScript::LoadLevel(next > 0 && next < engine.sceneCountInBuild() ? next : 0);
    }
    RootScript::ChangeLevel();
}

}  // namespace ht
