// The hub's shots: a bullet is resolved at once by casts from the muzzle to the aimed point and
// only drawn afterwards as a shrinking streak; the rocket weapon fires real missiles. Shots never
// change health or score: they set the hit flags of the target they hit and its owner reacts.
// Everything here reuses fixed pools, one buffer and shared sources and emitters.
#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics3d.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr int kMissileWeapon = 5;

// Returns a pointer into the given list, valid while that list is unchanged, or null for an empty
// list, in which case no random number is drawn.
const std::string* randomClip(const std::vector<std::string>& clips) {
    if (clips.empty()) return nullptr;
    return &clips[static_cast<size_t>(Engine::current().random().range(0, static_cast<int>(clips.size()) - 1))];
}

// The emitter is shared, so it has to be moved before it emits.
void emitFrom(ParticleSystem* emitter, Vec3 pos, int count) {
    if (!emitter) return;
    emitter->node().setPosition(pos);
    emitter->emit(count);
}

/// Turns a streak, missile or flash, which lie along their right axis, towards dir.
void pointRightAxis(SceneNode& node, Vec3 dir) {
    // A zero vector has no direction; the node then keeps the one it had.
    if (dir.length() > 0) node.setRight(dir);
}

/// Turns an emitter, which sprays along its forward axis, towards dir.
void pointEmitter(ParticleSystem& emitter, Vec3 dir) {
    if (dir.length() > 0) emitter.node().setForward(dir);
}

}  // namespace

// Steps round the pool without asking whether an entry is still in use: with 20 bullets, index 19
// is followed by 0, and the twenty-first shot takes over the oldest streak.
SceneNode* RootScript::GetNextBullet() {
    if (bulletList.empty()) return nullptr;
    bulletNr = (bulletNr + 1) % static_cast<int>(bulletList.size());
    return bulletList[static_cast<size_t>(bulletNr)].get();
}

// The same round for missiles; with eight of them, a ninth shot takes over the first even if it is
// still flying.
SceneNode* RootScript::GetNextMissile() {
    if (missileList.empty()) return nullptr;
    missileNr = (missileNr + 1) % static_cast<int>(missileList.size());
    return missileList[static_cast<size_t>(missileNr)].get();
}

