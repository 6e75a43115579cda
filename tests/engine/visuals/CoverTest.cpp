// Opaque pictures: a texture knows whether every pixel is opaque, and a renderer leaves out the
// drawing that an opaque picture over the whole view (or render target) hides, while clipping
// and other state changes under it still run. Recorded by the null backend.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../render/GLTestSupport.h"
#include "VisualsSupport.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace visuals {
namespace {

using namespace engine;
using Kind = NullRenderBackend::Record::Kind;

/// A texture of `w` × `h` pixels (as many points here) of colour `fill`.
Texture2D* texture(int w, int h, const Color4B& fill) { return gltest::solidTexture(w, h, fill); }

class CoverTest : public VisualsTest {
protected:
    /// A scene of what lies under: a colour layer, a translucent picture, a draw node and a
    /// clipped picture; then `cover` (made by the caller, may be null) and a picture on top.
    Scene* sceneUnder(Sprite* cover) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255)));
        Sprite* translucent = Sprite::createWithTexture(texture(40, 40, Color4B(200, 0, 0, 120)));
        translucent->setPosition(Vec2(100.f, 100.f));
        scene->addChild(translucent);
        DrawNode* lines = DrawNode::create();
        lines->drawLine(Vec2(0.f, 0.f), Vec2(300.f, 400.f), Color4F(1.f, 1.f, 1.f, 1.f));
        scene->addChild(lines);
        ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(10.f, 10.f, 50.f, 50.f));
        Sprite* clipped = Sprite::createWithTexture(texture(30, 30, Color4B(0, 200, 0, 255)));
        clipped->setPosition(Vec2(30.f, 30.f));
        clip->addChild(clipped);
        scene->addChild(clip);
        if (cover) scene->addChild(cover);
        Sprite* top = Sprite::createWithTexture(texture(20, 20, Color4B(0, 0, 250, 200)));
        top->setPosition(Vec2(192.f, 256.f));
        top->setTag(7);
        scene->addChild(top);
        return scene;
    }

    /// An opaque picture of the view's size (384 × 512 points) over all of it.
    static Sprite* fullViewCover() {
        Sprite* cover = Sprite::createWithTexture(texture(384, 512, Color4B(90, 90, 90, 255)));
        cover->setAnchorPoint(Vec2::ZERO);
        return cover;
    }

    void render(Scene* scene) {
        Director* director = Director::getInstance();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        director->mainLoop(1.f / 60.f);
    }

    size_t count(Kind kind) { return backend()->getRecords(kind).size(); }
};

TEST_F(CoverTest, TexturesKnowWhetherEveryPixelIsOpaque) {
    struct Case {
        const char* what;
        Texture2D::PixelFormat format;
        std::vector<uint8_t> pixels;  // two pixels
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"RGBA, both alphas 255", Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 255}, true},
        {"RGBA, the last alpha 254", Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 254}, false},
        {"RGBA, the first alpha 0", Texture2D::PixelFormat::RGBA8888, {1, 2, 3, 0, 4, 5, 6, 255}, false},
        {"RGB has no alpha", Texture2D::PixelFormat::RGB888, {1, 2, 3, 4, 5, 6}, true},
        {"RGB565 has no alpha", Texture2D::PixelFormat::RGB565, {1, 2, 3, 4}, true},
        {"RGBA4444, alpha 15 in both", Texture2D::PixelFormat::RGBA4444, {0x0F, 0x12, 0xFF, 0xFF}, true},
        {"RGBA4444, alpha 14 in the last", Texture2D::PixelFormat::RGBA4444, {0x0F, 0x12, 0xFE, 0xFF}, false},
        {"alpha only", Texture2D::PixelFormat::A8, {255, 255}, false},
    };
    for (const Case& c : cases) {
        auto* t = new Texture2D();
        ASSERT_TRUE(t->initWithData(c.pixels.data(), c.pixels.size(), c.format, 2, 1, Size(2.f, 1.f))) << c.what;
        EXPECT_EQ(t->isOpaque(), c.opaque) << c.what;
        t->release();
    }

    // A picture of many pixels with one transparent pixel in the middle, and what changing
    // its pixels does.
    Texture2D* t = texture(300, 200, Color4B(5, 6, 7, 255));
    EXPECT_TRUE(t->isOpaque());
    std::vector<uint8_t> rgba = t->getRGBA8888Data();
    rgba[(100 * 300 + 150) * 4 + 3] = 128;
    ASSERT_TRUE(t->setRGBA8888Data(rgba.data(), rgba.size()));
    EXPECT_FALSE(t->isOpaque());
    t->fillPixels(Color4B(1, 1, 1, 255));
    EXPECT_TRUE(t->isOpaque());
    t->fillPixels(Color4B(1, 1, 1, 0));
    EXPECT_FALSE(t->isOpaque());
    // A backend's word for a render target's GPU copy.
    t->setOpaqueOnTheGPU(true);
    EXPECT_TRUE(t->isOpaque());
}

TEST_F(CoverTest, AnOpaquePictureOverTheWholeViewLeavesOutTheDrawingUnderIt) {
    render(sceneUnder(fullViewCover()));
    // Drawn: the cover and the picture on top; the colour layer, the translucent picture, the
    // lines and the clipped picture are left out, but the clipping still opens and closes.
    const std::vector<NullRenderBackend::Record> quads = backend()->getRecords(Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].firstColor, Color4B(255, 255, 255, 255));
    EXPECT_EQ(count(Kind::PRIMITIVES), 0u);
    const std::vector<NullRenderBackend::Record> scissors = backend()->getRecords(Kind::SCISSOR);
    ASSERT_EQ(scissors.size(), 2u);
    EXPECT_TRUE(scissors[0].scissorEnabled);
    EXPECT_FALSE(scissors[1].scissorEnabled);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 4u);
}

