// The hub's touch input: one main finger aims (drag) or taps on release, a second finger
// taps on touch-down, and the virtual joystick shows the drag.
#include <limits>

#include "core/root_script.hpp"
#include "hud/speechbubble.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ht {

bool RootScript::viewportPosWithinSafeToTouchArea(Vec2 pos) const {
    if (dontCheckForSafeToTouchArea) return true;
    Speechbubble* bubble = Speechbubble::instance.get();
    bool bubbleShowing = bubble && bubble->active;
    return pos.x > 0.05f && pos.y > 0.05f && pos.y < 0.95f && (pos.x < 0.95f || (pos.y > 0.5f && bubbleShowing));
}

bool RootScript::pixelPosWithinSafeToTouchArea(Vec2 pos) const {
    return viewportPosWithinSafeToTouchArea({pos.x / ScreenWidth(), pos.y / ScreenHeight()});
}

TouchSample RootScript::GetTouchByFingerID(int id) const {
    const Input& input = Engine::current().input();
    for (int i = 0; i < input.touchCount(); ++i)
        if (input.touch(i).fingerId == id) return input.touch(i);
    TouchSample none;
    none.fingerId = -1;
    return none;
}

void RootScript::SetVirtualJoystickVisible(bool visible) {
    for (RectTransform* part : {virtualJoystick.get(), virtualJoystickCancel.get(), virtualJoystickStick.get()})
        if (part) part->node().setActive(visible);
}

