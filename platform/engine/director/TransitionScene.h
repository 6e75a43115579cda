#pragma once

#include <string>

#include "engine/scene/Scene.h"

namespace engine {

/// A scene that shows the change from the running scene to `inScene` over `duration`
/// seconds. Life cycle: when it starts, the outgoing scene gets onExitTransitionDidStart
/// and the incoming one onEnter; when it ends, the outgoing scene gets onExit and is
/// released, then the incoming one gets onEnterTransitionDidFinish. Both scenes keep
/// running (schedules, actions, callbacks) in between. The director drives it; touch and
/// key input are off while it runs.
class TransitionScene : public Scene {
public:
    /// A transition that shows the incoming scene over the outgoing one (autoreleased).
    static TransitionScene* create(float duration, Scene* scene);
    ~TransitionScene() override;

    /// `scene` is retained; a negative duration counts as 0 (the change completes on the first frame).
    virtual bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    /// The scene being left; null before the transition starts and after it ends.
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    /// Elapsed fraction of the duration, 0–1.
    float getProgress() const;

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
    std::string getDescription() const override;

    /// Director use: the scene being left (retained) and whether the scene stack keeps it
    /// (a push), in which case it is not cleaned up at the end.
    void setOutScene(Scene* outScene, bool keptByDirector);
    /// Director use: the outgoing scene gets onExit (and cleanup unless kept) and is released.
    void releaseOutScene();

protected:
    TransitionScene() = default;

    /// Called every frame with the progress 0–1.
    virtual void updateTransition(float progress);
    /// Draws the two scenes in their order for the current progress.
    virtual void visitScenes(Renderer* renderer, uint32_t flags);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.f;
    double _elapsed = 0.0;
    bool _finishNotified = false;
    bool _outSceneKept = false;
};

}  // namespace engine