// Finds the target in up to three ways: the one the caller names, a collider at the muzzle, or the
// first hit on the line. Along the way "to" is pulled back to the point of impact, so the sounds,
// sparks and streak that follow all use the shortened shot.
void RootScript::FireBullet(Vec3 from, Vec3 to, float /*strength*/, bool friendly, bool isBouncedBullet,
                            TapScript* ignoreCollisionIfTapScriptDefined) {
    Engine& engine = Engine::current();
    Random& random = engine.random();
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();

    // Only the hero's side gets missiles; an enemy shot stays a bullet whatever weapon the hero
    // holds.
    if (friendly && hero && hero->weapon == kMissileWeapon) {
        SceneNode* missile = GetNextMissile();
        if (!missile) return;
        missile->setPosition(from);
        // It flies along its negative right axis, so that axis points back at the muzzle.
        pointRightAxis(*missile, Vec3(from.x - to.x, from.y - to.y, 0));
        // Switching off first makes onEnable run even for a missile still in flight, which resets
        // its speed and age.
        missile->setActive(false);
        missile->setActive(true);
        return;
    }

    LayerSet layers = friendly ? layerMask : layerMaskEnemyBullet;
    TapScript* target = ignoreCollisionIfTapScriptDefined;
    // Stands in for a surface normal until a cast supplies a real one.
    Vec3 normal = to - from;

    if (!target) {
        std::fill(fireBulletPointTest.begin(), fireBulletPointTest.end(), nullptr);
        if (isBouncedBullet) {
            // A bounced shot skips the muzzle test and goes straight to the line cast. A freeze
            // already running is not started anew by further ricochets.
            if (freezeFrameTimer <= 0) FreezeFrame(3);
        } else {
            int count = engine.physics2d().overlapPointNonAlloc({from.x, from.y}, layers, fireBulletPointTest.data(),
                                                                static_cast<int>(fireBulletPointTest.size()));
            SceneNode* heroNode = thePlayer.get();
            for (int i = 0; i < count; ++i) {
                Collider2D* c = fireBulletPointTest[static_cast<size_t>(i)];
                // The hero's own collider usually surrounds the muzzle and must not stop his shot.
                if (friendly && &c->node() == heroNode) continue;
                // A gun pressed into an object hits that object.
                target = c->node().getComponent<TapScript>();
                // Ends the shot just past the muzzle: from (2, 1) towards (7, 1) it now stops at
                // (2.05, 1).
                to = from + (to - from).normalized() * 0.05f;
                normal = to - from;
                // Only the first remaining collider counts. If it has no TapScript, the line cast
                // below still runs, over this short stretch.
                break;
            }
        }
        if (!target) {
            // Motorcycle stages use 3D colliders; elsewhere the cast is flat and the impact point
            // gets z = 0.
            if (motorcycleLevel) {
                RayHit3D hit = engine.physics3d().lineCast(from, to, layers);
                if (hit) {
                    to = hit.point;
                    target = hit.node->getComponent<TapScript>();
                    normal = hit.normal;
                }
            } else {
                RayHit2D hit = engine.physics2d().lineCast({from.x, from.y}, {to.x, to.y}, layers);
                if (hit) {
                    to = Vec3(hit.point, 0);
                    // Null for plain scenery, which leads to the generic sparks and sound below.
                    target = hit.node->getComponent<TapScript>();
                    normal = Vec3(hit.normal, 0);
                }
            }
        }
    }

    if (target) {
        bool accepts = friendly ? target->allowHitFromFriendlyBullet : target->allowHitFromUnfriendlyBullet;
        if (accepts) {
            // A hit after the owner has handled the last ones starts a fresh count.
            if (!target->bulletHit) {
                target->nrOfBulletHits = 0;
                target->hitByExplosion = false;
            }
            target->incomingBulletDir = to - from;
            target->bulletHit = true;
            target->isBouncedBullet = isBouncedBullet;
            // Three bullets landing before the owner reacts add up to 3, so none is lost.
            target->nrOfBulletHits += 1;
            AudioSource* impact = bulletImpactAudio.get();
            if (const std::string* clip = randomClip(target->bulletImpactAudio); clip && impact) {
                impact->clip = *clip;
                impact->pitch = random.range(0.85f, 1.15f);
                impact->volume = random.range(0.9f, 1.0f);
                impact->node().setPosition(to);
                impact->playDelayed(random.range(0.08f, 0.13f));
            }
        }
        // A target that refuses this side's bullets lets the shot pass without a trace.
    } else {
        EmitSpark(to, from - to, normal);
        AudioSource* impact = bulletImpactAudio.get();
        if (const std::string* clip = randomClip(genericBulletImpactAudioClips); clip && impact) {
            impact->clip = *clip;
            impact->node().setPosition(to);
            impact->pitch = random.range(0.7f, 1.2f);
            impact->volume = random.range(0.4f, 0.8f);
            impact->play();
        }
    }

    if (AudioSource* woosh = bulletWooshAudio.get()) {
        woosh->node().setPosition(to);
        woosh->pitch = random.range(0.6f, 1.3f);
        woosh->volume = random.range(0.4f, 0.7f);
        woosh->playDelayed(0.08f);
    }

    // Keeps the end of the latest shot, after any shortening.
    bulletHitPos = to;

    if (SceneNode* streak = GetNextBullet()) {
        // The streak sits at the impact and points back to the muzzle, with its length as x scale:
        // a shot from x = 0 to x = 8 puts it at 8, stretched 8 times towards 0.
        streak->setPosition(to);
        pointRightAxis(*streak, from - to);
        streak->setLocalScale({(from - to).length(), 1, 1});
        streak->setActive(true);
    }
}

