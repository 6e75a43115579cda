/*
 * Sends taps, drags and back keys through the injector and checks which listeners hear them, in
 * what order, and what happens when listeners change during a dispatch. The helpers listen and
 * listenKeys register listeners that write their name and the callback to calls, so an expected
 * log reads as the path of the event. Nodes must be in the running scene to be served, so SetUp
 * runs a scene and tests add their layers to it. The last test applies the same method to
 * NotificationCenter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// A screen with a popup over it and a button on the popup: the usual stack of touch
// handlers. Each records its touch callbacks in `calls`.
class EventDispatcherTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;  // outlives the engine's reset
    TestEngine engine;
    FrameDriver frames;
    InputInjector input{&frames};
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Carries no reference of its own; the director keeps the running scene alive.
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    // A one-by-one listener on `node` that claims touches when `claims()` says so.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool swallow,
                                       std::function<bool(Touch*)> claims = nullptr) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name and the predicate are captured by value because they are used long after listen
        // has returned. The entry is written before the answer is known, so a listener that
        // refuses a touch still shows its ".began".
        listener->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            calls.push_back(name + ".began");
            // Without a predicate every touch is claimed.
            return claims ? claims(t) : true;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ".ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ".cancelled"); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    EventListenerKeyboard* listenKeys(Node* node, const std::string& name, bool stop) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyReleased = [this, name, stop](EventKeyboard::KeyCode code, Event* event) {
            // The key code is logged as a number; the back key shows up as 6 in the tests below.
            calls.push_back(name + "." + std::to_string(static_cast<int>(code)));
            if (stop) event->stopPropagation();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    struct Stack {
        Layer* screen;
        LayerColor* popup;
        Node* button;
    };
    Stack buildStack(bool buttonSwallows) {
        Stack s;
        s.screen = Layer::create();
        scene->addChild(s.screen);
        s.popup = LayerColor::create(Color4B(0, 0, 0, 170));
        // The local order 10 puts the popup above the screen, and its listener is therefore asked
        // earlier.
        scene->addChild(s.popup, 10);
        s.button = Node::create();
        s.button->setContentSize(Size(100.f, 50.f));
        s.button->setPosition(142.f, 231.f);  // covers the window's centre (192, 256)
        s.popup->addChild(s.button);
        listen(s.screen, "screen", false);
        listen(s.popup, "popup", true);
        // A separate pointer is captured because s is a local that is gone by the time a touch
        // arrives.
        Node* button = s.button;
        listen(s.button, "button", buttonSwallows, [button](Touch* t) {
            // The bounding box is expressed in the parent's coordinates, so the touch is converted
            // to the parent's space. In the button's own space the point would be off by its
            // position, (142, 231).
            return button->getBoundingBox().containsPoint(button->getParent()->convertTouchToNodeSpace(t));
        });
        return s;
    }
};

}  // namespace

TEST_F(EventDispatcherTest, TopMostNodeIsServedFirstAndSwallowingHidesTheTouch) {
    buildStack(/*buttonSwallows=*/true);
    // The injector takes the position in pixels; this one is (192, 256) in node units, inside the
    // button's box of 142 to 242 by 231 to 281.
    input.tap(Vec2(360.f, 480.f));  // on the button
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "button.ended"}));

    calls.clear();
    input.tap(Vec2(20.f, 20.f));  // on the popup, away from the button
    // The button is asked first and declines because the point lies outside its box. The popup
    // then claims and swallows the touch, so the screen is not asked at all.
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "popup.began", "popup.ended"}));
}

TEST_F(EventDispatcherTest, NonSwallowingClaimLetsLowerListenersSeeTheTouch) {
    buildStack(/*buttonSwallows=*/false);
    // A single step makes a single move, so each claimer logs one ".moved".
    input.drag(Vec2(360.f, 480.f), Vec2(370.f, 490.f), 1);
    // The button and the popup both claim; the popup swallows, so the screen never sees it.
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "popup.began", "button.moved", "popup.moved",
                                               "button.ended", "popup.ended"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesNotInTheRunningSceneArePaused) {
    Stack s = buildStack(true);
    // Our reference keeps the popup alive once the scene has let go of it.
    s.popup->retain();
    // Passing false skips the cleanup, so the listeners of the popup and its button stay
    // registered and are merely paused until the popup returns.
    s.popup->removeFromParentAndCleanup(false);  // closed but kept for later
    input.tap(Vec2(360.f, 480.f));
    EXPECT_EQ(calls, (std::vector<std::string>{"screen.began", "screen.ended"}));

    calls.clear();
    scene->addChild(s.popup, 10);
    // The scene holds the popup again, so the extra reference can go.
    s.popup->release();
    input.tap(Vec2(20.f, 20.f));
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "popup.began", "popup.ended"}));
}

