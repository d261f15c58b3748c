/*
 * Fills a MeshData with vertices and triangle indices, either from a primitive's name or from mesh
 * text. The builders append through addVertex and number their triangles from nextIndex, so
 * several pieces can share one mesh. They list corners in whatever order is handy; orientTriangles
 * runs last and settles the winding from the vertex normals, which must therefore be right by
 * then. The text path works line by line: positions, coordinates and normals collect in lists, and
 * each face copies its corners out of them into the mesh.
 */
#include "platform/sdl/mesh_data.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>

#include "platform/math.hpp"

namespace ht::gl {

namespace {

void addVertex(MeshData& m, Vec3 p, Vec3 n, float u, float v) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}

// The index the next added vertex will get. A piece reads it before adding its own vertices, then
// counts its triangles from it.
std::uint32_t nextIndex(const MeshData& m) { return static_cast<std::uint32_t>(m.vertexCount()); }

/// Two triangles over a, b, c, d (any winding; orientTriangles settles it).
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Each side has four vertices of its own, 24 in all, because a corner shared by three sides needs
// three different normals. For the +x side u is (0, 0, 1) and v is (0, 1, 0), so its first corner
// is (0.5, -0.5, -0.5). Top and bottom take a fixed u: their normals are parallel to up, and the
// cross product would be zero.
void buildBox(MeshData& m) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // Texture axes as a viewer facing the side sees them: u to the right, v up.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3::cross(n, Vec3::up());
        Vec3 v = Vec3::cross(u, n);
        std::uint32_t first = nextIndex(m);
        addVertex(m, (n - u - v) * 0.5f, n, 0, 0);
        addVertex(m, (n + u - v) * 0.5f, n, 1, 0);
        addVertex(m, (n + u + v) * 0.5f, n, 1, 1);
        addVertex(m, (n - u + v) * 0.5f, n, 0, 1);
        addQuad(m, first, first + 1, first + 2, first + 3);
    }
}

void buildQuad(MeshData& m) {
    Vec3 n{0, 0, -1};
    addVertex(m, {-0.5f, -0.5f, 0}, n, 0, 0);
    addVertex(m, {0.5f, -0.5f, 0}, n, 1, 0);
    addVertex(m, {0.5f, 0.5f, 0}, n, 1, 1);
    addVertex(m, {-0.5f, 0.5f, 0}, n, 0, 1);
    addQuad(m, 0, 1, 2, 3);
}

/// Rings of a surface of revolution: ring i at height y[i], radius r[i], normal angle phi[i]
/// (radians above the horizontal); consecutive rings are joined.
struct Ring {
    // phi is given rather than worked out from neighbouring radii: both rings of the cylinder's
    // side have phi 0, which makes their normals horizontal.
    float y, radius, phi;
};

void addRevolution(MeshData& m, const Ring* rings, int count, int segments) {
    std::uint32_t first = nextIndex(m);
    for (int i = 0; i < count; ++i) {
        // One vertex more than there are segments: the last repeats the first one's place but has
        // u = 1 instead of 0. Without it the final strip would run the whole picture backwards.
        for (int j = 0; j <= segments; ++j) {
            float theta = 2 * mathf::kPi * static_cast<float>(j) / static_cast<float>(segments);
            float c = std::cos(theta), s = std::sin(theta);
            Vec3 n{c * std::cos(rings[i].phi), std::sin(rings[i].phi), s * std::cos(rings[i].phi)};
            addVertex(m, {c * rings[i].radius, rings[i].y, s * rings[i].radius}, n,
                      static_cast<float>(j) / static_cast<float>(segments), rings[i].y + 0.5f);
        }
    }
    // Vertices per ring, the repeated one included. With 32 segments it is 33, so vertex j of ring
    // 2 is first + 66 + j.
    const std::uint32_t stride = static_cast<std::uint32_t>(segments) + 1;
    for (int i = 0; i + 1 < count; ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            std::uint32_t a = first + static_cast<std::uint32_t>(i) * stride + j;
            addQuad(m, a, a + 1, a + stride + 1, a + stride);
        }
}

/// Rings of a sphere of radius r centred at height cy, from latitude phi0 to phi1.
void sphereRings(std::vector<Ring>& out, float cy, float r, float phi0, float phi1, int stacks) {
    // Both end latitudes are included, so this appends stacks + 1 rings. At a pole the radius
    // shrinks to about 0, and one triangle of each quad there has next to no area.
    for (int i = 0; i <= stacks; ++i) {
        float phi = phi0 + (phi1 - phi0) * static_cast<float>(i) / static_cast<float>(stacks);
        out.push_back({cy + r * std::sin(phi), r * std::cos(phi), phi});
    }
}

void buildSphere(MeshData& m, int segments) {
    std::vector<Ring> rings;
    sphereRings(rings, 0, 0.5f, -mathf::kPi / 2, mathf::kPi / 2, segments / 2);
    addRevolution(m, rings.data(), static_cast<int>(rings.size()), segments);
}

