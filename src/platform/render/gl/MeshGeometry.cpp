/*
 * Builds triangle meshes from simple solids by appending to one shared vertex list and one shared
 * index list. Flat-sided shapes go through the triangle and quad helpers, which compute one normal
 * per face, while curved shapes write smooth normals and index their own vertex grid. Indices are
 * absolute, so a shape notes the vertex count before it adds its first vertex and offsets from
 * there; shapes can therefore be appended in any order. Triangles wind counter-clockwise seen from
 * outside, and new shapes must keep to that. The detail level is consulted only for rounded boxes.
 */
#include "platform/render/gl/MeshGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cw::gl {
namespace {

// A face of an axis-aligned box: its outward normal and two in-plane axes with
// cross(u, v) == normal, so that walking u then v winds counter-clockwise.
struct BoxFace {
    Vec3 normal;
    Vec3 u;
    Vec3 v;
};

constexpr std::array<BoxFace, 6> kBoxFaces{{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
}};

// Grid coordinates along one axis of a rounded box face: the flat middle plus, at each
// end, points placed so that the rounded edge is cut into equal angles (the two faces
// meeting at an edge each cover 45 degrees of it).
std::vector<float> RoundedGrid(float half, float radius, int segments) {
    // A point at inner + radius * tan(theta) lies at angle theta from the face normal as seen from
    // the edge's centre line, so equal steps of theta give equal arcs. With half 1, radius 0.2 and
    // 2 segments the grid is -1, -0.883, -0.8, 0.8, 0.883, 1. The result ascends and has 2 *
    // segments + 2 entries, with repeated values when the radius is 0 or equals half.
    const float inner = half - radius;
    std::vector<float> out;
    for (int k = segments; k >= 1; --k) {
        const float theta =
            glm::radians(45.0f) * static_cast<float>(k) / static_cast<float>(segments);
        out.push_back(-inner - radius * std::tan(theta));
    }
    out.push_back(-inner);
    out.push_back(inner);
    for (int k = 1; k <= segments; ++k) {
        const float theta =
            glm::radians(45.0f) * static_cast<float>(k) / static_cast<float>(segments);
        out.push_back(inner + radius * std::tan(theta));
    }
    return out;
}

// Crossing with Y gives a vector near zero length when the axis is almost vertical, so X is the
// helper from |y| = 0.9 upwards. The axis must not be zero.
Vec3 Perpendicular(const Vec3& axis) {
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    return glm::normalize(glm::cross(helper, axis));
}

} // namespace

std::uint32_t MeshGeometry::AddVertex(const MeshVertex& v) {
    vertices_.push_back(v);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void MeshGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, Paint paint) {
    const Vec3 cross = glm::cross(b - a, c - a);
    const float length = glm::length(cross);
    // A triangle without area has no direction to normalise; it gets an upward normal instead of
    // NaN and is still appended.
    const Vec3 normal = length > 0.0f ? cross / length : Vec3{0, 1, 0};
    for (const Vec3& p : {a, b, c}) {
        indices_.push_back(AddVertex({p, normal, paint.edge, paint.shade}));
    }
}

