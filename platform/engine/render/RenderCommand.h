#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {

/// One queued draw command. Commands are drawn by global z-order, then in queuing order.
/// A node owns its commands as members; a queued command must live until `render` returns.
class RenderCommand {
public:
    enum class Type { QUAD, CUSTOM, GROUP, TRIANGLES, UNKNOWN };
    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    /// Node-to-world transform the command draws with.
    const AffineTransform& getModelView() const { return _modelView; }
    /// The node flags of the visit that queued the command.
    uint32_t getFlags() const { return _flags; }

protected:
    Type _type = Type::UNKNOWN;
    float _globalOrder = 0.f;
    AffineTransform _modelView;
    uint32_t _flags = 0;
};

}  // namespace engine