void buildCapsule(MeshData& m, int segments) {
    std::vector<Ring> rings;
    // With 32 segments each half has 8 stacks and 9 rings. The halves go into one list in rising
    // order, since addRevolution joins each ring to the one after it.
    sphereRings(rings, -0.25f, 0.25f, -mathf::kPi / 2, 0, segments / 4);
    sphereRings(rings, 0.25f, 0.25f, 0, mathf::kPi / 2, segments / 4);  // the equators join as the straight part
    addRevolution(m, rings.data(), static_cast<int>(rings.size()), segments);
}

void addDisc(MeshData& m, float y, Vec3 n, int segments) {
    std::uint32_t centre = nextIndex(m);
    addVertex(m, {0, y, 0}, n, 0.5f, 0.5f);
    for (int j = 0; j <= segments; ++j) {
        float theta = 2 * mathf::kPi * static_cast<float>(j) / static_cast<float>(segments);
        float c = std::cos(theta), s = std::sin(theta);
        addVertex(m, {0.5f * c, y, 0.5f * s}, n, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
    }
    // The rim also repeats its first vertex, so centre + 2 + j stays within the disc at the last
    // j. Both of the cylinder's discs are wound alike here; orientTriangles reverses the lower
    // one.
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
}

void buildCylinder(MeshData& m, int segments) {
    // The side and the discs share no vertices, so the normals change abruptly at the rims and the
    // edge is shaded sharp.
    const Ring side[2] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    addRevolution(m, side, 2, segments);
    addDisc(m, 0.5f, {0, 1, 0}, segments);
    addDisc(m, -0.5f, {0, -1, 0}, segments);
}

// No range check: i must be below vertexCount().
Vec3 vertexPosition(const MeshData& m, std::uint32_t i) {
    const float* v = &m.vertices[i * MeshData::kFloatsPerVertex];
    return {v[0], v[1], v[2]};
}
Vec3 vertexNormal(const MeshData& m, std::uint32_t i) {
    const float* v = &m.vertices[i * MeshData::kFloatsPerVertex + 3];
    return {v[0], v[1], v[2]};
}

// --- Mesh files --------------------------------------------------------------------------------------

std::string_view nextToken(std::string_view& rest) {
    // Takes the token off the front of rest; an empty result means the line is used up. '\r'
    // counts as a blank, so lines ending in "\r\n" read the same. The token is a view into the
    // caller's text, not a copy.
    size_t start = rest.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    size_t end = rest.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view token = rest.substr(start, end - start);
    rest = rest.substr(end);
    return token;
}

bool parseFloat(std::string_view s, float& out) {
    // strtof on a short copy: the browser build's standard library has no floating-point
    // from_chars. Numbers in mesh files are far shorter than the buffer.
    char text[64];
    if (s.empty() || s.size() >= sizeof text || s.front() == '+' || std::isspace(static_cast<unsigned char>(s.front())) ||
        s.find_first_of("xX") != std::string_view::npos)  // decimal only, as from_chars reads
        return false;
    s.copy(text, s.size());
    text[s.size()] = '\0';
    char* end = nullptr;
    // strtof sets errno on a range error but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    float value = std::strtof(text, &end);
    // The whole token must be a number: "1.5x" stops early and fails. out changes only on success.
    if (end != text + s.size() || errno == ERANGE) return false;
    out = value;
    return true;
}

bool parseIndex(std::string_view s, int count, int& out) {
    // An absent index is valid and gives -1, which lets "7//3" leave out its coordinate. Otherwise
    // 1..count becomes 0..count - 1; with a count of 0 every number fails.
    if (s.empty()) {
        out = -1;
        return true;
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || value < 1 || value > count) return false;
    out = value - 1;
    return true;
}

}  // namespace

bool buildPrimitive(std::string_view name, MeshData& out, int segments) {
    // Cleared before the name is checked, so an unknown name leaves out empty.
    out.clear();
    // Rounds down to a multiple of 4, and to no less than 4: 30 becomes 28, 3 becomes 4.
    segments = std::max(4, segments / 4 * 4);  // a whole number of stacks in each half of a capsule
    if (name == "box") buildBox(out);
    else if (name == "quad") buildQuad(out);
    else if (name == "sphere") buildSphere(out, segments);
    else if (name == "capsule") buildCapsule(out, segments);
    else if (name == "cylinder") buildCylinder(out, segments);
    else return false;
    orientTriangles(out);
    return true;
}

bool isRoundPrimitive(std::string_view name) { return roundRadius(name) > 0; }

float roundRadius(std::string_view name) {
    if (name == "sphere" || name == "cylinder") return 0.5f;
    if (name == "capsule") return 0.25f;
    return 0;
}

