/*
 * Holds the GLSL sources of six programs and turns them into linked programs with their uniform
 * locations looked up. build() passes each pair of sources through link(), which calls compile()
 * for both stages; a failure comes back as id 0 with a message in error. It is all or nothing: if
 * one program fails, the others are deleted too. Vertex outputs and fragment inputs are matched by
 * name, so a change to one source usually needs the same change in its partners, and the uniform
 * names must agree with the strings in build().
 */
#include "platform/sdl/shaders.hpp"

#include <epoxy/gl.h>

#include <vector>

namespace ht::gl {

namespace {

// Lighting is worked out per vertex: the software renderer then spends per pixel only a
// texture read, a multiply and the fog. The level's faces are flat and its lights distant,
// so the picture is the same as with light per pixel.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aCoord;
uniform mat4 uModel, uView, uProjection;
uniform mat3 uNormalMatrix;
uniform vec3 uAmbientSky, uAmbientEquator, uAmbientGround;
uniform int uLightCount;
uniform vec4 uLightVectors[8];
uniform vec4 uLightColors[8];
uniform vec3 uFog;
uniform float uEmission;
out vec3 vLight;
out vec2 vCoord;
out float vFogVisible;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 eye = uView * world;
    vec3 n = normalize(uNormalMatrix * aNormal);
    // Hemisphere ambient: the equator's colour at the horizon, sky above, ground below.
    vec3 light = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
    for (int i = 0; i < uLightCount; ++i) {
        vec4 v = uLightVectors[i];
        if (v.w == 0.0) {
            light += uLightColors[i].rgb * max(dot(n, -v.xyz), 0.0);
        } else {
            vec3 toLight = v.xyz - world.xyz;
            float d = length(toLight);
            float t = clamp(d / max(uLightColors[i].a, 1e-4), 0.0, 1.0);
            float fade = (1.0 - t * t) * (1.0 - t * t);
            light += uLightColors[i].rgb * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fade;
        }
    }
    // A glowing mesh shows its own colour however dark the scene.
    vLight = mix(light, vec3(1.0), clamp(uEmission, 0.0, 1.0));
    vCoord = aCoord;
    vFogVisible = uFog.z > 0.5 ? clamp((uFog.y - length(eye.xyz)) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0) : 1.0;
    gl_Position = uProjection * eye;
}
)";

// vFogVisible runs from 1 (no fog) to 0 (fog colour only). Fog is mixed in after lighting, so
// light does not tint it, and it leaves alpha as it was. The offset is added to the coordinates
// here, which lets a picture scroll without touching the mesh.
const char* const kLitFragment = R"(
in vec3 vLight;
in vec2 vCoord;
in float vFogVisible;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec2 uTextureOffset;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * texture(uTexture, vCoord + uTextureOffset);
    fragColor = vec4(mix(uFogColor, albedo.rgb * vLight, vFogVisible), albedo.a);
}
)";

// Must stay in step with kLitFragment, as both are linked with kLitVertex and should give the same
// fog and light. Having no sampler, it works whatever texture is bound.
const char* const kLitUntexturedFragment = R"(
in vec3 vLight;
in vec2 vCoord;
in float vFogVisible;
uniform vec4 uColor;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uFogColor, uColor.rgb * vLight, vFogVisible), uColor.a);
}
)";

// With FOG_AT_CORNERS (particles, which are small) the fog is worked out at the corners and
// mixed into the colour there, so that each pixel only works out the dot.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aCoord;
layout(location = 3) in vec4 aColor;
uniform mat4 uView, uProjection;
out vec2 vCoord;
out vec4 vColor;
#ifdef FOG_AT_CORNERS
uniform vec3 uFog;
uniform vec3 uFogColor;
#else
out float vDistance;
#endif
void main() {
    vec4 eye = uView * vec4(aPosition, 1.0);
    vCoord = aCoord;
    vColor = aColor;
#ifdef FOG_AT_CORNERS
    if (uFog.z > 0.5) {
        float visible = clamp((uFog.y - length(eye.xyz)) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        vColor.rgb = mix(uFogColor, aColor.rgb, visible);
    }
#else
    vDistance = length(eye.xyz);
#endif
    gl_Position = uProjection * eye;
}
)";

// Needs kUnlitVertex built without FOG_AT_CORNERS, since only then does that write vDistance. Fog
// falls off linearly: with start 10 and end 30, a distance of 15 gives (30 - 15) / 20 = 0.75, so
// three quarters of the colour stays. The 1e-4 avoids a division by zero when start and end are
// equal.
const char* const kUnlitFragment = R"(
in vec2 vCoord;
in vec4 vColor;
in float vDistance;
uniform sampler2D uTexture;
uniform vec3 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vCoord);
    if (c.a <= 0.002) discard;  // keeps empty texels out of the depth buffer
    if (uFog.z > 0.5) {
        float visible = clamp((uFog.y - vDistance) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        c.rgb = mix(uFogColor, c.rgb, visible);
    }
    fragColor = c;
}
)";

// The particles' soft dot, as GpuCache draws it for pictures: smooth falloff from the middle
// to nothing at the rim of the square's inscribed circle. Worked out here, it costs the
// software renderer less than filtering a picture.
const char* const kParticleFragment = R"(
in vec2 vCoord;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float s = max(1.0 - length(vCoord * 2.0 - 1.0), 0.0);
    float a = vColor.a * s * s * (3.0 - 2.0 * s);
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Nothing but a picture and a colour per pixel: the interface covers much of the screen.
const char* const kInterfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aCoord;
layout(location = 3) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vCoord;
out vec4 vColor;
void main() {
    vCoord = aCoord;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// Unlike kUnlitFragment it discards nothing, so fully transparent pixels are written as well, and
// would reach the depth buffer if depth writing were on.
const char* const kInterfaceFragment = R"(
in vec2 vCoord;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vCoord);
}
)";

