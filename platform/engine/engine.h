#pragma once

// Everything the engine offers, for game code that wants one include.
// Headers of modules still growing are included when present.

// base
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Base64.h"
#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

// io
#if __has_include("engine/io/FileUtils.h")
#include "engine/io/FileUtils.h"
#endif
#if __has_include("engine/io/Plist.h")
#include "engine/io/Plist.h"
#endif
#if __has_include("engine/io/UserDefault.h")
#include "engine/io/UserDefault.h"
#endif

// director
#include "engine/director/Application.h"
#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TransitionFade.h"
#include "engine/director/TransitionScene.h"

// scene
#if __has_include("engine/scene/Animate.h")
#include "engine/scene/Animate.h"
#endif
#if __has_include("engine/scene/Animation.h")
#include "engine/scene/Animation.h"
#endif
#if __has_include("engine/scene/AnimationCache.h")
#include "engine/scene/AnimationCache.h"
#endif
#if __has_include("engine/scene/AnimationFrame.h")
#include "engine/scene/AnimationFrame.h"
#endif
#if __has_include("engine/scene/ClippingNode.h")
#include "engine/scene/ClippingNode.h"
#endif
#if __has_include("engine/scene/ClippingRectangleNode.h")
#include "engine/scene/ClippingRectangleNode.h"
#endif
#if __has_include("engine/scene/DrawNode.h")
#include "engine/scene/DrawNode.h"
#endif
#if __has_include("engine/scene/FontFreeType.h")
#include "engine/scene/FontFreeType.h"
#endif
#if __has_include("engine/scene/FontResolver.h")
#include "engine/scene/FontResolver.h"
#endif
#if __has_include("engine/scene/Image.h")
#include "engine/scene/Image.h"
#endif
#if __has_include("engine/scene/Label.h")
#include "engine/scene/Label.h"
#endif
#if __has_include("engine/scene/LabelProtocol.h")
#include "engine/scene/LabelProtocol.h"
#endif
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#if __has_include("engine/scene/Menu.h")
#include "engine/scene/Menu.h"
#endif
#if __has_include("engine/scene/MenuItem.h")
#include "engine/scene/MenuItem.h"
#endif
#if __has_include("engine/scene/MenuItemImage.h")
#include "engine/scene/MenuItemImage.h"
#endif
#if __has_include("engine/scene/MenuItemLabel.h")
#include "engine/scene/MenuItemLabel.h"
#endif
#if __has_include("engine/scene/MenuItemSprite.h")
#include "engine/scene/MenuItemSprite.h"
#endif
#if __has_include("engine/scene/MenuItemToggle.h")
#include "engine/scene/MenuItemToggle.h"
#endif
#include "engine/scene/Node.h"
#if __has_include("engine/scene/RenderTexture.h")
#include "engine/scene/RenderTexture.h"
#endif
#include "engine/scene/Scene.h"
#if __has_include("engine/scene/Sprite.h")
#include "engine/scene/Sprite.h"
#endif
#if __has_include("engine/scene/SpriteFrame.h")
#include "engine/scene/SpriteFrame.h"
#endif
#if __has_include("engine/scene/SpriteFrameCache.h")
#include "engine/scene/SpriteFrameCache.h"
#endif
#if __has_include("engine/scene/TableViewCell.h")
#include "engine/scene/TableViewCell.h"
#endif
#if __has_include("engine/scene/Texture2D.h")
#include "engine/scene/Texture2D.h"
#endif
#if __has_include("engine/scene/TextureCache.h")
#include "engine/scene/TextureCache.h"
#endif

// actions
#if __has_include("engine/actions/Action.h")
#include "engine/actions/Action.h"
#endif
#if __has_include("engine/actions/ActionEase.h")
#include "engine/actions/ActionEase.h"
#endif
#if __has_include("engine/actions/ActionInstant.h")
#include "engine/actions/ActionInstant.h"
#endif
#if __has_include("engine/actions/ActionInterval.h")
#include "engine/actions/ActionInterval.h"
#endif
#if __has_include("engine/actions/ActionManager.h")
#include "engine/actions/ActionManager.h"
#endif
#if __has_include("engine/actions/ActionTween.h")
#include "engine/actions/ActionTween.h"
#endif

