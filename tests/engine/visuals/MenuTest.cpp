/*
 * Drives menus and their items with injected touches and checks which callbacks fire, how items
 * look while pressed or disabled, and where alignment places them. Set-up writes the button
 * pictures, then runs a new scene, to which the tests add their menus. Tests name touch points in
 * scene coordinates, which are turned into frame pixels before injection. Callbacks report through
 * counters or lists local to the test body, so those must outlive the taps.
 */
#include <gtest/gtest.h>

#include "VisualsSupport.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/UiHarness.h"

using namespace engine;
using visuals::VisualsTest;

namespace {

// A full-screen layer that, while visible, claims and swallows every touch (a popup).
class SwallowingPopup : public LayerColor {
public:
    static SwallowingPopup* create() {
        auto* p = new SwallowingPopup();
        if (p->initWithColor(Color4B(0, 0, 0, 0))) {
            p->autorelease();
            auto* listener = EventListenerTouchOneByOne::create();
            listener->setSwallowTouches(true);
            // Returning false while hidden leaves the touch unclaimed, and only a claimed touch is
            // swallowed, so hiding the popup is enough to let taps reach what lies below. The raw
            // pointer must not be used after the popup is gone.
            listener->onTouchBegan = [p](Touch*, Event*) { return p->isVisible(); };
            p->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, p);
            return p;
        }
        delete p;
        return nullptr;
    }
};

class MenuTest : public VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        addPng("btn.png", 100, 40);
        addPng("btn_pressed.png", 100, 40);
        addPng("btn_disabled.png", 100, 40);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame runs before the test body, so the scene is in place before the first touch
        // arrives.
        driver.step(1);
    }
    // An item centred at `position` (points) in a menu at the screen centre.
    MenuItemImage* addItem(const Vec2& position, int* fired) {
        auto* item = MenuItemImage::create("btn.png", "btn_pressed.png", "btn_disabled.png",
                                           [fired](Ref*) { ++*fired; });
        // The null ends the variable-length list of items; without it the call would read past its
        // arguments.
        Menu* menu = Menu::create(item, nullptr);
        // A menu starts at the window centre. Moving it to the origin makes an item's position
        // equal to its scene point, so a test can touch the same coordinates it passed in.
        menu->setPosition(Vec2::ZERO);
        item->setPosition(position);
        scene->addChild(menu);
        return item;
    }
    Vec2 pixelAt(const Vec2& point) { return InputInjector::framePixelFor(point); }

    Scene* scene = nullptr;
    FrameDriver driver;
    // Members are initialised in the order they are declared: the injector takes the driver's
    // address and the harness takes the injector, so these three must keep this order.
    InputInjector input{&driver};
    UiHarness ui{input};
};

}  // namespace

TEST_F(MenuTest, PressAndReleaseInsideFiresOnceWithTheItemAsSender) {
    Ref* sender = nullptr;
    int fired = 0;
    auto* item = MenuItemImage::create("btn.png", "btn_pressed.png", [&](Ref* s) {
        sender = s;
        ++fired;
    });
    Menu* menu = Menu::create(item, nullptr);
    scene->addChild(menu);
    EXPECT_EQ(menu->getPosition(), Vec2(192, 256));  // the window centre
    ASSERT_TRUE(ui.tap(item, 2));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, item);
    // The callback receives a plain Ref, so the cast checks that a handler can get back to the
    // menu item type.
    EXPECT_NE(dynamic_cast<MenuItem*>(sender), nullptr);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, ReleaseOutsideOrOnAnotherItemDoesNothing) {
    int firedA = 0, firedB = 0;
    // Buttons are 100 by 40 around their centre, so this one covers x 50 to 150 and y 80 to 120.
    // The point (300, 100) is outside it, (110, 105) is inside, and the second item covers y 280
    // to 320.
    MenuItemImage* a = addItem(Vec2(100, 100), &firedA);
    addItem(Vec2(100, 300), &firedB);
    input.touchBegin(1, pixelAt(Vec2(100, 100)));
    driver.step(1);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    input.touchMove(1, pixelAt(Vec2(300, 100)));  // slides off: the pressed look goes
    EXPECT_FALSE(a->isSelected());
    input.touchEnd(1, pixelAt(Vec2(300, 100)));
    EXPECT_EQ(firedA, 0);

    // This touch begins on one item and ends on the other. A tap needs both ends on the same item,
    // so neither counter moves.
    input.touchBegin(2, pixelAt(Vec2(100, 100)));
    input.touchMove(2, pixelAt(Vec2(100, 300)));
    input.touchEnd(2, pixelAt(Vec2(100, 300)));
    EXPECT_EQ(firedA, 0);
    EXPECT_EQ(firedB, 0);

    // Sliding off and back on still counts as a tap of the same item.
    input.touchBegin(3, pixelAt(Vec2(100, 100)));
    input.touchMove(3, pixelAt(Vec2(300, 100)));
    input.touchMove(3, pixelAt(Vec2(110, 105)));
    EXPECT_TRUE(a->isSelected());
    input.touchEnd(3, pixelAt(Vec2(110, 105)));
    EXPECT_EQ(firedA, 1);
}