// There is no matrix: x and y from -1 to 1 span the viewport, and with w at 1 the z given is the
// depth before the viewport's mapping. aColor sits at slot 3, as in the other programs that read
// it.
const char* const kPlainVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPosition, 1.0);
}
)";

// The colour is the blend of the three corners' colours, which makes a gradient across a triangle
// without a texture.
const char* const kPlainFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Returns 0 with the log in error, or a shader the caller must delete. OpenGL joins the three
// strings into one source, and their order matters: #version has to come before everything else,
// and the defines before the #ifdef lines in the body. OpenGL ES has no default float precision in
// fragment shaders, so its header sets one.
GLuint compile(GLenum kind, bool gles, const char* defines, const char* body, std::string& error) {
    const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const char* sources[3] = {header, defines, body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero and is 0 when there is no log; one zeroed
        // char then still makes an empty string.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

/// defines: lines put before the vertex shader's body.
GLuint link(bool gles, const char* vertex, const char* fragment, std::string& error, const char* defines = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, gles, defines, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, gles, "", fragment, error);
    if (!fs) {
        // The vertex shader compiled, and nothing else holds it yet.
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; OpenGL frees it together with the
    // program, so link() hands back a single object to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, closing zero included.
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

bool Shaders::build(bool gles, std::string& error) {
    // Lets build() be called again without leaking the programs of the call before.
    release();
    lit.id = link(gles, kLitVertex, kLitFragment, error);
    litUntextured.id = link(gles, kLitVertex, kLitUntexturedFragment, error);
    unlit.id = link(gles, kUnlitVertex, kUnlitFragment, error);
    // The define moves fog into the vertex shader, so kParticleFragment needs neither vDistance
    // nor the fog uniforms.
    particles.id = link(gles, kUnlitVertex, kParticleFragment, error, "#define FOG_AT_CORNERS\n");
    interface.id = link(gles, kInterfaceVertex, kInterfaceFragment, error);
    plain.id = link(gles, kPlainVertex, kPlainFragment, error);
    // All six are tried before the check, and each failure overwrites error, so the message is
    // that of the last one that failed.
    if (!lit.id || !litUntextured.id || !unlit.id || !particles.id || !interface.id || !plain.id) {
        release();
        return false;
    }
    GLuint p = 0;
    // A name the linked program does not use gives -1, as uTexture and uTextureOffset do for
    // litUntextured. OpenGL ignores a glUniform call on -1, so the same drawing code can set both
    // variants. For an array, the plain name gives the location of its first element.
    for (LitProgram* l : {&lit, &litUntextured}) {
        p = l->id;
        l->model = glGetUniformLocation(p, "uModel");
        l->view = glGetUniformLocation(p, "uView");
        l->projection = glGetUniformLocation(p, "uProjection");
        l->normalMatrix = glGetUniformLocation(p, "uNormalMatrix");
        l->color = glGetUniformLocation(p, "uColor");
        l->texture = glGetUniformLocation(p, "uTexture");
        l->textureOffset = glGetUniformLocation(p, "uTextureOffset");
        l->emission = glGetUniformLocation(p, "uEmission");
        l->ambientSky = glGetUniformLocation(p, "uAmbientSky");
        l->ambientEquator = glGetUniformLocation(p, "uAmbientEquator");
        l->ambientGround = glGetUniformLocation(p, "uAmbientGround");
        l->lightCount = glGetUniformLocation(p, "uLightCount");
        l->lightVectors = glGetUniformLocation(p, "uLightVectors");
        l->lightColors = glGetUniformLocation(p, "uLightColors");
        l->fog = glGetUniformLocation(p, "uFog");
        l->fogColor = glGetUniformLocation(p, "uFogColor");
    }
    for (UnlitProgram* u : {&unlit, &particles}) {
        p = u->id;
        u->view = glGetUniformLocation(p, "uView");
        u->projection = glGetUniformLocation(p, "uProjection");
        u->texture = glGetUniformLocation(p, "uTexture");
        u->fog = glGetUniformLocation(p, "uFog");
        u->fogColor = glGetUniformLocation(p, "uFogColor");
    }
    // glUniform1i writes to the program in use, hence the switching. Each sampler is pointed at
    // texture unit 0 once, and the value stays with the program. litUntextured, particles and
    // plain have no sampler to set.
    glUseProgram(lit.id);
    glUniform1i(lit.texture, 0);
    glUseProgram(unlit.id);
    glUniform1i(unlit.texture, 0);
    interface.projection = glGetUniformLocation(interface.id, "uProjection");
    interface.texture = glGetUniformLocation(interface.id, "uTexture");
    glUseProgram(interface.id);
    glUniform1i(interface.texture, 0);
    // Leaves no program in use: drawing code has to choose its own.
    glUseProgram(0);
    return true;
}

void Shaders::release() {
    if (lit.id) glDeleteProgram(lit.id);
    if (litUntextured.id) glDeleteProgram(litUntextured.id);
    if (unlit.id) glDeleteProgram(unlit.id);
    if (particles.id) glDeleteProgram(particles.id);
    if (interface.id) glDeleteProgram(interface.id);
    if (plain.id) glDeleteProgram(plain.id);
    // Back to id 0 and locations of -1, so a second release() deletes nothing and no stale id is
    // left to draw with.
    interface = {};
    lit = {};
    litUntextured = {};
    unlit = {};
    particles = {};
    plain = {};
}

}  // namespace ht::gl
