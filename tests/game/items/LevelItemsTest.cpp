/*
 * Checks how level items behave once they stand in a physics world: plain obstacles, magnets,
 * stars, and the coins that meet them. The fixture builds a PlayWorld before a test and drops it
 * afterwards; tests create an item, put it in the game layer, advance physics or actions by a
 * number of frames, and then read the item and its body. Shape data comes from the shared
 * PhysicsBodyParser, so a test that loads other shapes must do so before it creates its items.
 * Magnet tests also call tick by hand, because the force it sets is what the next frame moves a
 * coin by.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Items/Clay.h"
#include "Items/Coin.h"
#include "Items/Eraser.h"
#include "Items/Gum.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "Items/Paint.h"
#include "Items/Petridish.h"
#include "Items/Puddle.h"
#include "Items/Star.h"
#include "Items/Static.h"
#include "Items/Tape.h"
#include "Items/Track.h"
#include "ItemsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapeBox.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;
using itemstest::PlayWorld;

namespace {

class LevelItemsTest : public ::testing::Test {
protected:
    void SetUp() override { play = std::make_unique<PlayWorld>(); }
    void TearDown() override { play.reset(); }

    // Uses EXPECT rather than ASSERT because a fatal gtest assertion can only stand in a function
    // returning void. A null item is recorded as a failure and handed back as null, so callers
    // still have to ASSERT before they use the result.
    template <typename T>
    T* place(T* item, const Vec2& position) {
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        play->gameLayer->addChild(item);
        item->setPosition(position);
        return item;
    }
    Coin* placeCoin(const Vec2& position) { return place(Coin::create("coin_pence"), position); }

    // Takes the middle of the content box rather than the node's position, so the result does not
    // depend on the anchor point. The value is in world space and must be converted before it is
    // used as a position in the game layer.
    static Vec2 centreOf(Node* node) {
        return node->convertToWorldSpace(Vec2(node->getContentSize().width * 0.5f, node->getContentSize().height * 0.5f));
    }

    std::unique_ptr<PlayWorld> play;
};

// --- plain obstacles --------------------------------------------------------------------------

struct ObstacleCase {
    const char* className;
    // A function rather than a finished item, so that the obstacle is made inside the loop, when
    // the PlayWorld exists and the previous case has been removed.
    std::function<Obstacle*()> make;
    // The picture's name, an underscore and the number: create("eraser", 1) must report and look
    // up "eraser_1".
    const char* entry;
    int kind;
    int category;
    PhysicsMaterial material;
};

TEST_F(LevelItemsTest, PlainObstaclesCarryTheirKindMaterialAndCategory) {
    const std::vector<ObstacleCase> cases = {
        {"Eraser", [] { return Eraser::create("eraser", 1); }, "eraser_1", 0, 8, {1.f, 1.1f, 0.2f}},
        {"Clay", [] { return Clay::create("clay", 2); }, "clay_2", 1, 22, {0.f, 0.f, 1.f}},
        {"Gum", [] { return Gum::create("gum", 1); }, "gum_1", 1, 22, {0.f, 0.f, 1.f}},
        {"Petridish", [] { return Petridish::create("petridish", 2); }, "petridish_2", 1, 22, {0.f, 0.f, 1.f}},
        {"Tape", [] { return Tape::create("tape", 1); }, "tape_1", 1, 22, {0.f, 0.f, 1.f}},
        {"Paint", [] { return Paint::create("paint", 3); }, "paint_3", 2, 50, {0.f, 0.f, 1.f}},
        {"Puddle", [] { return Puddle::create("water", 2); }, "water_2", 2, 50, {0.f, 0.f, 1.f}},
        {"Static can", [] { return Static::create("can", 1); }, "can_1", 3, 100, {1.f, 0.8f, 0.8f}},
        {"Static tube", [] { return Static::create("paint_tube", 1); }, "paint_tube_1", 3, 100, {1.f, 0.8f, 0.8f}},
    };
    // The cases share one PlayWorld, so a case must undo what it changes before the next one
    // starts.
    for (const ObstacleCase& c : cases) {
        SCOPED_TRACE(c.className);
        Obstacle* item = place(c.make(), Vec2(150.f, 220.f));
        ASSERT_NE(item, nullptr);
        play->subSteps(1);
        EXPECT_EQ(item->getType(), c.kind);
        EXPECT_EQ(item->getBodyName(), c.entry);
        MyPhysicsBody* body = item->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(item->getPhysicsBody(), body);
        itemstest::expectShapesMatchFile(body, item, c.entry);
        EXPECT_FALSE(body->isDynamic());
        EXPECT_FALSE(body->isRotationEnabled());
        EXPECT_EQ(body->getCategoryBitmask(), c.category);
        // Mask 1 has only the lowest bit set, and the categories in the table are all even, so one
        // obstacle's mask does not select another obstacle. The contact mask of -1 has all bits
        // set and therefore overlaps any non-zero category.
        EXPECT_EQ(body->getCollisionBitmask(), 1);
        EXPECT_EQ(body->getContactTestBitmask(), -1);
        EXPECT_FLOAT_EQ(body->getLinearDamping(), 2.8f);
        EXPECT_FLOAT_EQ(body->getAngularDamping(), 2.5f);
        for (const PhysicsShape* shape : body->getShapes()) {
            EXPECT_FLOAT_EQ(shape->getDensity(), c.material.density);
            EXPECT_FLOAT_EQ(shape->getRestitution(), c.material.restitution);
            EXPECT_FLOAT_EQ(shape->getFriction(), c.material.friction);
        }

        // The count is taken before clearing, to compare with the rebuilt body. Clearing empties
        // the body but does not replace it: the pointer read earlier must still be the item's body
        // after updatePhysics.
        const size_t shapes = body->getShapes().size();
        item->clearPhysics();
        EXPECT_TRUE(body->getShapes().empty());
        // The world's zoom and the scale given to updatePhysics are changed together, so the
        // rebuilt shapes can be compared with the file at the item's new size.
        play->setZoom(0.5f);
        item->updatePhysics(0.5f);
        play->subSteps(1);
        EXPECT_EQ(item->getBody(), body);
        EXPECT_EQ(body->getShapes().size(), shapes);
        EXPECT_EQ(body->getCategoryBitmask(), c.category);
        itemstest::expectShapesMatchFile(body, item, c.entry);
        // Back to full size and out of the layer, since the next obstacle is put at the same point
        // and is expected to start unscaled.
        play->setZoom(1.f);
        item->removeFromParent();
    }
}

TEST_F(LevelItemsTest, DepthIsOrderedByYPlusHeightTimesTheOffset) {
    Static* can = Static::create("can", 2);
    ASSERT_NE(can, nullptr);
    // A fixed size keeps the numbers independent of the picture. With y 200 and height 40, offset
    // -0.9 gives 200 - 36 = 164 and offset 1 gives 200 + 40 = 240; before an offset is set the
    // result is y itself.
    can->setContentSize(Size(30.f, 40.f));
    can->setPosition(Vec2(10.f, 200.f));
    EXPECT_FLOAT_EQ(can->getYPositionForZOrder(), 200.f);
    can->setZOrderYOffset(-0.9f);
    EXPECT_FLOAT_EQ(can->getYPositionForZOrder(), 164.f);
    can->setZOrderYOffset(1.f);
    EXPECT_FLOAT_EQ(can->getYPositionForZOrder(), 240.f);
}

// Every item whose picture is missing gives null and leaves nothing in the physics world, so the
// level has nothing to place.
TEST_F(LevelItemsTest, CreateFailsWithoutThePictureAndLeavesNoBody) {
    LogCapture quiet;
    EXPECT_EQ(Eraser::create("eraser", 9), nullptr);
    EXPECT_EQ(Static::create("no_such_thing", 1), nullptr);
    EXPECT_EQ(Magnet::create("magnet", 6), nullptr);

    // Without any picture: no resolution folder holds them.
    FileUtils::getInstance()->setSearchResolutionsOrder({"resources-none"});
    // Both caches are emptied after the search order has changed. Pictures loaded earlier would
    // otherwise still be found in memory, and the create calls below could succeed without reading
    // a file.
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(Star::create(500), nullptr);
    EXPECT_EQ(Hole::create("Math"), nullptr);
    EXPECT_EQ(Coin::create("coin_pence"), nullptr);
    EXPECT_EQ(Track::create("t1", "tutorial"), nullptr);
    EXPECT_EQ(Gum::create("gum", 1), nullptr);
    // The world is stepped before it is counted, so a body that joined only during a step would
    // show up too.
    play->subSteps(1);
    EXPECT_TRUE(play->world->getAllBodies().empty());
}

// A picture without a shape-file entry is drawn but has a body without shapes: coins pass it.
TEST_F(LevelItemsTest, ItemWithoutShapeEntryTouchesNothing) {
    // Replaces the whole shape document with one that knows only the coin, as a diamond. The coin
    // keeps an outline that could hit something, so its free passage below says something about
    // the eraser.
    const std::string json = R"({"rigidBodies":[{"name":"coin_pence","polygons":[
        [{"x":0.02,"y":0.5},{"x":0.5,"y":0.02},{"x":0.98,"y":0.5},{"x":0.5,"y":0.98}]]}]})";
    std::vector<unsigned char> bytes(json.begin(), json.end());
    ASSERT_TRUE(PhysicsBodyParser::getInstance()->parse(bytes.data(), static_cast<long>(bytes.size())));
    // Opened before the eraser is created, or the log line about the missing entry would be lost.
    LogCapture capture;
    Eraser* eraser = place(Eraser::create("eraser", 1), Vec2(192.f, 200.f));
    ASSERT_NE(eraser, nullptr);
    EXPECT_TRUE(capture.contains("no body \"eraser_1\" in the shape file"));
    ASSERT_NE(eraser->getBody(), nullptr);
    EXPECT_TRUE(eraser->getBody()->getShapes().empty());

    Coin* coin = placeCoin(Vec2(192.f, 100.f));
    ASSERT_NE(coin, nullptr);
    // The coin starts 100 below the eraser in the same column and is sent straight up. Getting
    // beyond y 250 means it passed the eraser at y 200 instead of bouncing off it.
    coin->getBody()->setVelocity(Vec2(0.f, 1200.f));
    play->frames(30);
    EXPECT_GT(coin->getBody()->getPosition().y, 250.f);
}

// --- magnets ----------------------------------------------------------------------------------

struct OrientationCase {
    int number;
    // Measured from the picture's lower-left corner. {1, 0.5} is the middle of the right edge, and
    // a field at {1.5, 0.5} is centred half a width beyond that edge.
    Vec2 attraction;  // fractions of (w, h)
    Vec2 field;       // fractions of (w, h)
    float rotation;
    // Multiplies the picture's height when the depth is computed, as in the depth test above.
    float zOffset;
};

// Found by gtest through the parameter's namespace, so it has to stay beside the struct. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "magnet_" << c.number; }

class MagnetOrientationTest : public LevelItemsTest, public ::testing::WithParamInterface<OrientationCase> {
protected:
    // The base SetUp must run first, because both the rules and place need the PlayWorld. A failed
    // ASSERT here makes gtest skip the test body, so the tests use magnet and fieldNode without
    // checking them again.
    void SetUp() override {
        LevelItemsTest::SetUp();
        rules = std::make_unique<itemstest::PassThroughRules>(play->scene);
        magnet = place(Magnet::create("magnet", GetParam().number), Vec2(192.f, 260.f));
        ASSERT_NE(magnet, nullptr);
        fieldNode = magnet->getFieldBody()->getNode();
        ASSERT_NE(fieldNode, nullptr);
    }

    std::unique_ptr<itemstest::PassThroughRules> rules;
    Magnet* magnet = nullptr;
    Node* fieldNode = nullptr;
};

TEST_P(MagnetOrientationTest, FieldLiesWhereTheOrientationPutsIt) {
    const OrientationCase& c = GetParam();
    const Size size = magnet->getContentSize();
    EXPECT_EQ(magnet->getOrientation(), c.number);
    EXPECT_EQ(magnet->getName(), "magnet");
    EXPECT_EQ(magnet->getType(), 4);
    EXPECT_EQ(fieldNode->getParent(), magnet);
    // The user data leads back to the magnet, so code that holds just the field node can reach its
    // owner.
    EXPECT_EQ(fieldNode->getUserData(), magnet);
    // The fractions are applied to the real picture size. For magnet 4, a picture of 40 × 50 would
    // put the attraction point at (30, 15) and the field centre at (48, -5).
    EXPECT_NEAR(magnet->getAttractionPoint().x, c.attraction.x * size.width, 1e-4f);
    EXPECT_NEAR(magnet->getAttractionPoint().y, c.attraction.y * size.height, 1e-4f);
    EXPECT_NEAR(fieldNode->getPosition().x, c.field.x * size.width, 1e-4f);
    EXPECT_NEAR(fieldNode->getPosition().y, c.field.y * size.height, 1e-4f);
    EXPECT_FLOAT_EQ(fieldNode->getRotation(), c.rotation);
    EXPECT_FLOAT_EQ(magnet->getZOrderYOffset(), c.zOffset);
    EXPECT_FLOAT_EQ(magnet->getFieldLength(), std::max(size.width, size.height));
    itemstest::expectShapesMatchFile(magnet->getBody(), magnet, "magnet_" + std::to_string(c.number));

    PhysicsBody* field = magnet->getFieldBody();
    EXPECT_EQ(field->getCategoryBitmask(), 296);
    EXPECT_EQ(field->getCollisionBitmask(), 1);
    EXPECT_FALSE(field->isDynamic());
    // The box itself is slanted in the physics world, not only its node.
    play->subSteps(1);
    EXPECT_NEAR(field->getRotation(), c.rotation, 1e-3f);
    EXPECT_EQ(magnet->getBody()->getCategoryBitmask(), 100);
    EXPECT_FLOAT_EQ(magnet->getBody()->getShapes().front()->getRestitution(), 0.5f);

    // A rebuild resizes the box but moves neither the field node nor the attraction point.
    const Vec2 fieldPosition = fieldNode->getPosition();
    const Vec2 attraction = magnet->getAttractionPoint();
    // Both points are kept in the magnet's own unscaled coordinates, so only the box may follow
    // the scale. A rebuild that scaled them as well would shift the field away from the picture.
    play->setZoom(0.6f);
    magnet->updatePhysics(0.6f);
    EXPECT_EQ(fieldNode->getPosition(), fieldPosition);
    EXPECT_EQ(magnet->getAttractionPoint(), attraction);
    EXPECT_FLOAT_EQ(magnet->getPhysicsScale(), 0.6f);
    // Exactly one shape shows that the old box was replaced and not joined by a second one. It
    // also guards the front() call and the cast that follow.
    ASSERT_EQ(field->getShapes().size(), 1u);
    EXPECT_NEAR(static_cast<const PhysicsShapeBox*>(field->getShapes().front())->getSize().width, size.width * 0.6f, 1e-4f);
    // The field node is reused by a rebuild, not added again.
    EXPECT_EQ(magnet->getChildrenCount(), 1u);
}

// A coin lying in the field is listed by the magnet and pulled towards its attraction point;
// a coin as far away on the other side of the magnet is left alone.
TEST_P(MagnetOrientationTest, PullsACoinInsideItsFieldAndNotOneOutside) {
    const Vec2 magnetCentre = centreOf(magnet);
    const Vec2 fieldCentre = fieldNode->convertToWorldSpace(Vec2::ZERO);
    // Point reflection through the magnet's centre. For magnet 1 the field centre lies one width
    // to the right of the picture's centre, so the mirrored point lies one width to the left.
    const Vec2 mirrored = magnetCentre - (fieldCentre - magnetCentre);
    Coin* inside = placeCoin(play->gameLayer->convertToNodeSpace(fieldCentre));
    Coin* outside = placeCoin(play->gameLayer->convertToNodeSpace(mirrored));
    ASSERT_TRUE(inside && outside);
    const Vec2 target = magnet->convertToWorldSpace(magnet->getAttractionPoint());

    // The list is filled by contacts, which need a physics frame before they are reported.
    play->frames(1);
    ASSERT_EQ(magnet->getAttracting().size(), 1u);
    EXPECT_EQ(magnet->getAttracting().front(), inside);

    const Vec2 insideStart = centreOf(inside);
    const Vec2 outsideStart = centreOf(outside);
    // tick sets the force and the frame then moves the coin by it. In the reverse order the first
    // frame would pass without a pull.
    for (int frame = 0; frame < 8; ++frame) {
        magnet->tick(itemstest::kFrame);
        play->frames(1);
    }
    const Vec2 moved = centreOf(inside) - insideStart;
    const Vec2 wanted = target - insideStart;
    // Keeps the division below away from zero. That line takes the cosine between the path
    // travelled and the path wanted; above 0.99 means they differ by less than about 8 degrees.
    ASSERT_GT(moved.length(), 1.f);
    // Straight at the attraction point.
    EXPECT_GT((moved.x * wanted.x + moved.y * wanted.y) / (moved.length() * wanted.length()), 0.99f);
    EXPECT_LT(centreOf(inside).distance(target), insideStart.distance(target));
    EXPECT_LT(centreOf(outside).distance(outsideStart), 1e-3f);
    EXPECT_EQ(outside->getBody()->getForce(), Vec2::ZERO);

    // Taken out of the field, the coin is released and its pull removed.
    inside->setPosition(Vec2(20.f, 20.f));
    // Moving the node alone changes no list. The frame lets physics notice that the coin has left
    // the field.
    play->frames(1);
    EXPECT_TRUE(magnet->getAttracting().empty());
    EXPECT_EQ(inside->getBody()->getForce(), Vec2::ZERO);
}

// Magnets 1 and 3, and 4 and 5, are mirror images: x becomes 1 - x and the rotation changes sign,
// so 0.75, 1.2 and 40 turn into 0.25, -0.2 and -40. The lambda builds the test name's suffix, such
// as "Magnet4", which must be unique.
INSTANTIATE_TEST_SUITE_P(
    Orientations, MagnetOrientationTest,
    ::testing::Values(OrientationCase{1, {1.f, 0.5f}, {1.5f, 0.5f}, 0.f, -0.9f},
                      OrientationCase{2, {0.5f, 0.f}, {0.5f, -0.5f}, 0.f, -0.9f},
                      OrientationCase{3, {0.f, 0.5f}, {-0.5f, 0.5f}, 0.f, -0.9f},
                      OrientationCase{4, {0.75f, 0.3f}, {1.2f, -0.1f}, 40.f, 0.5f},
                      OrientationCase{5, {0.25f, 0.3f}, {-0.2f, -0.1f}, -40.f, 0.5f}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return "Magnet" + std::to_string(info.param.number); });

// The pull of one tick: forces reset, then 25 × min(|D|, field length) × mass × scale towards
// the attraction point.
TEST_F(LevelItemsTest, MagnetPullGrowsWithDistanceUpToTheFieldLength) {
    Magnet* magnet = place(Magnet::create("magnet", 1), Vec2(100.f, 250.f));
    ASSERT_NE(magnet, nullptr);
    const Vec2 target = magnet->convertToWorldSpace(magnet->getAttractionPoint());
    const float length = magnet->getFieldLength();
    Coin* coin = placeCoin(Vec2(0.f, 0.f));
    ASSERT_NE(coin, nullptr);
    // An extra reference for the length of the test, given back by the release at its end.
    coin->retain();
    PhysicsBody* body = coin->getPhysicsBody();

    // The expected magnitude is the distance cut off at the field length. The offset (3L, 4L) is
    // 5L away but must pull like L, while a coin exactly on the attraction point gets no force at
    // all.
    const struct {
        Vec2 offset;  // of the coin's centre from the attraction point (world points)
        float magnitude;
    } cases[] = {{Vec2(30.f, 0.f), 30.f}, {Vec2(0.f, -20.f), 20.f}, {Vec2(3.f * length, 4.f * length), length},
                 {Vec2::ZERO, 0.f}};
    // Leads from the coin's centre to the point that setPosition places. It is zero for an anchor
    // in the middle; with the anchor at the left edge of a coin 20 wide, its x would be -10.
    const Vec2 centreOffset = coin->getAnchorPointInPoints() - Vec2(coin->getContentSize().width * 0.5f,
                                                                    coin->getContentSize().height * 0.5f);
    // The coin is listed by hand and no frame is run in this test, so positions and forces change
    // only through the calls seen here.
    EXPECT_TRUE(magnet->addAttracting(coin));
    for (const auto& c : cases) {
        coin->setPosition(play->gameLayer->convertToNodeSpace(target + c.offset) + centreOffset);
        body->applyForce(Vec2(1000.f, 1000.f));  // an earlier pull, replaced by this one
        magnet->tick(itemstest::kFrame);
        const Vec2 force = body->getForce();
        EXPECT_NEAR(force.length(), c.magnitude * 25.f * body->getMass() * 1.f, 1e-2f * body->getMass())
            << c.offset.x << ", " << c.offset.y;
        // The cross product near zero means the force lies along the line to the attraction point,
        // and the negative dot product means it points back towards it. A zero offset has no
        // direction to check.
        if (c.magnitude > 0.f) {
            EXPECT_NEAR(force.x * c.offset.y - force.y * c.offset.x, 0.f, 1e-2f * force.length() * c.offset.length());
            EXPECT_LT(force.x * c.offset.x + force.y * c.offset.y, 0.f);
        }
    }

    // The zoom scales the pull.
    coin->setPosition(play->gameLayer->convertToNodeSpace(target + Vec2(10.f, 0.f)) + centreOffset);
    // Only the magnet's scale changes, not the world's zoom, so the target computed earlier still
    // holds. At 10 points to the right the force is -10 × 25 × 0.5 = -125 times the mass.
    magnet->updatePhysics(0.5f);
    magnet->tick(itemstest::kFrame);
    EXPECT_NEAR(body->getForce().x, -10.f * 25.f * body->getMass() * 0.5f, 1e-2f * body->getMass());

    // A second magnet's tick replaces the first one's pull.
    Magnet* second = place(Magnet::create("magnet", 3), Vec2(300.f, 250.f));
    ASSERT_NE(second, nullptr);
    // The coin is now in both lists, since joining one magnet does not take it out of the other.
    // The second magnet stands to its right, so the sign of the force tells whose pull is in
    // effect.
    EXPECT_TRUE(second->addAttracting(coin));
    second->tick(itemstest::kFrame);
    EXPECT_GT(body->getForce().x, 0.f);

    coin->release();
}

TEST_F(LevelItemsTest, MagnetListHoldsEachCoinOnceWithAReference) {
    Magnet* magnet = Magnet::create("magnet", 2);
    ASSERT_NE(magnet, nullptr);
    Coin* coin = placeCoin(Vec2(50.f, 50.f));
    Coin* other = placeCoin(Vec2(90.f, 50.f));
    ASSERT_TRUE(coin && other);
    // Read after the coin has been placed, so the layer's reference is already included and later
    // differences come from the list alone.
    const unsigned count = coin->getReferenceCount();

    magnet->resetAttracting();  // an empty list: nothing happens
    // Removing a coin that is not listed must not release it. An extra release would show up in
    // the count compared below.
    magnet->removeAttracting(coin);
    EXPECT_TRUE(magnet->addAttracting(coin));
    EXPECT_FALSE(magnet->addAttracting(coin));
    EXPECT_TRUE(magnet->addAttracting(other));
    EXPECT_EQ(magnet->getAttracting().size(), 2u);
    EXPECT_EQ(coin->getReferenceCount(), count + 1);

    coin->getPhysicsBody()->applyForce(Vec2(5.f, 0.f));
    other->getPhysicsBody()->applyForce(Vec2(0.f, 5.f));
    magnet->removeAttracting(coin);
    EXPECT_EQ(coin->getReferenceCount(), count);
    EXPECT_EQ(coin->getPhysicsBody()->getForce(), Vec2(5.f, 0.f));  // left to the caller
    // Unlike removeAttracting, this also clears the forces of the coins it lets go.
    magnet->resetAttracting();
    EXPECT_TRUE(magnet->getAttracting().empty());
    EXPECT_EQ(other->getPhysicsBody()->getForce(), Vec2::ZERO);
}

/// A magnet numbered past the five orientations. No picture has such a number, so it shows the
/// first magnet's picture and outline.
class UnnumberedMagnet : public Magnet {
public:
    // Loads the picture through Sprite directly, because no file carries the number. The
    // orientation and body name are set before initPhysics, which builds the body and the field
    // from them. autorelease comes last, so the failure path can delete the object itself.
    static UnnumberedMagnet* create(int number) {
        auto* magnet = new UnnumberedMagnet();
        if (!magnet->Sprite::initWithFile("images/items/magnet/magnet_1.png")) {
            delete magnet;
            return nullptr;
        }
        magnet->orientation = number;
        magnet->bodyName = "magnet_1";
        magnet->initPhysics(1.f);
        magnet->autorelease();
        return magnet;
    }
};

TEST_F(LevelItemsTest, MagnetOfAnUnknownOrientationPullsToItsCorner) {
    Magnet* magnet = place(UnnumberedMagnet::create(6), Vec2(150.f, 150.f));
    ASSERT_NE(magnet, nullptr);
    Node* field = magnet->getFieldBody()->getNode();
    // With no matching orientation, the field position, rotation, attraction point and depth
    // offset all stay at zero.
    EXPECT_EQ(field->getPosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(field->getRotation(), 0.f);
    EXPECT_EQ(magnet->getAttractionPoint(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(magnet->getZOrderYOffset(), 0.f);
    // The field box is centred on the picture's lower-left corner.
    play->subSteps(1);
    const Vec2 corner = magnet->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(magnet->getFieldBody()->getPosition().x, corner.x, itemstest::kPointTolerance);
    EXPECT_NEAR(magnet->getFieldBody()->getPosition().y, corner.y, itemstest::kPointTolerance);
}

// --- stars ------------------------------------------------------------------------------------

TEST_F(LevelItemsTest, StarIsCollectedOnceByACoinPassingThrough) {
    itemstest::PassThroughRules rules(play->scene);
    Star* star = place(Star::create(500), Vec2(192.f, 250.f));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getType(), 5);
    MyPhysicsBody* body = star->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getCategoryBitmask(), 598);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_NE(body->getWorld(), nullptr);

    Coin* coin = placeCoin(Vec2(192.f, 150.f));
    ASSERT_NE(coin, nullptr);
    // The coin starts 100 below the star in the same column. Ending above y 260 with no sideways
    // speed shows that the contact was reported without deflecting it.
    coin->getBody()->setVelocity(Vec2(0.f, 900.f));
    play->frames(20);
    EXPECT_EQ(rules.starsCollected, 1);
    EXPECT_TRUE(star->getIsCollected());
    // Collecting takes the body out of the world but does not destroy it. The star stays in the
    // scene, so this pointer remains usable to the end of the test.
    EXPECT_EQ(body->getWorld(), nullptr);
    // The coin went straight through.
    EXPECT_GT(coin->getBody()->getPosition().y, 260.f);
    EXPECT_NEAR(coin->getBody()->getVelocity().x, 0.f, 1e-3f);

    // Back over the star's place: nothing more to collect.
    coin->getBody()->setVelocity(Vec2(0.f, -900.f));
    play->frames(20);
    // A direct call is tried as well as a second pass, as both must leave the count at one.
    star->collect();
    EXPECT_EQ(rules.starsCollected, 1);

    // It fades, grows and rises, and stays in the scene, invisible.
    play->actionFrames(40);
    EXPECT_EQ(star->getOpacity(), 0);
    EXPECT_FLOAT_EQ(star->getScale(), 3.f);
    EXPECT_EQ(star->getStripes()->getOpacity(), 0);
    EXPECT_EQ(star->getParent(), play->gameLayer);

    // A rebuild skips a collected star; clearing still removes its shapes.
    star->updatePhysics(0.5f);
    // The star's single shape is still the old one, and the body has not been put back into the
    // world, so a zoom change cannot make a collected star collectable again.
    EXPECT_EQ(body->getShapes().size(), 1u);
    EXPECT_EQ(body->getWorld(), nullptr);
    star->clearPhysics();
    EXPECT_TRUE(body->getShapes().empty());
}

TEST_F(LevelItemsTest, StarBobsAndItsStripesTurn) {
    Star* star = place(Star::create(500), Vec2(100.f, 100.f));
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->isCascadeOpacityEnabled());
    // A negative local order draws the stripes behind the star they belong to.
    EXPECT_EQ(star->getStripes()->getLocalZOrder(), -1);
    // The bob rises 10 points in 30 frames, from 100 to 110, and is back at 100 after the further
    // 15 and 15 frames below.
    play->actionFrames(30);
    EXPECT_NEAR(star->getPosition().y, 110.f, 1e-3f);
    play->frames(15);
    EXPECT_NEAR(star->getStripes()->getRotation(), 180.f, 1e-2f);
    // The body follows the bob.
    EXPECT_NEAR(star->getBody()->getPosition().y, play->gameLayer->convertToWorldSpace(star->getPosition()).y, 1e-3f);
    play->actionFrames(15);
    EXPECT_NEAR(star->getPosition().y, 100.f, 1e-3f);
}

}  // namespace