void MeshGeometry::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                           Paint paint) {
    // Summing the cross products of both halves weights each by its area, so a slightly bent quad
    // gets an averaged normal. The corners must run counter-clockwise around the outside, and the
    // split is along a to c.
    const Vec3 cross = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    const float length = glm::length(cross);
    const Vec3 normal = length > 0.0f ? cross / length : Vec3{0, 1, 0};
    const std::uint32_t first = AddVertex({a, normal, paint.edge, paint.shade});
    AddVertex({b, normal, paint.edge, paint.shade});
    AddVertex({c, normal, paint.edge, paint.shade});
    AddVertex({d, normal, paint.edge, paint.shade});
    indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void MeshGeometry::AddBox(const Vec3& centre, const Vec3& size, Paint paint) {
    const Vec3 half = size * 0.5f;
    for (const BoxFace& f : kBoxFaces) {
        const Vec3 n = f.normal * half;
        const Vec3 u = f.u * half;
        const Vec3 v = f.v * half;
        AddQuad(centre + n - u - v, centre + n + u - v, centre + n + u + v, centre + n - u + v,
                paint);
    }
}

void MeshGeometry::AddRoundedBox(const Vec3& centre, const Vec3& size, float radius, int segments,
                                 Paint paint) {
    const Vec3 half = size * 0.5f;
    // Beyond half the shortest side the inner box would turn inside out and the clamp below would
    // have its limits swapped. A 2 x 1 x 4 box asked for radius 0.8 gets 0.5.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    // Coarse meshes get one segment per half edge and medium ones at most two, whatever the caller
    // asks for.
    segments = std::clamp(segments, 1,
                          detail_ == MeshDetail::Coarse   ? 1
                          : detail_ == MeshDetail::Medium ? 2
                                                          : segments);
    const Vec3 inner = half - Vec3{radius};
    for (const BoxFace& f : kBoxFaces) {
        // The dot product with the absolute axis picks the half size along it, and keeps it
        // positive for faces whose normal is negative.
        const float halfU = glm::dot(glm::abs(f.u), half);
        const float halfV = glm::dot(glm::abs(f.v), half);
        const float halfN = glm::dot(glm::abs(f.normal), half);
        const std::vector<float> us = RoundedGrid(halfU, radius, segments);
        const std::vector<float> vs = RoundedGrid(halfV, radius, segments);
        // Faces share no vertices. Neighbours still meet without a gap, because both compute the
        // same position and the same normal along their common edge.
        const auto first = static_cast<std::uint32_t>(vertices_.size());
        for (float v : vs) {
            for (float u : us) {
                const Vec3 onBox = f.normal * halfN + f.u * u + f.v * v;
                // The nearest point of the inner box is the centre of the rounding: the vertex is
                // pushed out from it by exactly the radius, which yields flats, quarter cylinders
                // and sphere corners from one formula.
                const Vec3 core = glm::clamp(onBox, -inner, inner);
                const Vec3 out = onBox - core;
                const float length = glm::length(out);
                MeshVertex vertex;
                // With a radius of 0 the inner box reaches the surface and there is no direction
                // to divide by, so the point stays put with the face normal.
                if (length < 1e-6f) {
                    vertex = {centre + onBox, f.normal, paint.edge, paint.shade};
                } else {
                    const Vec3 normal = out / length;
                    // Vertices whose normal leans away from the face take edge 1; those on the
                    // flat middle keep the paint's value.
                    const bool rounded = glm::dot(normal, f.normal) < 0.9999f;
                    vertex = {centre + core + normal * radius, normal, rounded ? 1.0f : paint.edge,
                              paint.shade};
                }
                AddVertex(vertex);
            }
        }
        const auto columns = static_cast<std::uint32_t>(us.size());
        // Rows follow v and columns follow u. Two segments give 6 x 6 vertices and 25 cells, so 50
        // triangles per face.
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < columns; ++i) {
                const std::uint32_t a = first + j * columns + i;
                const std::uint32_t b = a + 1;
                const std::uint32_t c = a + columns + 1;
                const std::uint32_t d = a + columns;
                indices_.insert(indices_.end(), {a, b, c, a, c, d});
            }
        }
    }
}

