#pragma once
// The enemy brain. For now it holds the two flags the hub reads when it releases the
// enemies engaged with the hero.

#include "platform/component.hpp"

namespace ht {

class EnemyScript : public Component {
public:
    HT_COMPONENT(EnemyScript)
    bool engagedWithPlayer = false;
    bool dead = false;
};

}  // namespace ht
