/*
 * Queues coloured shapes as plain vertices and hands them to the renderer as one custom command.
 * The filled shapes end up in `addTriangle` and the outlines in `drawLine`, so three vectors hold
 * the state: triangles, lines and points. `draw` leaves the vectors as they are, so the same
 * shapes come out on each draw until `clear` empties them.
 */
#include "engine/scene/DrawNode.h"

#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Each circle is cut into steps of 360 / 24 = 15 degrees, so one dot costs 24 triangles or 72
// vertices.
constexpr int kCircleSegments = 24;
constexpr float kPi = 3.14159265358979f;
}  // namespace

bool DrawNode::init() { return Node::init(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    _triangles.push_back({a, color});
    _triangles.push_back({b, color});
    _triangles.push_back({c, color});
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    _lines.push_back({from, color});
    _lines.push_back({to, color});
}

void DrawNode::drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color) {
    if (!points || count < 2) return;
    for (unsigned int i = 0; i + 1 < count; ++i) drawLine(points[i], points[i + 1], color);
    // Two points already share their single edge, so closing needs at least three; otherwise the
    // same line would be queued twice.
    if (closePolygon && count > 2) drawLine(points[count - 1], points[0], color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPoly(corners, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!points || count < 3) return;
    // The fan shares `points[0]`: five points give the triangles (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < count; ++i) addTriangle(points[0], points[i], points[i + 1], fillColor);
    if (borderWidth > 0.f) {
        // The border is centred on the edge: a width of 4 gives a radius of 2, half inside and
        // half outside. The modulo joins the last point to the first.
        for (int i = 0; i < count; ++i) drawSegment(points[i], points[(i + 1) % count], borderWidth / 2.f, borderColor);
    }
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
    drawPolygon(points, static_cast<int>(count), color, 0.f, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    // Written as a negated test so that a NaN radius is refused along with zero and negative ones.
    if (!(radius > 0.f)) return;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a0 = 2.f * kPi * i / kCircleSegments;
        const float a1 = 2.f * kPi * (i + 1) / kCircleSegments;
        addTriangle(position, position + Vec2(std::cos(a0), std::sin(a0)) * radius,
                    position + Vec2(std::cos(a1), std::sin(a1)) * radius, color);
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!(radius > 0.f)) return;
    const Vec2 direction = (to - from).getNormalized();
    // The normal is `radius` long, so adding and subtracting it gives the four corners of the
    // band, which two triangles fill. The dots then round the ends and cover the joints between
    // border edges.
    const Vec2 normal = direction.getPerp() * radius;
    addTriangle(from + normal, from - normal, to - normal, color);
    addTriangle(from + normal, to - normal, to + normal, color);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawPoint(const Vec2& point, float pointSize, const Color4F& color) {
    _points.push_back({point, color});
    // One size serves all queued points: the last call decides it.
    _pointSize = pointSize > 0.f ? pointSize : 1.f;
}

void DrawNode::clear() {
    _triangles.clear();
    _lines.clear();
    _points.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!renderer || (_triangles.empty() && _lines.empty() && _points.empty())) return;
    _command.init(_globalZOrder, transform, flags);
    // The vectors are read when the function runs, so the node must still exist then. Triangles go
    // first, then lines, then points, whatever order the shapes were added in.
    _command.func = [this, renderer, transform]() {
        RenderBackend* backend = renderer->getBackend();
        GLProgramState* state = getGLProgramState();
        if (!_triangles.empty())
            backend->drawPrimitives(PrimitiveMode::TRIANGLES, _triangles.data(), _triangles.size(), 1.f, transform,
                                    _blendFunc, state);
        if (!_lines.empty())
            backend->drawPrimitives(PrimitiveMode::LINES, _lines.data(), _lines.size(), _lineWidth, transform,
                                    _blendFunc, state);
        if (!_points.empty())
            backend->drawPrimitives(PrimitiveMode::POINTS, _points.data(), _points.size(), _pointSize, transform,
                                    _blendFunc, state);
    };
    _command.role = CustomCommand::Role::DRAW;
    renderer->addCommand(&_command);
}

}  // namespace engine
