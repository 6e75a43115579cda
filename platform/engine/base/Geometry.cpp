/*
 * Defines the shared geometry and colour constants, the vector, rectangle and affine operations
 * too long for the header, and the parsers for brace-style text. Rectangle results are rebuilt
 * from minimum and maximum edges. Both parsers go through one number reader and then check how
 * many numbers it found.
 */
#include "engine/base/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

// These constants are built by constexpr constructors from literals, so they are ready before
// dynamic initialisers in other source files run.
const Vec2 Vec2::ZERO{0.f, 0.f};
const Vec2 Vec2::ONE{1.f, 1.f};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
const Vec2 Vec2::ANCHOR_TOP_LEFT{0.f, 1.f};
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.f, 0.f};
const Vec2 Vec2::ANCHOR_TOP_RIGHT{1.f, 1.f};
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.f, 0.5f};
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.f, 0.5f};
const Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.f};
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.f};
const Size Size::ZERO{0.f, 0.f};
const Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::RED{255, 0, 0, 255};
const Color4F Color4F::WHITE{1.f, 1.f, 1.f, 1.f};
const Color4F Color4F::BLACK{0.f, 0.f, 0.f, 1.f};
const Color4F Color4F::RED{1.f, 0.f, 0.f, 1.f};
const AffineTransform AffineTransform::IDENTITY{};

namespace {
uint8_t toByte(float v) {
    // Clamped first because converting an out-of-range float to a byte is undefined. Adding 0.5
    // rounds to nearest: 0.5 gives 127.5, then 128.
    return static_cast<uint8_t>(clampf(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

Vec2 Vec2::getNormalized() const {
    float len = length();
    // Avoids dividing zero by zero, which would yield NaN components.
    if (len == 0.f) return *this;
    return *this / len;
}

float Vec2::getAngle(const Vec2& o) const {
    Vec2 a = getNormalized();
    Vec2 b = o.getNormalized();
    // The cross product supplies the sign and the dot product the quadrant: from (1,0) to (0,1)
    // they are 1 and 0, giving +pi/2. A zero vector on either side gives zero for both.
    return std::atan2(a.cross(b), a.dot(b));
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
    Vec2 r = *this - pivot;
    float cs = std::cos(angle), sn = std::sin(angle);
    return pivot + Vec2(r.x * cs - r.y * sn, r.x * sn + r.y * cs);
}

// An empty rectangle still counts as a point: joining (2,2,1,1) with `Rect::ZERO` gives (0,0,3,3).
Rect Rect::unionWithRect(const Rect& o) const {
    float minX = std::min(getMinX(), o.getMinX());
    float minY = std::min(getMinY(), o.getMinY());
    float maxX = std::max(getMaxX(), o.getMaxX());
    float maxY = std::max(getMaxY(), o.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect AffineTransform::apply(const Rect& r) const {
    // All four corners are needed, since rotation can make any of them an extreme. A quarter turn
    // takes the unit square to about (-1,0,1,1).
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The matrix product this × `o`, so order matters: translation(10,0).concat(scale(2,2)) sends
// (1,1) to (12,2), while the reverse order sends it to (22,2).
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // Also catches overflowed and NaN determinants. The caller cannot tell this result from the
    // inverse of a true identity.
    if (det == 0.f || !std::isfinite(det)) return IDENTITY;
    float inv = 1.f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The new translation is the old one passed through the inverted linear part and negated:
    // scale 2 with tx 10 gives -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::rotation(float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0.f, 0.f};
}

namespace {
// Reads the numbers of a brace-and-comma text such as "{{1,2},{3,4}}" into `out`.
int readNumbers(const std::string& text, float* out, int maxCount) {
    int count = 0;
    const char* p = text.c_str();
    while (*p && count < maxCount) {
        // Braces, commas and spaces all count as plain separators, so nesting plays no part in the
        // result.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // `strtof` consumed nothing, so this is not a number.
        if (end == p) return -1;
        out[count++] = v;
        p = end;
    }
    while (*p == '}' || *p == ' ') ++p;
    // Anything left besides closing braces and spaces fails, so "{1,2,3}" is refused when two
    // numbers are wanted.
    return *p ? -1 : count;
}
}  // namespace

bool parseVec2(const std::string& text, Vec2& out) {
    float v[2];
    // On failure `out` keeps its earlier value.
    if (readNumbers(text, v, 2) != 2) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool parseRect(const std::string& text, Rect& out) {
    float v[4];
    if (readNumbers(text, v, 4) != 4) return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
