#pragma once
// Holds a level's companion introduction: a level restarted from the death menu skips it (its
// node goes off at once); a first start, or a restart from the pause menu, plays it.

#include "platform/component.hpp"

namespace ht {

class GenericZumboLvlIntroHandlerScript : public Component {
public:
    HT_COMPONENT(GenericZumboLvlIntroHandlerScript)
    void onCreate() override;
};

}  // namespace ht
