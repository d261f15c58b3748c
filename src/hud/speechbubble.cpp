#include "hud/speechbubble.hpp"

namespace ht {

Handle<Speechbubble> Speechbubble::instance;

const FieldTable& Speechbubble::fields() {
    static const FieldTable table = {HT_FIELD(Speechbubble, active)};
    return table;
}

}  // namespace ht
