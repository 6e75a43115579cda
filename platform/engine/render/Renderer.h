#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// One queued draw command. Commands are drawn by global z-order, then in queuing order.
class RenderCommand {
public:
    enum class Type { QUAD, CUSTOM, GROUP, UNKNOWN };
    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }

protected:
    Type _type = Type::UNKNOWN;
    float _globalOrder = 0.f;
};

/// Collects the frame's draw commands during `visit` and hands them to the backend.
/// The default backend records them (no GPU); the GL backend draws them.
class Renderer {
public:
    Renderer();
    virtual ~Renderer();

    /// Queues `command` (not owned; it must live until `render` returns).
    void addCommand(RenderCommand* command);
    /// Draws (or records) the queued commands, sorted, then empties the queue.
    void render();
    /// Drops the queued commands without drawing.
    void clear();
    /// Number of commands queued since the last render/clear.
    size_t getQueuedCommandCount() const { return _queue.size(); }

private:
    std::vector<RenderCommand*> _queue;
};

}  // namespace engine
