#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class RenderView;
class Texture2D;

/// Collects the frame's draw commands during `visit` and hands them to the backend.
///
/// Order: each queue is drawn by global z-order, then in queuing order; a group command
/// draws its own queue where it falls in its parent queue. Drawing that an opaque picture
/// covering the whole surface hides (a blurred copy of the screen under a popup) is left out. The default backend is the null
/// backend, which records what it is asked to draw; the GL backend draws it.
/// Main thread only.
class Renderer {
public:
    /// Name of the custom event sent after the drawing context was lost and rebuilt.
    static const char* const EVENT_RENDERER_RECREATED;

    /// A renderer with the null backend.
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Queues `command` (not owned; it must live until `render` returns) in the current group.
    void addCommand(RenderCommand* command);
    /// Queues `command` in the queue `renderQueueID` (0 = the main queue).
    void addCommand(RenderCommand* command, int renderQueueID);
    /// Makes `renderQueueID` (a group command's) the queue that `addCommand` fills.
    void pushGroup(int renderQueueID);
    /// Returns to the queue that was current before the matching `pushGroup`.
    void popGroup();
    /// The queue `addCommand` currently fills.
    int getCurrentRenderQueueID() const { return _groupStack.back(); }

    /// Draws (or records) the queued commands, sorted, then empties every queue.
    void render();
    /// Drops the queued commands without drawing.
    void clear();
    /// Number of commands queued since the last render/clear, in every queue.
    size_t getQueuedCommandCount() const;
    /// Number of commands executed by the last `render` (groups included).
    size_t getDrawnCommandCount() const { return _drawnCommands; }
    /// Leave out the drawing an opaque picture over the whole surface hides (on by default;
    /// off draws everything, as a reference for benchmarks).
    void setLeavesOutCoveredDrawing(bool leavesOut) { _leavesOutCovered = leavesOut; }
    /// Number of drawing commands left out because an opaque picture drawn later covers the
    /// whole surface over them: by the last `render`, and by the render-target passes drawn
    /// since the render before it (those of its frame).
    size_t getCoveredCommandCount() const { return _coveredLastFrame; }

    /// Draws the queue `renderQueueID` now into `target` (render textures), then empties it.
    void renderQueueToTarget(int renderQueueID, Texture2D* target, const RenderTargetClear& clear);

    /// Replaces the backend (null = the null backend). Programs linked earlier keep working
    /// with the null backend only; the GL backend is installed before any program is made.
    void setBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* getBackend() const { return _backend.get(); }
    /// The backend of the most recently made (or re-backed) renderer still alive; programs link through it.
    static RenderBackend* getActiveBackend();

    /// The window this renderer draws into (not retained; null = none, the default): where the
    /// frame sits, what is seen and the scissor state. The renderer hands it to its backend.
    void setView(RenderView* view);
    RenderView* getView() const { return _view; }

    /// The part of the world that is seen, in points; an empty rect (the default) sees the
    /// view's visible part (everything without a view).
    void setViewRect(const Rect& worldRect) { _viewRect = worldRect; }
    const Rect& getViewRect() const { return _viewRect; }
    /// True when a box of `size` points at `transform` overlaps the seen rect.
    bool checkVisibility(const AffineTransform& transform, const Size& size) const;

    /// Scissor state while commands execute, in world points (clipping nodes set it from
    /// their custom commands and put the previous state back). It is kept in step with the
    /// view's scissor: this sets the view's, and a custom command that changes the
    /// view's directly is seen once it returns.
    void setScissor(bool enabled, const Rect& worldRect);
    bool isScissorEnabled() const;
    /// The scissor rect (zero when disabled).
    Rect getScissorRect() const;

    /// The drawing context was lost and rebuilt: rebuilds the built-in programs and sends
    /// EVENT_RENDERER_RECREATED through `dispatch` so owners of programs rebuild theirs.
    void recreate(const std::function<void(const char* eventName)>& dispatch);

private:
    /// Draws a queue into a surface of which `seen` (world points) is seen; `hidden` when
    /// an opaque picture covers all of it.
    void processQueue(int renderQueueID, int depth, const Rect& seen, bool hidden);
    void applyScissor(bool enabled, const Rect& worldRect);
    void syncScissorFromView();

    std::unique_ptr<RenderBackend> _backend;
    RenderView* _view = nullptr;
    std::unordered_map<int, std::vector<RenderCommand*>> _queues;
    std::vector<int> _groupStack{0};
    size_t _drawnCommands = 0;
    size_t _coveredCommands = 0;
    size_t _coveredLastFrame = 0;
    bool _leavesOutCovered = true;
    Rect _viewRect;
    bool _scissorEnabled = false;
    Rect _scissorRect;
};

/// The overlap of two rects (a zero-size rect at the nearer corner when they do not meet).
Rect intersectRects(const Rect& a, const Rect& b);

}  // namespace engine