// events
#include "engine/events/Event.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/events/NotificationCenter.h"
#include "engine/events/Touch.h"

// physics
#if __has_include("engine/physics/EventListenerPhysicsContact.h")
#include "engine/physics/EventListenerPhysicsContact.h"
#endif
#if __has_include("engine/physics/PhysicsBody.h")
#include "engine/physics/PhysicsBody.h"
#endif
#if __has_include("engine/physics/PhysicsContact.h")
#include "engine/physics/PhysicsContact.h"
#endif
#if __has_include("engine/physics/PhysicsContactPostSolve.h")
#include "engine/physics/PhysicsContactPostSolve.h"
#endif
#if __has_include("engine/physics/PhysicsContactPreSolve.h")
#include "engine/physics/PhysicsContactPreSolve.h"
#endif
#if __has_include("engine/physics/PhysicsMaterial.h")
#include "engine/physics/PhysicsMaterial.h"
#endif
#if __has_include("engine/physics/PhysicsNodeHooks.h")
#include "engine/physics/PhysicsNodeHooks.h"
#endif
#if __has_include("engine/physics/PhysicsShape.h")
#include "engine/physics/PhysicsShape.h"
#endif
#if __has_include("engine/physics/PhysicsShapeBox.h")
#include "engine/physics/PhysicsShapeBox.h"
#endif
#if __has_include("engine/physics/PhysicsShapeCircle.h")
#include "engine/physics/PhysicsShapeCircle.h"
#endif
#if __has_include("engine/physics/PhysicsShapePolygon.h")
#include "engine/physics/PhysicsShapePolygon.h"
#endif
#if __has_include("engine/physics/PhysicsWorld.h")
#include "engine/physics/PhysicsWorld.h"
#endif

// network
#if __has_include("engine/network/HttpClient.h")
#include "engine/network/HttpClient.h"
#endif
#if __has_include("engine/network/HttpRequest.h")
#include "engine/network/HttpRequest.h"
#endif
#if __has_include("engine/network/HttpResponse.h")
#include "engine/network/HttpResponse.h"
#endif

// audio
#if __has_include("engine/audio/AudioBackend.h")
#include "engine/audio/AudioBackend.h"
#endif
#if __has_include("engine/audio/AudioEngine.h")
#include "engine/audio/AudioEngine.h"
#endif
#if __has_include("engine/audio/NullAudioBackend.h")
#include "engine/audio/NullAudioBackend.h"
#endif

// ui
#if __has_include("engine/ui/EditBox.h")
#include "engine/ui/EditBox.h"
#endif
#if __has_include("engine/ui/EditBoxDelegate.h")
#include "engine/ui/EditBoxDelegate.h"
#endif
#if __has_include("engine/ui/Scale9Sprite.h")
#include "engine/ui/Scale9Sprite.h"
#endif
#if __has_include("engine/ui/WebView.h")
#include "engine/ui/WebView.h"
#endif

// render
#if __has_include("engine/render/CustomCommand.h")
#include "engine/render/CustomCommand.h"
#endif
#if __has_include("engine/render/GLProgram.h")
#include "engine/render/GLProgram.h"
#endif
#if __has_include("engine/render/GLProgramCache.h")
#include "engine/render/GLProgramCache.h"
#endif
#if __has_include("engine/render/GLProgramState.h")
#include "engine/render/GLProgramState.h"
#endif
#if __has_include("engine/render/GroupCommand.h")
#include "engine/render/GroupCommand.h"
#endif
#if __has_include("engine/render/NullRenderBackend.h")
#include "engine/render/NullRenderBackend.h"
#endif
#if __has_include("engine/render/QuadCommand.h")
#include "engine/render/QuadCommand.h"
#endif
#if __has_include("engine/render/RenderBackend.h")
#include "engine/render/RenderBackend.h"
#endif
#if __has_include("engine/render/RenderCommand.h")
#include "engine/render/RenderCommand.h"
#endif
#if __has_include("engine/render/RenderTypes.h")
#include "engine/render/RenderTypes.h"
#endif
#if __has_include("engine/render/Renderer.h")
#include "engine/render/Renderer.h"
#endif
#if __has_include("engine/render/Shaders.h")
#include "engine/render/Shaders.h"
#endif
