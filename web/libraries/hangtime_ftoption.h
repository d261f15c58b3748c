/* FreeType's options in the browser build: the defaults, without compressed (WOFF) fonts. */
#include <freetype/config/ftoption.h>
#undef FT_CONFIG_OPTION_USE_ZLIB
