/*
 * Lists the signal's single field; the component adds no per-frame step.
 */
#include "level/io_script.hpp"

namespace ht {

const FieldTable& IOScript::fields() {
    static const FieldTable table = {HT_FIELD(IOScript, activated)};
    return table;
}

}  // namespace ht