TEST_F(EventDispatcherTest, VisibilityIsLeftToTheHandlers) {
    Stack s = buildStack(true);
    // A hidden node still gets its touches and can swallow them. A handler that should ignore
    // input while hidden has to check for that itself.
    s.popup->setVisible(false);
    input.tap(Vec2(20.f, 20.f));
    EXPECT_EQ(calls, (std::vector<std::string>{"button.began", "popup.began", "popup.ended"}));
}

TEST_F(EventDispatcherTest, MovesAndEndsGoOnlyToTheClaimer) {
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    scene->addChild(a);
    scene->addChild(b);
    listen(a, "a", false);
    listen(b, "b", false, [](Touch*) { return false; });
    // Layer b was added later, so it is asked first; after declining it hears nothing more about
    // this touch. The two steps give layer a its two moves.
    input.drag(Vec2(10.f, 10.f), Vec2(50.f, 50.f), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "a.began", "a.moved", "a.moved", "a.ended"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesBracketTheSceneGraph) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    listen(layer, "graph", false);
    auto fixed = [this](const std::string& name, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            calls.push_back(name);
            // Declining keeps these listeners out of the later phases, so only the graph listener
            // logs an end.
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(l, priority);
    };
    // Added out of order, so the result can only come from sorting: negative priorities in rising
    // order, then the scene graph, then the positive ones.
    fixed("after2", 2);
    fixed("before-1", -1);
    fixed("after1", 1);
    fixed("before-5", -5);
    // Zero stands for the scene graph, so a fixed listener cannot use it and this one never
    // appears in the log.
    fixed("refused0", 0);
    input.tap(Vec2(10.f, 10.f));
    EXPECT_EQ(calls, (std::vector<std::string>{"before-5", "before-1", "graph.began", "after1", "after2",
                                               "graph.ended"}));
}

TEST_F(EventDispatcherTest, GlobalZOrderAndNegativeLocalZDecideTheTopMostNode) {
    Layer* early = Layer::create();
    Layer* late = Layer::create();
    Node* behind = Node::create();
    scene->addChild(early);
    scene->addChild(late);
    late->addChild(behind, -1);  // drawn before its parent
    listen(early, "early", false, [](Touch*) { return false; });
    listen(late, "late", false, [](Touch*) { return false; });
    listen(behind, "behind", false, [](Touch*) { return false; });
    input.tap(Vec2(10.f, 10.f));
    // Touch order is drawing order reversed. The nodes are drawn early, behind, late, because a
    // child with negative local order comes before its parent.
    EXPECT_EQ(calls, (std::vector<std::string>{"late.began", "behind.began", "early.began"}));

    calls.clear();
    // Global order outweighs the position in the tree: with 1 against 0, early moves ahead of both
    // other nodes.
    early->setGlobalZOrder(1.f);
    input.tap(Vec2(10.f, 10.f));
    EXPECT_EQ(calls, (std::vector<std::string>{"early.began", "late.began", "behind.began"}));
}

TEST_F(EventDispatcherTest, StopPropagationStopsASecondListenerOnTheSameNode) {
    Layer* screen = Layer::create();
    Layer* popup = Layer::create();
    scene->addChild(screen);
    scene->addChild(popup, 5);
    listenKeys(screen, "screen", false);
    listenKeys(popup, "first", true);
    listenKeys(popup, "second", false);
    input.pressBack();
    // Stopping the event silences the rest of the same node's listeners as well as the nodes
    // below, so neither "second" nor "screen" appears.
    EXPECT_EQ(calls, (std::vector<std::string>{"first.6"}));
}