TEST_F(MenuTest, ItemsThatCannotBeTappedDoNotFire) {
    // Each case spoils one thing on the path from the holder through the menu to the item, and
    // leaves the rest able to take a tap.
    const struct {
        const char* what;
        std::function<void(MenuItem* item, Menu* menu, Node* holder)> spoil;
    } cases[] = {
        {"disabled item", [](MenuItem* item, Menu*, Node*) { item->setEnabled(false); }},
        {"hidden item", [](MenuItem* item, Menu*, Node*) { item->setVisible(false); }},
        {"hidden menu", [](MenuItem*, Menu* menu, Node*) { menu->setVisible(false); }},
        {"hidden ancestor", [](MenuItem*, Menu*, Node* holder) { holder->setVisible(false); }},
        {"zero-scale item", [](MenuItem* item, Menu*, Node*) { item->setScale(0.f); }},
        {"disabled menu", [](MenuItem*, Menu* menu, Node*) { menu->setEnabled(false); }},
    };
    // At (50, 20) a collapsed transform read as the identity would still "contain" the tap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int fired = 0;
        // With an identity transform the item's own 100 by 40 rectangle would run from (0, 0) to
        // (100, 40), with the tap point in its middle. That is what makes the zero-scale case a
        // real test.
        MenuItemImage* item = addItem(Vec2(50, 20), &fired);
        auto* menu = static_cast<Menu*>(item->getParent());
        Node* holder = Node::create();
        // Removing the menu drops the scene's reference, which may be the last one. The extra
        // retain keeps the menu alive until the holder has taken its own.
        menu->retain();
        menu->removeFromParent();
        holder->addChild(menu);
        menu->release();
        scene->addChild(holder);
        c.spoil(item, menu, holder);
        input.tap(pixelAt(Vec2(50, 20)), 1);
        EXPECT_EQ(fired, 0);
        // Every case taps the same point, so the item of one case must be gone before the next is
        // built.
        scene->removeAllChildren();
    }
    // The same set-up without spoiling fires, so the cases above fail for their reason.
    int fired = 0;
    addItem(Vec2(50, 20), &fired);
    input.tap(pixelAt(Vec2(50, 20)), 1);
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, DisabledItemShowsItsDisabledLookOrTheNormalOne) {
    int fired = 0;
    MenuItemImage* item = addItem(Vec2(100, 100), &fired);
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    item->setEnabled(true);
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    // With no disabled sprite given, the item falls back to its normal image, which stays visible
    // and is still reported as the one on show.
    auto* noDisabled = MenuItemSprite::create(Sprite::create("btn.png"), Sprite::create("btn_pressed.png"));
    noDisabled->setEnabled(false);
    EXPECT_TRUE(noDisabled->getNormalImage()->isVisible());
    EXPECT_EQ(noDisabled->getVisibleImage(), noDisabled->getNormalImage());
    EXPECT_EQ(noDisabled->getContentSize(), Size(100, 40));
    // A missing normal picture makes the whole creation fail with null, even though the pressed
    // picture exists.
    EXPECT_EQ(MenuItemImage::create("missing.png", "btn.png"), nullptr);
}

