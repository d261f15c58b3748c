#pragma once
// Triangle meshes on the CPU: the built-in primitives and our mesh files, before upload.
//
// Mesh files (content/meshes/<name>.mesh, or the name as given when it has an extension)
// are text, one entry a line, '#' starting a comment:
//   v x y z        a position in world units (the node's local space)
//   n x y z        a normal (also "vn")
//   t u v          a texture coordinate, 0..1 from the picture's bottom-left (also "vt")
//   f a b c ...    a face of 3 or more corners, fanned into triangles; a corner is
//                  "i", "i/j", "i//k" or "i/j/k": 1-based position, coordinate, normal indices
// Corners run counter-clockwise seen from the front; a face with normals is turned to face
// the way they point. Faces without normals get flat ones.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ht::gl {

/// Interleaved vertices (position xyz, normal xyz, coordinate uv) and triangle indices.
struct MeshData {
    static constexpr int kFloatsPerVertex = 8;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    int vertexCount() const { return static_cast<int>(vertices.size()) / kFloatsPerVertex; }
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

/// Segments around the round primitives (sphere, capsule, cylinder) as drawn up close; their
/// stacks from pole to pole are half as many, so each edge turns through the same angle.
constexpr int kRoundSegments = 32;

/// Fills out with a primitive ("box", "quad", "cylinder", "sphere", "capsule"), all within
/// the unit cube centred on the origin: the capsule is 1 tall and 0.5 wide, the cylinder 1
/// tall and 1 wide, the quad faces -z. segments: around the round ones (a multiple of 4).
/// False for another name.
bool buildPrimitive(std::string_view name, MeshData& out, int segments = kRoundSegments);

/// The primitive is made round with segments around it (sphere, capsule, cylinder).
bool isRoundPrimitive(std::string_view name);
/// Mesh units: the radius of the round primitive's curve (0 for the others). Its outline
/// strays from the true curve by at most this × (1 − cos(π / segments)).
float roundRadius(std::string_view name);

/// Reads a mesh file's text; false with "line N: what" in error.
bool parseMeshFile(std::string_view text, MeshData& out, std::string& error);

/// Front faces show counter-clockwise on screen: in this left-handed space the plain cross
/// product of a front triangle's edges points against its normal. Reverses the triangles
/// that disagree with their vertex normals.
void orientTriangles(MeshData& mesh);

}  // namespace ht::gl