TEST_F(EventDispatcherTest, ListenersOfOneNodeRunInTheOrderTheyWereAdded) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    listenKeys(layer, "one", false);
    listenKeys(layer, "two", false);
    input.pressBack();
    // Equal nodes give no order of their own, so the order of registration decides.
    EXPECT_EQ(calls, (std::vector<std::string>{"one.6", "two.6"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedInsideItsOwnCallbackGetsNothingMore) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // Declared ahead of the callback, which captures it by reference and reads the value assigned
    // further down.
    EventListenerKeyboard* lower = nullptr;
    auto* self = EventListenerKeyboard::create();
    self->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) {
        calls.push_back("self");
        dispatcher->removeEventListener(self);
        // This listener is still waiting for its turn in the running dispatch; removing it must
        // take effect at once, not with the next event.
        dispatcher->removeEventListener(lower);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(self, layer);
    lower = listenKeys(layer, "lower", false);
    input.pressBack();
    // The second press shows that both removals last beyond the dispatch in which they were made.
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    EXPECT_EQ(dispatcher->getListenerCount(EventListenerKeyboard::LISTENER_ID), 0u);
}

TEST_F(EventDispatcherTest, ListenerAddedDuringADispatchStartsWithTheNextEvent) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    bool added = false;
    auto* adder = EventListenerKeyboard::create();
    adder->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) {
        calls.push_back("adder");
        // Without this guard the second press would register another listener.
        if (!added) {
            added = true;
            listenKeys(layer, "late", false);
        }
    };
    // Priority -1 runs before the scene graph, so the new listener's turn would still lie ahead in
    // the same dispatch. Its absence from the first log shows that it really waits for the next
    // event.
    dispatcher->addEventListenerWithFixedPriority(adder, -1);
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "late.6"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedAndAddedAgainInOneDispatchIsServedOnce) {
    // A layer that moves its own key listener (as a screen that re-registers on re-entry does)
    // from inside a dispatch: the listener must not end up registered twice.
    Layer* layer = Layer::create();
    scene->addChild(layer);
    EventListenerKeyboard* keys = listenKeys(layer, "layer", false);
    // The callback removes the listener before adding it again, and our reference carries it
    // safely through the gap.
    keys->retain();
    auto* mover = EventListenerCustom::create("move", [this, keys, layer](EventCustom*) {
        dispatcher->removeEventListener(keys);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, layer);
    });
    dispatcher->addEventListenerWithFixedPriority(mover, 1);
    dispatcher->dispatchCustomEvent("move");

    // The removal and the new registration happen within one dispatch, so a removal that is merely
    // postponed must not leave two entries or take out the new one.
    EXPECT_EQ(dispatcher->getListenerCount(EventListenerKeyboard::LISTENER_ID), 1u);
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"layer.6"}));
    // One removal takes it out for good.
    dispatcher->removeEventListener(keys);
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"layer.6"}));
    frames.step();  // drains the pool's reference from create()
    // The pool and the dispatcher have both let go, so the one reference left is ours.
    EXPECT_EQ(keys->getReferenceCount(), 1u);
    keys->release();
}

TEST_F(EventDispatcherTest, PopupCanRemoveItselfFromItsOwnTouchCallback) {
    LayerColor* popup = LayerColor::create(Color4B(0, 0, 0, 170));
    scene->addChild(popup);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [popup, this](Touch*, Event*) {
        popup->removeFromParent();  // the last reference to the popup and its listener
        calls.push_back("closed");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, popup);
    input.tap(Vec2(10.f, 10.f));
    // With the popup gone, this tap must find no listener; a second "closed" would mean that the
    // removed one was still being served.
    input.tap(Vec2(10.f, 10.f));
    frames.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The listener was tied to the popup, so it leaves the dispatcher together with the node.
    EXPECT_EQ(dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), 0u);
}

TEST_F(EventDispatcherTest, SwallowedTouchesAreHiddenFromAllAtOnceListenersForTheirWholeLife) {
    Layer* game = Layer::create();
    scene->addChild(game);
    std::vector<std::string> seen;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&seen](const std::vector<Touch*>& t, Event*) {
        seen.push_back("began" + std::to_string(t.size()));
    };
    all->onTouchesMoved = [&seen](const std::vector<Touch*>& t, Event*) {
        seen.push_back("moved" + std::to_string(t.size()));
    };
    all->onTouchesEnded = [&seen](const std::vector<Touch*>& t, Event*) {
        seen.push_back("ended" + std::to_string(t.size()));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(all, game);
    // A pause button in the top-left quarter that claims and swallows.
    Node* pause = Node::create();
    game->addChild(pause, 1);
    // The test is made in node units: pixel 50 lies at about 27, below 100, and is claimed, while
    // pixel 600 lies at 320 and is left to the game.
    listen(pause, "pause", true, [](Touch* t) { return t->getLocation().x < 100.f; });

    input.touchBegin(0, Vec2(50.f, 50.f));    // on the pause button
    input.touchBegin(1, Vec2(600.f, 600.f));  // on the game
    input.touchMove(0, Vec2(60.f, 60.f));     // carries both touches
    input.touchEnd(0);
    input.touchEnd(1);
    // Each call carries one touch. The move event contained two, but the one that the pause button
    // swallowed at its start is filtered out of the later phases too.
    EXPECT_EQ(seen, (std::vector<std::string>{"began1", "moved1", "ended1"}));
}

TEST_F(EventDispatcherTest, RemovingListenersForATargetCanRecurse) {
    Layer* parent = Layer::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    listenKeys(parent, "parent", false);
    listenKeys(child, "child", false);
    // By default only the parent's own listeners go, so the child still answers the key.
    dispatcher->removeEventListenersForTarget(parent);
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"child.6"}));
    calls.clear();
    listenKeys(parent, "parent", false);
    // With true the whole subtree is covered, which takes out the child's listener as well.
    dispatcher->removeEventListenersForTarget(parent, true);
    input.pressBack();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, DestroyedNodeTakesItsListenersWithIt) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    listenKeys(layer, "gone", false);
    layer->removeFromParent();
    // Leaving the scene drops one reference, but the one from create() still waits in the pool.
    // The frame drains it, and only then is the layer destroyed.
    frames.step();
    input.pressBack();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatcher->getListenerCount(EventListenerKeyboard::LISTENER_ID), 0u);
}

