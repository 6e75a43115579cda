/*
 * Feeds pictures and raw pixels through Image, Texture2D, TextureCache and Sprite, and checks what
 * comes out at the far end. Encoded bytes go into an Image, pixels into a Texture2D, and a Sprite
 * turns a texture into a quad that the null backend records. Bad input has to come back as false
 * or a null pointer plus a log line, so those tests hold a LogCapture while they make the call.
 * Picture files are written under the fixture's `dir` or by `addPng`, then loaded by bare name.
 * The cache, the Director and its renderer are singletons, so several tests empty or reset them
 * along the way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "VisualsSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using visuals::VisualsTest;

namespace {

class PicturesTest : public VisualsTest {};

// A sprite subclass that counts every route into the texture form of init.
class CountingSprite : public Sprite {
public:
    // Two-step creation: an object whose init fails is not yet in the autorelease pool and is
    // deleted by hand, while a finished one is handed to the pool. The caller gets a pointer it
    // does not own, or null.
    static CountingSprite* createFromFile(const std::string& file) {
        auto* s = new CountingSprite();
        if (s->initWithFile(file)) {
            s->autorelease();
            return s;
        }
        delete s;
        return nullptr;
    }
    // Counts first and then delegates, so a call is counted even when the base init returns false.
    bool initWithTexture(Texture2D* texture, const Rect& rect) override {
        ++textureInits;
        return Sprite::initWithTexture(texture, rect);
    }
    int textureInits = 0;
};

// The CRC-32 that PNG chunks carry.
uint32_t crc32OfBytes(const unsigned char* data, size_t length) {
    // The register starts with every bit set and is inverted again at the end, as PNG requires.
    // Leaving out either step gives a checksum that a decoder rejects.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // `0u - (crc & 1u)` is a mask without a branch: a low bit of 1 gives 0xFFFFFFFF and
        // applies the polynomial, a low bit of 0 gives 0 and leaves only the shift. Eight rounds
        // consume one byte, lowest bit first.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

TEST_F(PicturesTest, PngDecodesToTheExactPixels) {
    // Unequal sides make a swap of width and height show up. The pattern holds 5 * 3 * 4 = 60
    // bytes.
    std::vector<unsigned char> pixels = testsupport::patternPixels(5, 3);
    std::vector<unsigned char> png = testsupport::makePng(5, 3, pixels);
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_EQ(image.getFileType(), Image::Format::PNG);
    // This has to be an ASSERT: with a shorter buffer the memcmp below would read past its end.
    ASSERT_EQ(image.getDataLen(), pixels.size());
    EXPECT_EQ(0, std::memcmp(image.getData(), pixels.data(), pixels.size()));
}

TEST_F(PicturesTest, EncodedPicturesDecodeBack) {
    std::vector<unsigned char> pixels = testsupport::patternPixels(8, 6);
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), pixels.size(), 8, 6));

    std::vector<unsigned char> png;
    ASSERT_TRUE(source.encodePNG(png, true));
    Image fromPng;
    ASSERT_TRUE(fromPng.initWithImageData(png.data(), png.size()));
    // PNG is lossless, so the bytes must match exactly. The JPEG half can only compare size,
    // format and alpha, because its colours shift in compression.
    EXPECT_EQ(0, std::memcmp(fromPng.getData(), pixels.data(), pixels.size()));

    std::vector<unsigned char> jpeg;
    ASSERT_TRUE(source.encodeJPEG(jpeg, 95));
    Image fromJpeg;
    ASSERT_TRUE(fromJpeg.initWithImageData(jpeg.data(), jpeg.size()));
    EXPECT_EQ(fromJpeg.getFileType(), Image::Format::JPG);
    EXPECT_EQ(fromJpeg.getWidth(), 8);
    EXPECT_EQ(fromJpeg.getHeight(), 6);
    EXPECT_FALSE(fromJpeg.hasAlpha());
    EXPECT_EQ(fromJpeg.getData()[3], 255);  // JPEG has no alpha: opaque
}

TEST_F(PicturesTest, BadPictureBytesGiveFalseAndALogLine) {
    std::vector<unsigned char> png = testsupport::makePng(4, 4);
    std::vector<unsigned char> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<unsigned char> flipped = png;
    // The signature and the IHDR chunk take the first 33 bytes and IEND the last 12, so both
    // survive. The header still announces a 4 x 4 picture and the failure has to come from what
    // lies between.
    for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] ^= 0x5A;  // corrupt the pixel data
    // The segment length 0x0010 promises 16 bytes including itself, but the data stops after the
    // four letters, so the decoder runs out inside the header.
    std::vector<unsigned char> jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};

    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"truncated PNG", truncated}, {"PNG with corrupt data", flipped}, {"JPEG header only", jpegHeaderOnly},
        {"not a picture", text},      {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case means each kind of bad input must log its own line; one
        // shared capture would pass after the first.
        LogCapture capture;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(capture.contains("Image:")) << capture.text();
    }
}

TEST_F(PicturesTest, PngClaimingAHugeSizeIsRefusedBeforeDecoding) {
    // Valid IHDRs (with their CRC): 100000 a side would need 40 GB; 8192 a side is within the
    // limit per side but 256 MB of pixels from a header of a few bytes.
    struct Case {
        const char* what;
        uint32_t width, height;
    };
    // The sizes in numbers: 8192 x 8192 x 4 bytes is 268435456, and 4097 x 4096 is 16781312 pixels
    // against 16777216 for 4096 x 4096. The last two therefore test the total number of pixels,
    // not the length of a side.
    const Case cases[] = {{"100000 a side", 100000, 100000},
                          {"8192 x 8192", 8192, 8192},
                          {"one pixel over the pixel limit", 4097, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> png = testsupport::makePng(4, 4);
        // PNG stores numbers with the highest byte first: 4097 becomes 00 00 10 01, and 100000
        // becomes 00 01 86 A0.
        const unsigned char size[8] = {
            static_cast<unsigned char>(c.width >> 24),  static_cast<unsigned char>(c.width >> 16),
            static_cast<unsigned char>(c.width >> 8),   static_cast<unsigned char>(c.width),
            static_cast<unsigned char>(c.height >> 24), static_cast<unsigned char>(c.height >> 16),
            static_cast<unsigned char>(c.height >> 8),  static_cast<unsigned char>(c.height)};
        // Offset 16 is the width field: 8 bytes of signature, 4 of chunk length and 4 of chunk
        // type come before it. The height follows at 20.
        std::memcpy(&png[16], size, 8);
        // The checksum covers 4 type bytes and 13 data bytes, offsets 12 to 28, and is stored at
        // 29 to 32. Without the new value the file could be turned down for a bad checksum and the
        // size check would go untested.
        const uint32_t crc = crc32OfBytes(&png[12], 17);  // chunk type + data
        png[29] = static_cast<unsigned char>(crc >> 24);
        png[30] = static_cast<unsigned char>(crc >> 16);
        png[31] = static_cast<unsigned char>(crc >> 8);
        png[32] = static_cast<unsigned char>(crc);
        LogCapture capture;
        Image image;
        EXPECT_FALSE(image.initWithImageData(png.data(), png.size()));
        // The pixel data still belongs to a 4 x 4 picture, so decoding would fail anyway. The word
        // in the log is what shows that the size was the reason.
        EXPECT_TRUE(capture.contains("refused")) << capture.text();
    }
}

TEST_F(PicturesTest, CorruptPictureFileGivesNullSpriteAndALogLine) {
    std::vector<unsigned char> png = testsupport::makePng(4, 4);
    // Cuts off the 12-byte IEND chunk and 18 bytes of what precedes it.
    png.resize(png.size() - 30);
    testsupport::writeFile(dir / "broken.png", png);
    LogCapture capture;
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("broken.png"), nullptr);
    // The message must carry the file name, so that a log reader can tell which picture is broken.
    EXPECT_TRUE(capture.contains("broken.png")) << capture.text();
}

TEST_F(PicturesTest, MissingPictureGivesNullEverywhere) {
    LogCapture capture;
    EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("nowhere.png"), nullptr);
    EXPECT_TRUE(capture.contains("nowhere.png"));
}

TEST_F(PicturesTest, SpriteContentSizeIsPixelsOverTheContentScale) {
    addPng("pic.png", 120, 60);
    for (float scale : {1.f, 1.875f, 2.f, 4.f}) {
        SCOPED_TRACE(scale);
        // Emptying the cache before the scale changes makes the next create load the file again,
        // instead of reusing a texture made under the previous scale.
        TextureCache::getInstance()->removeAllTextures();
        Director::getInstance()->setContentScaleFactor(scale);
        Sprite* sprite = Sprite::create("pic.png");
        ASSERT_NE(sprite, nullptr);
        // At 1.875 the sprite measures 64 x 32 points, while the texture below still reports 120 x
        // 60 pixels.
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, 120.f / scale);
        EXPECT_FLOAT_EQ(sprite->getContentSize().height, 60.f / scale);
        EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 120);
        EXPECT_EQ(sprite->getTexture()->getContentSizeInPixels(), Size(120.f, 60.f));
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    }
}

TEST_F(PicturesTest, TextureCacheSharesAndDropsOnlyUnusedTextures) {
    addPng("a.png", 4, 4);
    addPng("b.png", 4, 4);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_EQ(cache->addImage(dir / "a.png"), a);  // same file by full path
    ASSERT_NE(cache->addImage("b.png"), nullptr);

    Sprite* holder = Sprite::createWithTexture(a);
    // Keeps the sprite, and through it texture `a`, in use until the matching release below.
    holder->retain();
    // A texture that only the cache refers to counts as unused. `b` goes although it was loaded a
    // moment ago, and `a` stays because of the sprite.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    // Undoes only the retain above. The reference from creation is still with the pool, so the
    // sprite dies at the clear, and only then can `a` be dropped.
    holder->release();
    AutoreleasePool::getInstance()->clear();  // the frame ends: the sprite goes
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(PicturesTest, Rgba4444KeepsTheHighNibbleOfEachChannel) {
    // Each channel keeps its upper four bits, and reading repeats them in the lower four: 0x12
    // becomes 1 and reads as 0x11, 0x0F becomes 0 and reads as 0x00, 0x80 reads as 0x88. Two
    // pixels of two bytes make the 4 bytes checked below.
    const unsigned char rgba[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x0F, 0xF0, 0x80};
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba, sizeof rgba, 2, 1));
    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(&image, Texture2D::PixelFormat::RGBA4444));
    EXPECT_EQ(texture.getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(texture.getPixelData().size(), 4u);
    EXPECT_EQ(texture.getPixel(0, 0), Color4B(0x11, 0x33, 0x55, 0x77));
    EXPECT_EQ(texture.getPixel(1, 0), Color4B(0xFF, 0x00, 0xFF, 0x88));
    EXPECT_EQ(texture.getPixel(2, 0), Color4B(0, 0, 0, 0));  // outside
}

// A texture whose copy in memory was released (the GPU holds it) reads it back once, on the
// first read of any kind; writing every pixel needs no read-back.
TEST_F(PicturesTest, ReleasedPixelsAreReadBackOnceOnTheFirstRead) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* what;
        std::function<void(Texture2D&)> use;
        bool readsBack;
        Color4B second;  // pixel (1, 0) afterwards
    };
    const std::vector<Case> cases = {
        {"getPixel", [](Texture2D& t) { t.getPixel(0, 0); }, true, Color4B(5, 6, 7, 8)},
        {"getRGBA8888Data", [](Texture2D& t) { t.getRGBA8888Data(); }, true, Color4B(5, 6, 7, 8)},
        {"getPixelData", [](Texture2D& t) { t.getPixelData(); }, true, Color4B(5, 6, 7, 8)},
        {"fillPixels", [](Texture2D& t) { t.fillPixels(Color4B(9, 9, 9, 9)); }, false, Color4B(9, 9, 9, 9)},
        {"setRGBA8888Data",
         [](Texture2D& t) {
             const std::vector<uint8_t> grey(16, 50);
             t.setRGBA8888Data(grey.data(), grey.size());
         },
         false, Color4B(50, 50, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D texture;
        ASSERT_TRUE(texture.initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 2, 2,
                                         Size(2.f, 2.f)));
        // Taken before the release, to show that dropping the memory copy does not count as a
        // change of content.
        const uint64_t version = texture.getContentVersion();
        int fetches = 0;
        // Stands in for the GPU read-back. It fills the texture through setRGBA8888Data, the same
        // full write as in the last case, so that call must not start a fetch of its own.
        texture.releasePixels([&](Texture2D& t) {
            ++fetches;
            t.setRGBA8888Data(rgba.data(), rgba.size());
        });
        EXPECT_FALSE(texture.holdsPixelsInMemory());
        EXPECT_TRUE(texture.hasPendingPixels());
        EXPECT_EQ(texture.getContentVersion(), version);
        c.use(texture);
        EXPECT_EQ(fetches, c.readsBack ? 1 : 0);
        EXPECT_TRUE(texture.holdsPixelsInMemory());
        EXPECT_EQ(texture.getPixel(1, 0), c.second);
        EXPECT_EQ(texture.getPixelData().size(), 16u);
        // Checked again after two more reads: a completed read-back, or a full overwrite, settles
        // the pending state for good.
        EXPECT_EQ(fetches, c.readsBack ? 1 : 0);
    }

    // A read-back that brings nothing leaves transparent pixels, not a read past the memory.
    Texture2D lost;
    ASSERT_TRUE(lost.initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2.f, 2.f)));
    lost.releasePixels([](Texture2D&) {});
    EXPECT_EQ(lost.getPixel(1, 1), Color4B(0, 0, 0, 0));
    EXPECT_EQ(lost.getRGBA8888Data(), std::vector<uint8_t>(16, 0));
    // Without a way to read them back, the pixels stay.
    Texture2D kept;
    ASSERT_TRUE(kept.initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2.f, 2.f)));
    // Releasing would lose the only copy here, so the call has to leave the texture as it is.
    kept.releasePixels(nullptr);
    EXPECT_TRUE(kept.holdsPixelsInMemory());
    EXPECT_EQ(kept.getPixel(1, 1), Color4B(13, 14, 15, 16));
}

TEST_F(PicturesTest, TexturesTakeOverTheBytesTheyAreGiven) {
    std::vector<uint8_t> bytes(3 * 2 * 4, 7);
    // Remembered before the move. A moved vector hands over its buffer, so finding the same
    // address inside the texture proves that no copy was made.
    const uint8_t* storage = bytes.data();
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(std::move(bytes), Texture2D::PixelFormat::RGBA8888, 3, 2, Size(3.f, 2.f)));
    EXPECT_EQ(texture.getPixelData().data(), storage);
    EXPECT_EQ(texture.getPixel(2, 1), Color4B(7, 7, 7, 7));
    // More bytes than the size needs: the rest is cut; fewer: refused, the texture unchanged.
    ASSERT_TRUE(texture.initWithData(std::vector<uint8_t>(40, 9), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2.f, 2.f)));
    EXPECT_EQ(texture.getPixelData().size(), 16u);
    LogCapture capture;
    EXPECT_FALSE(texture.initWithData(std::vector<uint8_t>(15, 1), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2.f, 2.f)));
    // There are enough bytes this time; the zero width alone is the reason to refuse.
    EXPECT_FALSE(texture.initWithData(std::vector<uint8_t>(16, 1), Texture2D::PixelFormat::RGBA8888, 0, 2, Size()));
    EXPECT_TRUE(capture.contains("Texture2D:"));
    EXPECT_EQ(texture.getPixel(1, 1), Color4B(9, 9, 9, 9));
}

TEST_F(PicturesTest, SetTextureResetsRectAndContentSize) {
    addPng("small.png", 20, 10);
    addPng("big.png", 64, 48);
    // Starts from a part of the picture, so the test can tell a reset to the full new texture from
    // a rect that was merely kept.
    Sprite* sprite = Sprite::create("small.png", Rect(2, 2, 8, 4));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
    sprite->setTexture(TextureCache::getInstance()->addImage("big.png"));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 48));
    EXPECT_EQ(sprite->getContentSize(), Size(64, 48));
    EXPECT_EQ(sprite->getQuad().tr.vertices, Vec2(64, 48));
}

TEST_F(PicturesTest, TheFileFormEndsInTheVirtualTextureInit) {
    addPng("pic.png", 10, 10);
    CountingSprite* sprite = CountingSprite::createFromFile("pic.png");
    ASSERT_NE(sprite, nullptr);
    // Exactly one: zero would mean the file route bypasses the override, two that the sprite is
    // set up twice.
    EXPECT_EQ(sprite->textureInits, 1);
}

TEST_F(PicturesTest, FlipsSwapTextureCoordinates) {
    addPng("pic.png", 10, 10);
    Sprite* sprite = Sprite::create("pic.png");
    // Copied by value before any flip, because the sprite's own quad changes with the setters
    // below.
    const Tex2F bl = sprite->getQuad().bl.texCoords;
    const Tex2F tr = sprite->getQuad().tr.texCoords;
    EXPECT_FLOAT_EQ(bl.u, 0.f);
    EXPECT_FLOAT_EQ(bl.v, 1.f);  // bottom-left shows the picture's bottom row
    sprite->setFlippedX(true);
    // A horizontal flip gives the left corner the right corner's `u` and leaves `v` alone; the
    // vertical flip does the reverse. The corners' positions are not involved.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, tr.u);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, bl.v);
    sprite->setFlippedY(true);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, tr.v);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(PicturesTest, SpriteQueuesOneQuadWithItsTextureColourAndProgramState) {
    addPng("pic.png", 10, 10);
    Sprite* sprite = Sprite::create("pic.png");
    sprite->setPosition(50, 50);
    sprite->setOpacity(128);
    sprite->setColor(Color3B(10, 20, 30));
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Visiting only queues the command. The backend has no record of the quad until render() runs.
    sprite->visit(renderer, AffineTransform::IDENTITY, 0);
    renderer->render();
    auto quads = backend()->getRecords(NullRenderBackend::Record::Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].textureName, sprite->getTexture()->getName());
    // The opacity arrives as alpha and the colour is not multiplied by it, which fits the
    // non-premultiplied blend expected below.
    EXPECT_EQ(quads[0].firstColor, Color4B(10, 20, 30, 128));
    EXPECT_EQ(quads[0].programState, nullptr);  // the default sprite program
    EXPECT_EQ(quads[0].blend, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The 10-point sprite is anchored at its middle, so its corner lies at 50 - 5 = 45.
    EXPECT_FLOAT_EQ(quads[0].modelView.tx, 45.f);  // position minus the anchor in points
}

TEST_F(PicturesTest, SpriteOutsideTheViewQueuesNothing) {
    addPng("pic.png", 10, 10);
    Sprite* sprite = Sprite::create("pic.png");
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setViewRect(Rect(0, 0, 100, 100));
    sprite->setPosition(500, 500);
    sprite->visit(renderer, AffineTransform::IDENTITY, 0);
    // Counted without calling render(), since the sprite is culled while it is visited and not
    // when the queue is drawn.
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
    sprite->setPosition(95, 95);  // half inside
    sprite->visit(renderer, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 1u);
    // The renderer belongs to the Director, not to this test, so the command left in its queue and
    // the view rect are both dropped before leaving.
    renderer->clear();
    renderer->setViewRect(Rect::ZERO);
}
