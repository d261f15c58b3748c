// Built-in primitives and mesh files: sizes, outward normals, front faces, file errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/math.hpp"
#include "platform/sdl/mesh_data.hpp"

namespace ht::gl {
namespace {

// Checks the geometry that buildPrimitive() makes and parseMeshFile() reads, without opening a
// window. position() and normal() pick one vertex out of the flat float array, and the tests walk
// the index list three at a time to look at whole triangles. The primitives are checked for size,
// winding and triangle count. The file tests cover faces, number forms, the shipped meshes and the
// exact error texts.
Vec3 position(const MeshData& m, std::uint32_t i) {
    const float* v = &m.vertices[i * MeshData::kFloatsPerVertex];
    return {v[0], v[1], v[2]};
}
Vec3 normal(const MeshData& m, std::uint32_t i) {
    // The normal's three floats follow directly after the position's three.
    const float* v = &m.vertices[i * MeshData::kFloatsPerVertex + 3];
    return {v[0], v[1], v[2]};
}

TEST(MeshData, PrimitivesFitTheUnitCubeWithOutwardFrontFaces) {
    struct Case {
        const char* name;
        Vec3 extent;  // half size along x, y, z
    };
    const Case cases[] = {
        {"box", {0.5f, 0.5f, 0.5f}},     {"sphere", {0.5f, 0.5f, 0.5f}},   {"cylinder", {0.5f, 0.5f, 0.5f}},
        {"capsule", {0.25f, 0.5f, 0.25f}}, {"quad", {0.5f, 0.5f, 0}},
    };
    // Even 8 segments must reach the full extent, so vertices have to lie on the axes: an octagon
    // of radius 0.5 turned by half a step would reach only 0.5 * cos(22.5°), about 0.46.
    for (const Case& c : cases)
        for (int segments : {kRoundSegments, kRoundSegments / 2, 8}) {
        MeshData m;
        ASSERT_TRUE(buildPrimitive(c.name, m, segments)) << c.name;
        // Turned inside out at the start, so the first vertex sets both bounds.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (int i = 0; i < m.vertexCount(); ++i) {
            Vec3 p = position(m, static_cast<std::uint32_t>(i));
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            EXPECT_NEAR(normal(m, static_cast<std::uint32_t>(i)).length(), 1, 1e-4f) << c.name;
        }
        EXPECT_NEAR(hi.x, c.extent.x, 1e-4f) << c.name;
        EXPECT_NEAR(hi.y, c.extent.y, 1e-4f) << c.name;
        EXPECT_NEAR(hi.z, c.extent.z, 1e-4f) << c.name;
        EXPECT_NEAR(lo.x, -c.extent.x, 1e-4f) << c.name;
        EXPECT_NEAR(lo.y, -c.extent.y, 1e-4f) << c.name;
        EXPECT_NEAR(lo.z, -c.extent.z, 1e-4f) << c.name;
        // Front faces: in this left-handed space the edges' cross product points inwards.
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vec3 a = position(m, m.indices[t]), b = position(m, m.indices[t + 1]), cc = position(m, m.indices[t + 2]);
            Vec3 cross = Vec3::cross(b - a, cc - a);
            // Where two corners meet in a pole the area is nearly zero and the sign of the cross
            // product is only rounding.
            if (cross.length() < 1e-7f) continue;  // the poles' slivers
            // The sum needs no scaling to unit length, as only the sign of the dot product is
            // used.
            Vec3 outward = normal(m, m.indices[t]) + normal(m, m.indices[t + 1]) + normal(m, m.indices[t + 2]);
            EXPECT_LT(Vec3::dot(cross, outward), 0) << c.name << " triangle " << t / 3;
        }
        }
    MeshData m;
    EXPECT_FALSE(buildPrimitive("teapot", m));
}

TEST(MeshData, RoundPrimitivesWithFewerSegmentsHaveFewerTrianglesOnTheSameCurve) {
    struct Case {
        const char* name;
        size_t triangles;  // at kRoundSegments
    } cases[] = {{"sphere", 1024}, {"capsule", 1088}, {"cylinder", 128}};
    for (const Case& c : cases) {
        ASSERT_TRUE(isRoundPrimitive(c.name)) << c.name;
        MeshData fine, coarse;
        ASSERT_TRUE(buildPrimitive(c.name, fine));
        ASSERT_TRUE(buildPrimitive(c.name, coarse, kRoundSegments / 4));
        EXPECT_EQ(fine.indices.size() / 3, c.triangles) << c.name;
        // The cylinder's 128 triangles allow the coarse one 32 at most.
        EXPECT_LE(coarse.indices.size() * 4, fine.indices.size()) << c.name;  // at most a quarter
        // Every vertex of the coarse one lies on the fine one's curve.
        float radius = roundRadius(c.name);
        for (int i = 0; i < coarse.vertexCount(); ++i) {
            Vec3 p = position(coarse, static_cast<std::uint32_t>(i));
            // Distance from the y axis, the axis of all three round shapes.
            float around = std::sqrt(p.x * p.x + p.z * p.z);
            // The names are C strings, so == needs a string_view to compare text and not
            // addresses.
            if (std::string_view(c.name) == "sphere") {
                EXPECT_NEAR(p.length(), radius, 1e-4f);
            } else if (std::string_view(c.name) == "capsule" && std::fabs(p.y) > 0.25f) {
                // The caps are half spheres centred at y 0.25 and -0.25, the half height 0.5 less
                // the radius 0.25. The top (0, 0.5, 0) is thus 0.25 from its centre.
                EXPECT_NEAR((p - Vec3(0, p.y > 0 ? 0.25f : -0.25f, 0)).length(), radius, 1e-4f);
            } else if (around > 1e-4f) {
                // Vertices on the axis itself, such as the middle of a flat end, have no radius to
                // compare and are passed over.
                EXPECT_NEAR(around, radius, 1e-4f) << c.name;
            }
        }
    }
    EXPECT_FALSE(isRoundPrimitive("box"));
    EXPECT_FALSE(isRoundPrimitive("quad"));
    // Zero is the answer for a shape that has no radius.
    EXPECT_EQ(roundRadius("box"), 0);
}