void RootScript::UpdateTouchInput() {
    Engine& engine = Engine::current();
    const Input& input = engine.input();

    touchCount = input.touchCount();
    bool mouseFrame = false;
    if (input.mouseButtonHeld()) {
        touchCount = 1;
        mouseFrame = true;
    }
    if (disableInputFrames > 0) {
        touchCount = 0;
        disableInputFrames -= 1;
    }
    if (touchCount < 1) mainTouchFingerID = -1;

    for (int i = 0; i < input.touchCount(); ++i) {
        const TouchSample& t = input.touch(i);
        if (mainTouchFingerID == -1) {
            if (t.phase == TouchPhase::Began && pixelPosWithinSafeToTouchArea(t.position)) mainTouchFingerID = t.fingerId;
        } else if (t.fingerId == mainTouchFingerID && t.phase == TouchPhase::Ended) {
            // A cancelled touch keeps the main finger until no touch remains.
            mainTouchFingerID = -1;
        }
    }
    TouchSample candidate = GetTouchByFingerID(mainTouchFingerID);

    if (playerForceSlideDir != 0) mainTouchActive = true;
    else mainTouchActive = touchCount >= 1 && (mouseFrame || candidate.fingerId != -1);

    Camera* camera = mainCamera.get();
    auto screenToPlane = [&](Vec2 pixels) {
        if (!camera) return Vec3(pixels, 0);
        return camera->screenToWorldPoint(Vec3(pixels.x, pixels.y, -camera->node().position().z));
    };

    if (mainTouchActive) {
        bool forcedSlide = playerForceSlideDir != 0;
        if (mouseFrame && !forcedSlide) {
            touchPos = input.mousePosition();
        } else if (forcedSlide) {
            touchPos = {ScreenWidth() * 0.5f, ScreenHeight() * 0.5f};
            // The start point lies on the side that makes the drag aim where he faces, whichever
            // way the player's drag preference turns drags round.
            float aimSide = invertDrag ? playerForceSlideDir : -playerForceSlideDir;
            startTouchPos = aimSide < 0 ? Vec2(0.45f, 0.5f) : Vec2(0.55f, 0.5f);
            disableInputFrames = 1;
        } else {
            curTouch = candidate;
            touchPos = candidate.position;
        }
        prevTouchViewportPos = touchViewportPos;
        touchViewportPos = {touchPos.x / ScreenWidth(), touchPos.y / ScreenHeight()};

        if (motorcycleLevel) {
            // The motorcycle stages are 3D: the finger's world point is where a ray from the
            // camera through the pointer meets the scene; off the scene it keeps its value.
            if (camera) {
                Vec2 pointer = mouseFrame ? input.mousePosition() : touchPos;
                RayHit3D hit = engine.physics3d().rayCast(camera->screenPointToRay(pointer),
                                                          std::numeric_limits<float>::infinity(), LayerSet::all());
                if (hit) touchWorldPos = hit.point;
            }
        } else {
            touchWorldPos = screenToPlane({touchViewportPos.x * ScreenWidth(), touchViewportPos.y * ScreenHeight()});
        }

        touchTimer += timescaleUnscaled;

        if (!forcedSlide && !touchDoOnce) {
            prevTouchViewportPos = startTouchPos = touchViewportPos;
            SetVirtualJoystickVisible(true);
            touchDoOnce = true;
        }
        playerForceSlideDir = 0;

        deltaTouchPos = touchViewportPos - prevTouchViewportPos;
        deltaTouchPosMag = deltaTouchPos.length();
        dragDist = Vec2::distance(touchViewportPos, startTouchPos);
        // A fast flick must be long to count as a drag; a slow one counts from a short distance.
        isDraging = dragDist > 0.025f + 0.075f * mathf::clamp01(1 - touchTimer / 20.0f);
        // A forced slide lasts one frame and its 0.05 offset is below any drag threshold, yet it
        // must be executed like a drag.
        if (forcedSlide) isDraging = true;
        Vec2 aimDirection = (touchViewportPos - startTouchPos).normalized();

        Vec2 d = startTouchPos - touchViewportPos;
        Vec2 a{mathf::clamp(d.x, -0.5f * maxDrag, 0.5f * maxDrag), mathf::clamp(d.y, -maxDrag, maxDrag)};
        Vec2 b = Vec2::clampMagnitude(d, maxDrag);
        gameplayDrag = Vec2::lerp(a, b, 0.75f) * 1.35f * (invertDrag ? 1.0f : -1.0f);

        // Leash: the joystick's centre trails a finger that goes far from it.
        Vec2 e = touchViewportPos - startTouchPos;
        float leash = maxDrag + 0.05f;
        if (e.x > leash) startTouchPos.x += (e.x - leash) * 0.15f * timescaleUnscaled;
        if (e.x < -leash) startTouchPos.x += (e.x + leash) * 0.15f * timescaleUnscaled;
        if (e.y > leash) startTouchPos.y += (e.y - leash) * 0.15f * timescaleUnscaled;
        if (e.y < -leash) startTouchPos.y += (e.y + leash) * 0.15f * timescaleUnscaled;

        // Edge push: a drag started near an edge can still reach its full length.
        if (dragDist < 0.18f) {
            Vec2 p = touchViewportPos;
            if ((p.x < 0.08f && deltaTouchPos.x < 0) || (p.x > 0.92f && deltaTouchPos.x > 0)) {
                float s = p.x < 0.5f ? -1.5f : 1.5f;
                startTouchPos.x -= s * deltaTouchPosMag * timescaleUnscaled;
            }
            if ((p.y < 0.08f && deltaTouchPos.y < 0) || (p.y > 0.92f && deltaTouchPos.y > 0)) {
                float s = p.y < 0.5f ? -1.5f : 1.5f;
                startTouchPos.y -= s * deltaTouchPosMag * timescaleUnscaled;
            }
        }

        PlaceVirtualJoystick(aimDirection);

        if (touchCount >= 2) {
            for (int i = 0; i < input.touchCount(); ++i) {
                const TouchSample& t = input.touch(i);
                if (t.fingerId != mainTouchFingerID && t.phase == TouchPhase::Began &&
                    pixelPosWithinSafeToTouchArea(t.position)) {
                    tap = true;
                    tapPos = screenToPlane(t.position);
                    if (Button::claimedTapThisFrame()) interactiveTap = true;
                    break;
                }
            }
        }
    } else {
        if (touchDoOnce) {
            bool wasTap = !isDraging && ((touchTimer < 30 && dragDist < 0.025f) || touchTimer < 10);
            if (wasTap) {
                tap = true;
                tapPos = touchWorldPos;
                // A tap on an interface button is the button's, not a shot.
                if (Button::claimedTapThisFrame()) interactiveTap = true;
            }
            SetVirtualJoystickVisible(false);
            touchDoOnce = false;
        }
        // A forced slide drags without a gesture of its own: the drag ends with the touch all the same.
        isDraging = false;
        deltaTouchPos = {};
        touchTimer = 0;
    }
}

void RootScript::PlaceVirtualJoystick(Vec2 aimDirection) {
    RectTransform* ring = virtualJoystick.get();
    if (!ring) return;
    Vec2 centre{startTouchPos.x * ScreenWidth(), startTouchPos.y * ScreenHeight()};
    ring->anchoredPosition = centre;
    if (RectTransform* marker = virtualJoystickCancel.get()) marker->anchoredPosition = centre;
    float angle = std::atan2(aimDirection.y, aimDirection.x) * mathf::kRadToDeg + (invertDrag ? 135.0f : -45.0f);
    ring->node().setLocalRotation(Quat::angleAxis(angle, Vec3::forward()));
    if (RectTransform* knob = virtualJoystickStick.get()) {
        Vec2 k = Vec2::clampMagnitude(touchViewportPos - startTouchPos, maxDrag) / maxDrag;
        knob->anchoredPosition = ring->anchoredPosition + Vec2(ring->sizeDelta.x * k.x * 0.5f, ring->sizeDelta.y * k.y * 0.5f);
    }
    if (Image* image = virtualJoystickImage.get()) {
        const std::string& wanted = isDraging ? virtualJoystickStartSprite : virtualJoystickDragNoActionSprite;
        if (image->sprite != wanted) image->sprite = wanted;
    }
}

}  // namespace ht