// Plays the blast, shakes the camera and then marks nearby targets, leaving the reaction to their
// owners.
void RootScript::Explode(Vec3 pos) {
    Engine& engine = Engine::current();
    Random& random = engine.random();

    if (AudioSource* sound = explosionAudio.get()) {
        sound->node().setPosition(pos);
        sound->pitch = random.range(0.8f, 1.25f);
        sound->volume = random.range(0.75f, 0.85f);
        sound->play();
    }

    emitFrom(explosionParticle1.get(), pos, 10);
    emitFrom(explosionParticle2.get(), pos, 30);
    emitFrom(explosionParticle3.get(), pos, 1);
    emitFrom(explosionParticle4.get(), pos, 10);
    emitFrom(explosionParticle5.get(), pos, 15);

    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) {
        SceneNode* hero = thePlayer.get();
        // Half a unit from the hero towards the blast: a blast at (3, 4, 0) from a hero at the
        // origin gives (0.3, 0.4, 0). Without a hero there is no kick.
        Vec3 away = hero ? (pos - hero->position()).normalized() * 0.5f : Vec3();
        camera->Screenshake(4);
        camera->Kickback(away);
        camera->KickbackSoft(away);
    }

    // The motorcycle stages are 3D: their blasts are only for show.
    if (motorcycleLevel) return;
    Vec2 centre{pos.x, pos.y};
    for (const Handle<TapScript>& entry : allTapScripts) {
        TapScript* target = entry.get();
        // An entry whose object is gone gives null here.
        if (!target) continue;
        Vec3 aim = target->AimPoint();
        Vec3 nodePos = target->node().position();
        // Either point within 3 units is enough, measured in x and y only. Obstacles in between
        // and the flags for accepting bullets play no part.
        if (Vec2::distance({aim.x, aim.y}, centre) < 3 || Vec2::distance({nodePos.x, nodePos.y}, centre) < 3) {
            // A blast does not add to the bullet count: alone it leaves 0, while two unhandled
            // bullet hits stay 2.
            if (!target->bulletHit) target->nrOfBulletHits = 0;
            target->hitByExplosion = true;
            target->incomingBulletDir = (nodePos - pos).normalized();
            target->bulletHit = true;
        }
    }
}

// One flash object serves every shot, so a new shot moves it and restarts its animation. The
// random scale on each axis keeps repeated shots from looking the same.
void RootScript::FireMuzzleFlash(Vec3 pos, Vec3 dir) {
    SceneNode* flash = muzzleFlash.get();
    if (!flash) return;
    Random& random = Engine::current().random();
    flash->setPosition(pos);
    flash->setLocalScale({random.range(0.3f, 0.6f), random.range(0.3f, 0.6f), random.range(0.3f, 0.6f)});
    pointRightAxis(*flash, dir);
    if (Animation* anim = muzzleFlashAnim.get()) anim->play();
    if (ParticleSystem* p = particles1.get()) p->emit(10);
    if (ParticleSystem* p = particles2.get()) p->emit(5);
    if (ParticleSystem* p = particles3.get()) p->emit(1);
    if (ParticleSystem* p = particles4.get()) p->emit(5);
    if (ParticleSystem* p = particles5.get()) {
        // This emitter sprays upwards whichever way the gun points.
        pointEmitter(*p, Vec3::up());
        p->emit(1);
    }
}

// One emitter sprays along dir and the other along surfaceDir. Both are placed and turned before
// they emit, and either may be absent.
void RootScript::EmitSpark(Vec3 pos, Vec3 dir, Vec3 surfaceDir) {
    Random& random = Engine::current().random();
    ParticleSystem* along = sparkParticle.get();
    ParticleSystem* off = sparkParticle2.get();
    if (along) {
        along->node().setPosition(pos);
        pointEmitter(*along, dir);
    }
    if (off) {
        off->node().setPosition(pos);
        pointEmitter(*off, surfaceDir);
        off->emit(random.range(5, 9));
    }
    if (along) along->emit(random.range(5, 11));
}

}  // namespace ht