void orientTriangles(MeshData& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        Vec3 pa = vertexPosition(mesh, a);
        Vec3 edgeCross = Vec3::cross(vertexPosition(mesh, b) - pa, vertexPosition(mesh, c) - pa);
        // The sum is not normalized because only the sign of the dot product matters.
        Vec3 normal = vertexNormal(mesh, a) + vertexNormal(mesh, b) + vertexNormal(mesh, c);
        // Swapping two corners reverses the winding and leaves the vertices alone. For the quad
        // the edges' cross product is (0, 0, 1) against a normal sum of (0, 0, -3), so the dot
        // product is -3 and the triangle stays. A triangle without area gives 0 and also stays.
        if (Vec3::dot(edgeCross, normal) > 0) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

bool parseMeshFile(std::string_view text, MeshData& out, std::string& error) {
    out.clear();
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> coords;
    struct Corner {
        int position, coord, normal;
    };
    std::vector<Corner> face;
    int lineNumber = 0;
    // Each failure goes through here, so a caller that gets false finds out empty, not half
    // filled.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        out.clear();
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        line = line.substr(0, line.find('#'));
        std::string_view keyword = nextToken(line);
        if (keyword.empty()) continue;
        if (keyword == "v" || keyword == "n" || keyword == "vn" || keyword == "t" || keyword == "vt") {
            // The last letter tells the kinds apart: "t" and "vt" take two numbers, "v", "n" and
            // "vn" three.
            int wanted = keyword.back() == 't' ? 2 : 3;
            float values[3] = {0, 0, 0};
            for (int i = 0; i < wanted; ++i)
                if (!parseFloat(nextToken(line), values[i]))
                    return fail("\"" + std::string(keyword) + "\" expects " + std::to_string(wanted) + " numbers");
            if (keyword == "v") positions.push_back({values[0], values[1], values[2]});
            else if (wanted == 2) coords.push_back({values[0], values[1]});
            else normals.push_back(Vec3(values[0], values[1], values[2]).normalized());
        } else if (keyword == "f") {
            face.clear();
            for (std::string_view corner = nextToken(line); !corner.empty(); corner = nextToken(line)) {
                size_t s1 = corner.find('/');
                // For "7//3" the slashes are at 1 and 2, so the coordinate is empty and the normal
                // is "3". For "7/2" there is no second slash, and the coordinate runs to the end
                // of the corner.
                size_t s2 = s1 == std::string_view::npos ? s1 : corner.find('/', s1 + 1);
                std::string_view pi = corner.substr(0, s1);
                std::string_view ti = s1 == std::string_view::npos ? std::string_view{} : corner.substr(s1 + 1, s2 - s1 - 1);
                std::string_view ni = s2 == std::string_view::npos ? std::string_view{} : corner.substr(s2 + 1);
                Corner c{};
                // A position is required, so an empty one is refused before parseIndex could
                // accept it as absent. The counts are those read so far, so a face can only name
                // entries above it.
                if (pi.empty() || !parseIndex(pi, static_cast<int>(positions.size()), c.position) ||
                    !parseIndex(ti, static_cast<int>(coords.size()), c.coord) ||
                    !parseIndex(ni, static_cast<int>(normals.size()), c.normal))
                    return fail("face corner \"" + std::string(corner) + "\" names no earlier v, t or n");
                face.push_back(c);
            }
            if (face.size() < 3) return fail("a face needs at least 3 corners");
            // Only the first three corners decide the flat normal; it is used for each corner that
            // names no normal.
            Vec3 p0 = positions[static_cast<size_t>(face[0].position)];
            // The plain cross product of front edges points against the normal (see the header).
            Vec3 flat = -Vec3::cross(positions[static_cast<size_t>(face[1].position)] - p0,
                                     positions[static_cast<size_t>(face[2].position)] - p0)
                             .normalized();
            // Each face adds its own vertices even where positions repeat, because normals and
            // coordinates may differ from face to face.
            std::uint32_t first = nextIndex(out);
            for (const Corner& c : face) {
                Vec3 n = c.normal >= 0 ? normals[static_cast<size_t>(c.normal)] : flat;
                Vec2 uv = c.coord >= 0 ? coords[static_cast<size_t>(c.coord)] : Vec2{};
                addVertex(out, positions[static_cast<size_t>(c.position)], n, uv.x, uv.y);
            }
            // Fans out from the first corner: four corners give (0, 1, 2) and (0, 2, 3), counted
            // from first.
            for (std::uint32_t k = 1; k + 1 < face.size(); ++k) out.indices.insert(out.indices.end(), {first, first + k, first + k + 1});
        } else {
            return fail("unknown entry \"" + std::string(keyword) + "\" (expected v, n, t or f)");
        }
    }
    if (out.indices.empty()) return fail("no faces");
    orientTriangles(out);
    return true;
}

}  // namespace ht::gl