TEST_F(EventDispatcherTest, CustomEventsCarryTheirUserDataDuringTheDispatch) {
    int balance = -1;
    auto* listener = dispatcher->addCustomEventListener("onCurrencyBalanceChanged", [&balance](EventCustom* e) {
        // The event carries an untyped pointer, so the listener must cast it to exactly the type
        // that the sender passed. It points to the sender's own map and should not be kept after
        // the dispatch.
        auto* map = static_cast<ValueMap*>(e->getUserData());
        balance = (*map)["balance"].asInt();
    });
    ASSERT_NE(listener, nullptr);
    ValueMap data{{"balance", Value(120)}, {"added", Value(20)}};
    dispatcher->dispatchCustomEvent("onCurrencyBalanceChanged", &data);
    EXPECT_EQ(balance, 120);
    // The name decides who hears an event, so this one changes nothing.
    dispatcher->dispatchCustomEvent("somethingElse", &data);
    dispatcher->removeCustomEventListeners("onCurrencyBalanceChanged");
    // A new number makes the check meaningful: a listener that survived the removal would set
    // balance to 5.
    data["balance"] = Value(5);
    dispatcher->dispatchCustomEvent("onCurrencyBalanceChanged", &data);
    EXPECT_EQ(balance, 120);
    // A listener without a callback is refused, and the caller gets null.
    EXPECT_EQ(dispatcher->addCustomEventListener("x", nullptr), nullptr);
}

TEST_F(EventDispatcherTest, SameListenerCannotBeAddedTwice) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Layer* other = Layer::create();
    scene->addChild(other, -1);
    EventListenerKeyboard* listener = listenKeys(layer, "once", false);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, other);
    EXPECT_EQ(listener->getAssociatedNode(), layer) << "a refused registration changes nothing";
    // The clone is a listener in its own right with the same callback, so it may be added, and one
    // key press is logged twice.
    dispatcher->addEventListenerWithSceneGraphPriority(listener->clone(), layer);
    input.pressBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"once.6", "once.6"}));
}

namespace {

class Observer : public Ref {
public:
    explicit Observer(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    // The suffix records whether an object came with the notification, not which one.
    void onNotice(Ref* object) { _log->push_back(_name + (object ? "+obj" : "")); }

private:
    std::vector<std::string>* _log;
    std::string _name;
};

}  // namespace

TEST(NotificationCenterTest, ObserversRunInOrderFilteredBySenderAndCanLeaveDuringAPost) {
    NotificationCenter* center = NotificationCenter::getInstance();
    // The centre is shared by the whole process, so observers left from elsewhere are cleared
    // before the counts can mean anything.
    center->clear();
    std::vector<std::string> log;
    Observer first(&log, "first"), second(&log, "second"), picky(&log, "picky");
    Observer sender(&log, "sender"), other(&log, "other");
    // A null sender in the last argument means that notifications from any sender are accepted.
    center->addObserver(&first, callfuncO_selector(Observer::onNotice), "onGoodEquipped", nullptr);
    center->addObserver(&second, [&](Ref* obj) {
        log.push_back("second");
        // Observer picky is registered for this very sender and would be called next, so its
        // missing entry shows that the removal counts within the running post.
        center->removeAllObservers(&picky);  // leaves before its turn
        (void)obj;
    }, "onGoodEquipped", nullptr);
    center->addObserver(&picky, callfuncO_selector(Observer::onNotice), "onGoodEquipped", &sender);
    // The same observer, name and sender are already registered, so this adds nothing and "first"
    // is logged once per post.
    center->addObserver(&first, callfuncO_selector(Observer::onNotice), "onGoodEquipped", nullptr);  // duplicate

    center->postNotification("onGoodEquipped", &sender);
    EXPECT_EQ(log, (std::vector<std::string>{"first+obj", "second"}));

    log.clear();
    center->addObserver(&picky, callfuncO_selector(Observer::onNotice), "onGoodEquipped", &sender);
    center->removeObserver(&second, "onGoodEquipped");
    // The sender is other this time, so the registration restored for picky does not match.
    center->postNotification("onGoodEquipped", &other);
    EXPECT_EQ(log, (std::vector<std::string>{"first+obj"})) << "picky listens to its sender only";
    // The result is the number of registrations removed; 1 confirms that the duplicate was never
    // stored.
    EXPECT_EQ(center->removeAllObservers(&first), 1);
    // The observers are locals of this test, so the shared centre must not keep pointers to them
    // after it ends.
    center->clear();
}
