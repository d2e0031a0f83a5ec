#pragma once

// Triangle geometry the renderer builds for the game's named shapes, on the CPU and
// without GL so that the shapes can be checked in tests. Positions are in the mesh's
// own space (unit shapes centred on the origin unless a builder says otherwise).
// Triangles wind so that the cross product of (b - a) and (c - a) points out of the
// surface.
#include "platform/runtime/Math.h"

#include <cstdint>
#include <vector>

namespace cw::gl {

// One vertex: where it is, which way the surface faces, and how it is painted.
struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // 0 paints the material's base colour, 1 its edge colour (bevels, rims, trims).
    float edge = 0.0f;
    // Brightness factor of the paint (below 1 darkens details such as grooves or eyes).
    float shade = 1.0f;
};

// Painting of a part while it is added.
struct Paint {
    float edge = 0.0f;
    float shade = 1.0f;
};

// How finely curved parts are cut. The lighter details are for a shape drawn small on
// screen, where the steps of a rounded edge are a pixel or less: a software rasteriser
// pays for every triangle, seen or not, and a numbered cube's rounded edges are most of
// its triangles (972 of them at four steps per edge, 300 at two, 108 at one).
enum class MeshDetail {
    // Every part as its builder asks.
    Full,
    // Rounded box edges in at most two steps (same corners, rim paint and bounds); the
    // rest as Full.
    Medium,
    // Rounded box edges in one step; the rest as Full.
    Coarse,
};

// An indexed triangle list with builders for the parts the game's shapes are made of.
class MeshGeometry {
public:
    explicit MeshGeometry(MeshDetail detail = MeshDetail::Full) : detail_(detail) {}

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }

    // A triangle; its face normal follows the winding.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, Paint paint = {});
    // A flat quad a-b-c-d (counter-clockwise seen from the side it faces).
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Paint paint = {});
    // An axis-aligned box with flat faces, centred at centre.
    void AddBox(const Vec3& centre, const Vec3& size, Paint paint = {});
    // An axis-aligned box with rounded edges of the given radius (clamped to half the
    // smallest side), made of segments steps per rounded edge (at most two in Medium
    // detail, one in Coarse); the rounded parts are painted as edges (edge = 1), the flat
    // faces with paint.
    void AddRoundedBox(const Vec3& centre, const Vec3& size, float radius, int segments,
                       Paint paint = {});
    // A cylinder along the axis (0 = x, 1 = y, 2 = z) with caps painted capPaint.
    void AddCylinder(const Vec3& centre, int axis, float radius, float length, int sides,
                     Paint paint = {}, Paint capPaint = {});
    // A UV sphere.
    void AddSphere(const Vec3& centre, const Vec3& radii, int rings, int sectors, Paint paint = {});
    // A four-sided pyramid standing on a square base of side base, its tip height away
    // along the axis direction (a unit axis vector).
    void AddPyramid(const Vec3& baseCentre, const Vec3& axis, float base, float height,
                    Paint paint = {});

    // The smallest box holding every vertex (zero when empty).
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

private:
    std::uint32_t AddVertex(const MeshVertex& v);

    MeshDetail detail_;
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace cw::gl
