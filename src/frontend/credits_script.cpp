#include "frontend/credits_script.hpp"

namespace ht {

bool CreditsScript::showCredits = false;

const FieldTable& CreditsScript::fields() {
    static const FieldTable table;
    return table;
}

}  // namespace ht
