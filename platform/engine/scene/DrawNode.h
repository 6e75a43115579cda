#pragma once

#include <vector>

#include "engine/render/CustomCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

/// A node that draws untextured shapes in its own space (points): lines, segments,
/// polygons (filled as a fan, so convex ones), rectangles, dots and points. Shapes stay
/// until `clear`. Colours are drawn as given (straight alpha).
class DrawNode : public Node {
public:
    CREATE_FUNC(DrawNode)

    bool init() override;

    /// A line one `getLineWidth()` wide.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    /// Straight edges through the points, closed or not.
    void drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    /// A filled polygon with an optional border (width in points, 0 = none).
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
    /// A filled circle of `radius` points.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    /// A thick line with round ends, `radius` points half-wide.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void clear();

    void setLineWidth(float width) { _lineWidth = width > 0.f ? width : 1.f; }
    float getLineWidth() const { return _lineWidth; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    /// Vertices queued so far (groups of 3), of lines (pairs) and of points.
    const std::vector<V2F_C4F>& getTriangles() const { return _triangles; }
    const std::vector<V2F_C4F>& getLines() const { return _lines; }
    const std::vector<V2F_C4F>& getPoints() const { return _points; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);

    std::vector<V2F_C4F> _triangles;
    std::vector<V2F_C4F> _lines;
    std::vector<V2F_C4F> _points;
    float _pointSize = 1.f;
    float _lineWidth = 1.f;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    CustomCommand _command;
};

}  // namespace engine
