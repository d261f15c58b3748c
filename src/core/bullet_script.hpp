#pragma once
// A pooled bullet streak: drawn from its origin (the impact point) along its right axis back to
// the muzzle; it shrinks towards the impact by one world unit per frame and then switches off.

#include "platform/component.hpp"

namespace ht {

class BulletScript : public Component {
public:
    HT_COMPONENT(BulletScript)
    void update() override;
};

}  // namespace ht