void MeshGeometry::AddCylinder(const Vec3& centre, int axis, float radius, float length, int sides,
                               Paint paint, Paint capPaint) {
    static constexpr std::array<Vec3, 3> kAxes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Taking the next two axes cyclically keeps b x c == a, on which the winding of the sides and
    // caps depends.
    const Vec3 a = kAxes[static_cast<std::size_t>(axis % 3)];
    const Vec3 b = kAxes[static_cast<std::size_t>((axis + 1) % 3)];
    const Vec3 c = kAxes[static_cast<std::size_t>((axis + 2) % 3)];
    sides = std::max(sides, 3);
    const Vec3 bottom = centre - a * (length * 0.5f);
    const Vec3 top = centre + a * (length * 0.5f);
    auto dir = [&](int i) {
        const float phi = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        return b * std::cos(phi) + c * std::sin(phi);
    };
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    // The last pair repeats the first position, so the strip closes without wrapping indices: 8
    // sides use 9 pairs, or 18 vertices.
    for (int i = 0; i <= sides; ++i) {
        const Vec3 d = dir(i);
        AddVertex({bottom + d * radius, d, paint.edge, paint.shade});
        AddVertex({top + d * radius, d, paint.edge, paint.shade});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
        const std::uint32_t b0 = first + 2 * i;
        const std::uint32_t t0 = b0 + 1;
        const std::uint32_t b1 = b0 + 2;
        const std::uint32_t t1 = b0 + 3;
        indices_.insert(indices_.end(), {b0, b1, t1, b0, t1, t0});
    }
    for (int i = 0; i < sides; ++i) {
        AddTriangle(top, top + dir(i) * radius, top + dir(i + 1) * radius, capPaint);
        // The rim runs the other way round here so that the bottom cap faces along -a.
        AddTriangle(bottom, bottom + dir(i + 1) * radius, bottom + dir(i) * radius, capPaint);
    }
}

void MeshGeometry::AddSphere(const Vec3& centre, const Vec3& radii, int rings, int sectors,
                             Paint paint) {
    rings = std::max(rings, 2);
    sectors = std::max(sectors, 3);
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    for (int r = 0; r <= rings; ++r) {
        const float theta = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= sectors; ++s) {
            const float phi =
                glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sectors);
            const Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi)};
            // Dividing by the radii again gives the true normal of a stretched sphere; the plain
            // direction would only be right for equal radii. No radius may be zero.
            AddVertex({centre + radii * d, glm::normalize(d / radii), paint.edge, paint.shade});
        }
    }
    const auto columns = static_cast<std::uint32_t>(sectors + 1);
    // With 4 rings and 6 sectors this makes 36 triangles from 35 vertices, as the first and last
    // rings contribute one per sector.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(sectors); ++s) {
            const std::uint32_t a = first + r * columns + s;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + columns + 1;
            const std::uint32_t d = a + columns;
            // The pole rows collapse to a point: keep only the triangle with area.
            if (r != 0) {
                indices_.insert(indices_.end(), {a, b, c});
            }
            if (r + 1 != static_cast<std::uint32_t>(rings)) {
                indices_.insert(indices_.end(), {a, c, d});
            }
        }
    }
}

void MeshGeometry::AddPyramid(const Vec3& baseCentre, const Vec3& axis, float base, float height,
                              Paint paint) {
    const Vec3 u = Perpendicular(axis);
    // For a unit axis, v is also of unit length and u x v == axis, so the corners run
    // counter-clockwise seen from the tip. A longer axis would stretch both the base and the
    // height.
    const Vec3 v = glm::cross(axis, u);
    const float s = base * 0.5f;
    const std::array<Vec3, 4> corners{baseCentre + (-u - v) * s, baseCentre + (u - v) * s,
                                      baseCentre + (u + v) * s, baseCentre + (-u + v) * s};
    const Vec3 tip = baseCentre + axis * height;
    for (std::size_t i = 0; i < 4; ++i) {
        AddTriangle(corners[i], corners[(i + 1) % 4], tip, paint);
    }
    // Reversed corner order turns the base away from the tip.
    AddQuad(corners[0], corners[3], corners[2], corners[1], paint);
}

Vec3 MeshGeometry::BoundsMin() const {
    if (vertices_.empty()) {
        return Vec3{0.0f};
    }
    // Starting from a real vertex rather than zero keeps the origin out of the bounds: a mesh
    // spanning x from 3 to 5 reports 3.
    Vec3 out = vertices_.front().position;
    for (const MeshVertex& v : vertices_) {
        out = glm::min(out, v.position);
    }
    return out;
}

Vec3 MeshGeometry::BoundsMax() const {
    if (vertices_.empty()) {
        return Vec3{0.0f};
    }
    Vec3 out = vertices_.front().position;
    for (const MeshVertex& v : vertices_) {
        out = glm::max(out, v.position);
    }
    return out;
}

} // namespace cw::gl