TEST_F(MenuTest, SwallowingPopupAboveTheMenuBlocksItUntilHidden) {
    int fired = 0;
    addItem(Vec2(100, 100), &fired);
    SwallowingPopup* popup = SwallowingPopup::create();
    // This is the largest value of a 32-bit signed int, so no sibling can have a higher z-order
    // than the popup.
    scene->addChild(popup, 2147483647);
    input.tap(pixelAt(Vec2(100, 100)), 1);
    EXPECT_EQ(fired, 0);
    popup->setVisible(false);
    input.tap(pixelAt(Vec2(100, 100)), 1);
    EXPECT_EQ(fired, 1);

    // A menu inside the popup is served before the popup swallows the touch.
    popup->setVisible(true);
    int firedInPopup = 0;
    auto* inner = MenuItemImage::create("btn.png", "btn_pressed.png", [&](Ref*) { ++firedInPopup; });
    Menu* popupMenu = Menu::create(inner, nullptr);
    popupMenu->setPosition(Vec2::ZERO);
    inner->setPosition(Vec2(200, 400));
    popup->addChild(popupMenu);
    input.tap(pixelAt(Vec2(200, 400)), 1);
    EXPECT_EQ(firedInPopup, 1);
    // The inner item covers x 150 to 250 and y 380 to 420, so this tap misses it. The visible
    // popup swallows the touch and the outer counter stays at 1 from the earlier tap.
    input.tap(pixelAt(Vec2(100, 100)), 1);
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, ToggleAdvancesItsIndexBeforeTheCallback) {
    std::vector<unsigned int> seen;
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        MenuItemImage::create("btn.png", "btn_pressed.png"), MenuItemImage::create("btn_disabled.png", "btn.png"),
        MenuItemImage::create("btn.png", "btn.png"), nullptr);
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 3u);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    Menu* menu = Menu::create(toggle, nullptr);
    scene->addChild(menu);
    for (int i = 0; i < 4; ++i) ui.tap(toggle, 1);
    // Four taps over three sub-items take the index from 0 through 1, 2, 0 and 1. Because the
    // callback reads it after the step, the first value seen is 1, not 0, and the third shows the
    // wrap.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems()[1]);
    EXPECT_EQ(toggle->getSelectedItem()->getParent(), toggle);
    // The sub-item that is no longer selected has no parent, yet it stays in the toggle's list for
    // its next turn.
    EXPECT_EQ(toggle->getSubItems()[0]->getParent(), nullptr);

    // A toggle with no callback still toggles.
    MenuItemToggle* terms = MenuItemToggle::create(MenuItemImage::create("btn.png", "btn.png"));
    terms->addSubItem(MenuItemImage::create("btn_pressed.png", "btn.png"));
    menu->addChild(terms);
    // The two toggles are 40 high and their centres 100 apart, so a tap on one cannot land on the
    // other.
    terms->setPosition(0, -100);
    ui.tap(terms, 1);
    EXPECT_EQ(terms->getSelectedIndex(), 1u);
}

TEST_F(MenuTest, AlignmentCentresItemsOnTheMenuOriginWithThePadding) {
    auto* a = MenuItemImage::create("btn.png", "btn.png");
    auto* b = MenuItemImage::create("btn.png", "btn.png");
    // Alignment has to use the scaled size, so this item counts as 50 by 20.
    b->setScale(0.5f);
    auto* c = MenuItemImage::create("btn.png", "btn.png");
    Menu* menu = Menu::create(a, b, c, nullptr);
    // The first item runs from -150 to -50, the second from -25 to 25 and the third from 50 to
    // 150, which gives the centres -100, 0 and 100.
    menu->alignItemsHorizontallyWithPadding(25);
    // Widths 100 + 50 + 100 and two gaps of 25: 300 in all, from -150 to 150.
    EXPECT_EQ(a->getPosition(), Vec2(-100, 0));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(100, 0));
    // Vertical order starts at the top: 100 to 60, then 10 to -10, then -60 to -100. The x
    // positions left by the horizontal pass return to 0.
    menu->alignItemsVerticallyWithPadding(50);
    // Heights 40 + 20 + 40 and two gaps of 50: 200 in all, from 100 down to -100.
    EXPECT_EQ(a->getPosition(), Vec2(0, 80));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(0, -80));
}

TEST_F(MenuTest, CallbackMayRemoveTheItemAndTheMenu) {
    int fired = 0;
    MenuItemImage* item = nullptr;
    item = MenuItemImage::create("btn.png", "btn.png", [&](Ref* sender) {
        ++fired;
        // The sender's parent is the menu, so this takes both menu and item out of the scene while
        // the tap is still being handled.
        static_cast<Node*>(sender)->getParent()->removeFromParent();
    });
    item->setName("close");
    scene->addChild(Menu::create(item, nullptr));
    ASSERT_TRUE(ui.tapItemNamed(scene, "close", 1));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Further frames run so that work put off until after the callback would also meet the removed
    // nodes.
    driver.step(2);
    EXPECT_FALSE(ui.tapItemNamed(scene, "close"));
}

TEST_F(MenuTest, LabelItemGreysOutWhenDisabledAndFindsByText) {
    Label* text = Label::createWithTTF("PRIVACY", visuals::testFontPath(), 16);
    // A colour other than white shows that enabling the item restores the label's own colour and
    // not a default.
    text->setColor(Color3B(10, 20, 30));
    int fired = 0;
    auto* item = MenuItemLabel::create(text, [&](Ref*) { ++fired; });
    EXPECT_EQ(item->getContentSize(), text->getContentSize());
    scene->addChild(Menu::create(item, nullptr));
    item->setEnabled(false);
    EXPECT_EQ(text->getColor(), Color3B(126, 126, 126));
    ui.tap(item, 1);
    EXPECT_EQ(fired, 0);
    item->setEnabled(true);
    EXPECT_EQ(text->getColor(), Color3B(10, 20, 30));
    ui.tap(item, 1);
    EXPECT_EQ(fired, 1);
    // The search reaches a label nested inside a menu item and returns that very label; a text
    // that is not there gives null.
    EXPECT_EQ(UiHarness::findLabelWithText(scene, "PRIVACY"), text);
    EXPECT_EQ(UiHarness::findLabelWithText(scene, "TERMS"), nullptr);
}