TEST_F(CoverTest, OnlyAnOpaquePictureThatCoversTheWholeViewHidesWhatIsUnder) {
    struct Case {
        const char* what;
        std::function<Node*()> make;  // the picture put where the cover would be
        bool covers;
    };
    // Kept past the frames (which drain the autorelease pool) for the cases that use them.
    GLProgram* blurLike = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, ccPositionTextureColor_frag);
    ASSERT_NE(blurLike, nullptr);
    blurLike->retain();
    GLProgram* averaging = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, ccPositionTextureColor_frag);
    ASSERT_NE(averaging, nullptr);
    averaging->retain();
    averaging->setKeepsOpaqueTexturesOpaque(true);
    const std::vector<Case> cases = {
        {"the cover", [] { return fullViewCover(); }, true},
        {"larger, turned and centred", [] {
             Sprite* s = Sprite::createWithTexture(texture(800, 800, Color4B(1, 2, 3, 255)));
             s->setPosition(Vec2(192.f, 256.f));
             s->setRotation(20.f);
             return s;
         }, true},
        {"one pixel of alpha 254", [] {
             Texture2D* t = texture(384, 512, Color4B(90, 90, 90, 255));
             std::vector<uint8_t> rgba = t->getRGBA8888Data();
             rgba[3] = 254;
             t->setRGBA8888Data(rgba.data(), rgba.size());
             Sprite* s = Sprite::createWithTexture(t);
             s->setAnchorPoint(Vec2::ZERO);
             return s;
         }, false},
        {"drawn at opacity 254", [] {
             Sprite* s = fullViewCover();
             s->setOpacity(254);
             return s;
         }, false},
        {"a point short of the top", [] {
             Sprite* s = fullViewCover();
             s->setPositionY(-1.f);
             return s;
         }, false},
        {"turned at the view's size", [] {
             Sprite* s = fullViewCover();
             s->setAnchorPoint(Vec2(0.5f, 0.5f));
             s->setPosition(Vec2(192.f, 256.f));
             s->setRotation(5.f);
             return s;
         }, false},
        {"added on top of what is under", [] {
             Sprite* s = fullViewCover();
             s->setBlendFunc(BlendFunc::ADDITIVE);
             return s;
         }, false},
        {"inside a clipped region", [] {
             ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0.f, 0.f, 384.f, 512.f));
             clip->addChild(fullViewCover());
             return static_cast<Node*>(clip);
         }, false},
        {"drawn by a program not known to keep it opaque", [blurLike] {
             Sprite* s = fullViewCover();
             s->setGLProgramState(GLProgramState::create(blurLike));
             return s;
         }, false},
        {"drawn by a program that keeps it opaque", [averaging] {
             Sprite* s = fullViewCover();
             s->setGLProgramState(GLProgramState::create(averaging));
             return s;
         }, true},
    };
    for (const Case& c : cases) {
        Scene* scene = sceneUnder(nullptr);
        Node* picture = c.make();
        scene->addChild(picture);
        // The picture on top goes last again.
        Node* top = scene->getChildByTag(7);
        top->retain();
        top->removeFromParent();
        scene->addChild(top);
        top->release();
        render(scene);
        const size_t covered = Director::getInstance()->getRenderer()->getCoveredCommandCount();
        if (c.covers) {
            EXPECT_EQ(covered, 4u) << c.what;
            EXPECT_EQ(count(Kind::PRIMITIVES), 0u) << c.what;
        } else {
            EXPECT_EQ(covered, 0u) << c.what;
            EXPECT_EQ(count(Kind::PRIMITIVES), 2u) << c.what << ": the colour layer and the lines";
        }
    }
    Director::getInstance()->resetForTests();
    blurLike->release();
    averaging->release();
}

TEST_F(CoverTest, APictureThatCoversARenderTargetHidesWhatWasDrawnIntoItBefore) {
    RenderTexture* target = RenderTexture::create(64, 64);
    ASSERT_NE(target, nullptr);
    LayerColor* under = LayerColor::create(Color4B(1, 2, 3, 255), 64.f, 64.f);
    Sprite* cover = Sprite::createWithTexture(texture(64, 64, Color4B(9, 9, 9, 255)));
    cover->setAnchorPoint(Vec2::ZERO);
    Sprite* over = Sprite::createWithTexture(texture(8, 8, Color4B(0, 0, 0, 100)));
    over->setPosition(Vec2(32.f, 32.f));
    backend()->setKeepRecords(true);
    backend()->clearRecords();
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    under->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    cover->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    over->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    target->end();
    EXPECT_EQ(count(Kind::PRIMITIVES), 0u) << "the colour layer under the cover";
    EXPECT_EQ(count(Kind::QUADS), 2u);
    // Counted with the frame it was drawn in.
    Director::getInstance()->getRenderer()->render();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 1u);

    // The same picture a point smaller covers nothing.
    backend()->clearRecords();
    cover->setScale(63.f / 64.f);
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    under->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    cover->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    target->end();
    EXPECT_EQ(count(Kind::PRIMITIVES), 1u);
    backend()->setKeepRecords(false);
}

}  // namespace
}  // namespace visuals
