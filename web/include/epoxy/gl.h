/* The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions
   emscripten links directly. */
#pragma once
#include <GLES3/gl3.h>
#include <stdio.h>

/* The context's version times ten ("OpenGL ES 3.0 (WebGL 2.0)" gives 30), as libepoxy's. */
static inline int epoxy_gl_version(void) {
    const char* text = (const char*)glGetString(GL_VERSION);
    int major = 0, minor = 0;
    if (!text || sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
