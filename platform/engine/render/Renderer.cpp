/*
 * Collects draw commands into numbered queues and plays them to a backend. Commands go to the
 * queue on top of a group stack; render sorts and runs queue 0, and a group command runs its own
 * queue at the place where it stands. Render-target passes use the same queue code but draw at
 * once into a texture. Quads and plain drawing hidden by a later opaque quad are skipped, while
 * clipping commands still run. The scissor state is held here and in the view, and the two are
 * compared after a custom command runs.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/RenderView.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Renderers alive, newest last; the newest one's backend compiles programs.
std::vector<Renderer*>& liveRenderers() {
    static auto* renderers = new std::vector<Renderer*>();  // outlives every renderer
    return *renderers;
}

// Groups nest only as deep as the scene graph; a deeper chain is a group that contains itself.
constexpr int kMaxGroupDepth = 256;

}  // namespace

const char* const Renderer::EVENT_RENDERER_RECREATED = "event_renderer_recreated";

Renderer::Renderer() : _backend(new NullRenderBackend()) { liveRenderers().push_back(this); }

Renderer::~Renderer() {
    auto& all = liveRenderers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Null when no renderer is alive. Once the newest renderer is destroyed, the next newest becomes
// the active one.
RenderBackend* Renderer::getActiveBackend() {
    auto& all = liveRenderers();
    return all.empty() ? nullptr : all.back()->getBackend();
}

void Renderer::addCommand(RenderCommand* command) { addCommand(command, _groupStack.back()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueID) {
    if (command) _queues[renderQueueID].push_back(command);
}

void Renderer::pushGroup(int renderQueueID) { _groupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    // The bottom entry, queue 0, is never popped, so _groupStack.back() is valid for addCommand at
    // any time.
    if (_groupStack.size() > 1) {
        _groupStack.pop_back();
    } else {
        log("Renderer: popGroup without pushGroup");
    }
}

size_t Renderer::getQueuedCommandCount() const {
    size_t n = 0;
    for (const auto& q : _queues) n += q.second.size();
    return n;
}

namespace {

// The index of the last quad command of `queue` that paints opaque over all of `seen`
// outside every clipped region, or 0 when none does (nothing before it can show).
size_t lastOpaqueCover(const std::vector<RenderCommand*>& queue, const Rect& seen) {
    if (seen.size.width <= 0.f || seen.size.height <= 0.f) return 0;
    // Walked from the end, a region's close comes before its open.
    int clipDepth = 0;
    // Stops before index 0, since a cover there has nothing under it and the answer would be 0
    // anyway. With three commands, indices 2 and 1 are tested.
    for (size_t i = queue.size(); i-- > 1;) {
        const RenderCommand* command = queue[i];
        if (command->getType() == RenderCommand::Type::CUSTOM) {
            const auto role = static_cast<const CustomCommand*>(command)->role;
            // Going backwards, a CLIP_END means the commands met next were drawn clipped, so a
            // quad among them can't count as a cover until its CLIP_BEGIN is reached.
            if (role == CustomCommand::Role::CLIP_END) ++clipDepth;
            if (role == CustomCommand::Role::CLIP_BEGIN && clipDepth > 0) --clipDepth;
        } else if (command->getType() == RenderCommand::Type::QUAD && clipDepth == 0 &&
                   static_cast<const QuadCommand*>(command)->coversOpaquely(seen)) {
            return i;
        }
    }
    return 0;
}

}  // namespace

void Renderer::processQueue(int renderQueueID, int depth, const Rect& seen, bool hidden) {
    if (depth > kMaxGroupDepth) {
        log("Renderer: group %d nests too deep, skipped", renderQueueID);
        return;
    }
    auto it = _queues.find(renderQueueID);
    if (it == _queues.end()) return;
    std::vector<RenderCommand*> queue;
    // The commands are moved out before they run, so one that queues more commands can't disturb
    // this loop. A second group command with the same queue ID finds the queue empty unless it was
    // filled again.
    queue.swap(it->second);
    // The sort must be stable to keep queuing order among equals: A, B, C with orders 0, -1, 0 run
    // as B, A, C.
    std::stable_sort(queue.begin(), queue.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    });
    // What an opaque picture over the whole surface covers is left out: its pixels would all
    // be drawn over. Only drawing is left out; state changes (clipping, targets) still run.
    const size_t firstSeen = hidden || depth > 0 || !_leavesOutCovered ? 0 : lastOpaqueCover(queue, seen);
    for (size_t i = 0; i < queue.size(); ++i) {
        RenderCommand* command = queue[i];
        // With firstSeen 2, the commands at 0 and 1 are covered, and drawing starts with the
        // opaque quad at 2. A covered group is still entered, with its whole queue hidden, so that
        // the clipping commands inside it run.
        const bool covered = hidden || i < firstSeen;
        switch (command->getType()) {
        case RenderCommand::Type::QUAD:
            if (covered) {
                ++_coveredCommands;
                break;
            }
            ++_drawnCommands;
            _backend->drawQuads(*static_cast<QuadCommand*>(command));
            break;
        case RenderCommand::Type::CUSTOM:
            if (covered && static_cast<CustomCommand*>(command)->role == CustomCommand::Role::DRAW) {
                ++_coveredCommands;
                break;
            }
            ++_drawnCommands;
            static_cast<CustomCommand*>(command)->execute();
            syncScissorFromView();
            break;
        case RenderCommand::Type::GROUP:
            ++_drawnCommands;
            processQueue(static_cast<GroupCommand*>(command)->getRenderQueueID(), depth + 1, seen, covered);
            break;
        default:
            ++_drawnCommands;
            break;
        }
    }
}

void Renderer::render() {
    _drawnCommands = 0;
    Rect seen = _viewRect;
    // Without a view rect or a view, this stays empty; lastOpaqueCover then returns 0 and nothing
    // is left out.
    if (seen.size.width <= 0.f || seen.size.height <= 0.f) {
        seen = _view ? _view->getVisibleRect() : Rect();
    }
    _backend->beginFrame();
    processQueue(0, 0, seen, false);
    _backend->endFrame();
    // A scissor still on after the last command would cut the next frame.
    if (isScissorEnabled()) setScissor(false, Rect::ZERO);
    // The running count is reset here and not at the start, so that it includes render-target
    // passes drawn before this call.
    _coveredLastFrame = _coveredCommands;
    _coveredCommands = 0;
    clear();
}

void Renderer::clear() {
    _queues.clear();
    // Back to queue 0 alone, so a pushGroup without its popGroup doesn't carry over into the next
    // frame.
    _groupStack.assign(1, 0);
}

void Renderer::renderQueueToTarget(int renderQueueID, Texture2D* target, const RenderTargetClear& clear) {
    if (!target) {
        _queues.erase(renderQueueID);
        return;
    }
    const bool scissor = isScissorEnabled();
    const Rect scissorRect = getScissorRect();
    // The current scissor is in world points and belongs to the surface drawn so far, so it is off
    // during the pass and put back after the target is ended.
    if (scissor) setScissor(false, Rect::ZERO);
    _backend->beginRenderTarget(target, clear);
    processQueue(renderQueueID, 0, Rect(Vec2::ZERO, target->getContentSize()), false);
    _backend->endRenderTarget(target);
    // Also drops what was queued under this ID while the pass ran.
    _queues.erase(renderQueueID);
    if (scissor) setScissor(true, scissorRect);
}

void Renderer::setBackend(std::unique_ptr<RenderBackend> backend) {
    // _backend is never null, which is why the other methods call it unchecked.
    _backend = backend ? std::move(backend) : std::unique_ptr<RenderBackend>(new NullRenderBackend());
    _backend->setView(_view);
    // Moving this renderer to the end of the list makes its new backend the active one.
    auto& all = liveRenderers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    all.push_back(this);
}

void Renderer::setView(RenderView* view) {
    _view = view;
    _backend->setView(view);
}

bool Renderer::checkVisibility(const AffineTransform& transform, const Size& size) const {
    // With no view rect set, every box counts as visible.
    if (_viewRect.size.width <= 0.f || _viewRect.size.height <= 0.f) return true;
    Rect box = transform.apply(Rect(0.f, 0.f, size.width, size.height));
    return box.intersectsRect(_viewRect);
}

void Renderer::setScissor(bool enabled, const Rect& worldRect) {
    if (_view) {
        _view->setScissorEnabled(enabled);
        if (enabled) _view->setScissorInPoints(worldRect.origin.x, worldRect.origin.y, worldRect.size.width,
                                               worldRect.size.height);
    }
    applyScissor(enabled, enabled ? worldRect : Rect::ZERO);
}

bool Renderer::isScissorEnabled() const { return _view ? _view->isScissorEnabled() : _scissorEnabled; }

Rect Renderer::getScissorRect() const {
    if (_view) return _view->isScissorEnabled() ? _view->getScissorRect() : Rect::ZERO;
    return _scissorRect;
}

// The one place that sends a scissor to the backend. It records what was sent, so
// syncScissorFromView can tell whether the view has changed since.
void Renderer::applyScissor(bool enabled, const Rect& worldRect) {
    _scissorEnabled = enabled;
    _scissorRect = worldRect;
    _backend->setScissor(enabled, worldRect);
}

void Renderer::syncScissorFromView() {
    if (!_view) return;
    const bool enabled = _view->isScissorEnabled();
    const Rect rect = enabled ? _view->getScissorRect() : Rect::ZERO;
    // Custom commands that leave the scissor alone cost no backend call.
    if (enabled != _scissorEnabled || !(rect == _scissorRect)) applyScissor(enabled, rect);
}

void Renderer::recreate(const std::function<void(const char*)>& dispatch) {
    // The built-in programs are reloaded first, so listeners to the event already find the new
    // ones.
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    if (dispatch) dispatch(EVENT_RENDERER_RECREATED);
}

Rect intersectRects(const Rect& a, const Rect& b) {
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    // Spans 0 to 10 and 5 to 15 give start 5, length 5. Spans 0 to 10 and 20 to 30 give start 20
    // and length -10, which is raised to 0.
    return Rect(minX, minY, std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
}

}  // namespace engine
