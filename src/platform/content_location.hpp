#pragma once
// Where the game's content lies: beside an installed game (<prefix>/share/hangtime/content for a
// game in <prefix>/bin), or else in the source tree the game was built from.

#include <string>

namespace ht {

/// The content folder of an installed game, found from the running executable's own place;
/// empty when the executable has none beside it (a build tree, the browser).
std::string installedContentDir();

/// The content folder to use when none is named: the installed one if there is one, else the
/// folder the build was made from.
std::string defaultContentDir();

}  // namespace ht
