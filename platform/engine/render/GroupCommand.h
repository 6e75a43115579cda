#pragma once

#include "engine/render/RenderCommand.h"

namespace engine {

/// Stands in its parent queue for a queue of its own: the commands queued between
/// `Renderer::pushGroup(getRenderQueueID())` and `popGroup()` are drawn, sorted among
/// themselves, where the group command falls in its parent queue.
class GroupCommand : public RenderCommand {
public:
    /// Takes a queue id that no other live group command holds.
    GroupCommand();
    /// Gives the id back.
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

private:
    int _renderQueueID;
};

}  // namespace engine