TEST(MeshData, FileFacesAreFannedAndTurnedToTheirNormals) {
    // A square facing -z written clockwise as seen from the front, with normals: turned round.
    const char* text =
        "# a square\n"
        "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
        "t 0 0\nt 1 0\nt 1 1\nt 0 1\n"
        "n 0 0 -1\n"
        "f 1/1/1 4/4/1 3/3/1 2/2/1\n";
    MeshData m;
    std::string error;
    ASSERT_TRUE(parseMeshFile(text, m, error)) << error;
    // Four corners fan out into two triangles. The vertex count of 4 below shows that corners with
    // the same v/t/n are shared and not stored twice.
    ASSERT_EQ(m.indices.size(), 6u);
    EXPECT_EQ(m.vertexCount(), 4);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = position(m, m.indices[t]), b = position(m, m.indices[t + 1]), c = position(m, m.indices[t + 2]);
        // As written, the first three corners are (-1, -1), (-1, 1) and (1, 1), with a cross
        // product of z = -4, along the normal. Front faces need it against the normal, so the
        // parser has to swap the order.
        EXPECT_GT(Vec3::cross(b - a, c - a).z, 0);  // against the normal (0, 0, -1): facing -z
    }
    // Without normals, corners counter-clockwise from the front give the flat normal.
    ASSERT_TRUE(parseMeshFile("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", m, error)) << error;
    // The edges (1, 0, 0) and (0, 1, 0) have a cross product along +z, and the flat normal is its
    // opposite.
    EXPECT_NEAR(normal(m, 0).z, -1, 1e-6f);
}

TEST(MeshData, NumbersInEveryDecimalForm) {
    MeshData m;
    std::string error;
    // Covers a negative exponent, a capital E, a minus zero, and a point with no digit before or
    // after it.
    ASSERT_TRUE(parseMeshFile("v -1.5e-1 2 .5\nv 1E2 -0 3.\nv 0 1 0\nf 1 2 3\n", m, error)) << error;
    EXPECT_FLOAT_EQ(position(m, 0).x, -0.15f);
    EXPECT_FLOAT_EQ(position(m, 0).z, 0.5f);
    EXPECT_FLOAT_EQ(position(m, 1).x, 100.0f);
    EXPECT_FLOAT_EQ(position(m, 1).z, 3.0f);
}

TEST(MeshData, ShippedMeshFilesRead) {
    for (const char* name : {"ramp", "arrow_head"}) {
        // A file that cannot be opened leaves the text empty, and the index count below then
        // fails.
        std::ifstream in(std::string(HT_TEST_DIR) + "/../content/meshes/" + name + ".mesh");
        std::stringstream text;
        text << in.rdbuf();
        MeshData m;
        std::string error;
        EXPECT_TRUE(parseMeshFile(text.str(), m, error)) << name << ": " << error;
        EXPECT_GT(m.indices.size(), 0u);
    }
}

TEST(MeshData, BadFilesNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Blank lines count towards the line number, as the third case shows. Numbers are plain
    // decimals: 1e99 is beyond the range of a float, and hexadecimal, a leading plus, a second
    // point or trailing letters are refused too.
    const Case cases[] = {
        {"v 0 0\n", "line 1: \"v\" expects 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: face corner \"3\" names no earlier v, t or n"},
        {"v 0 0 0\n\nf 1 1\n", "line 3: a face needs at least 3 corners"},
        {"v 0 0 0\nq 1\n", "line 2: unknown entry \"q\" (expected v, n, t or f)"},
        {"# nothing\n", "line 1: no faces"},
        {"v 1e99 0 0\n", "line 1: \"v\" expects 3 numbers"},
        {"v 0x1p3 0 0\n", "line 1: \"v\" expects 3 numbers"},
        {"v +1 0 0\n", "line 1: \"v\" expects 3 numbers"},
        {"v 1.5.2 0 0\n", "line 1: \"v\" expects 3 numbers"},
        {"v 0 0 1x\n", "line 1: \"v\" expects 3 numbers"},
    };
    for (const Case& c : cases) {
        MeshData m;
        std::string error;
        EXPECT_FALSE(parseMeshFile(c.text, m, error)) << c.text;
        EXPECT_EQ(error, c.message);
        // A failed read must not leave triangles behind.
        EXPECT_TRUE(m.indices.empty());
    }
}

}  // namespace
}  // namespace ht::gl
