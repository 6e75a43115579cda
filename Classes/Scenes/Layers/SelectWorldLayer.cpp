/*
 * Builds a popup in which the player turns through game worlds and picks one to play. init makes
 * the labels, buttons and lock sign first, because initWorldButtons then hides or shows them while
 * it checks and reads the level file. Carousel item i and entry i of _worlds describe the same
 * world, and the later steps rely on that shared index. A turn starts in moveButtons, whose
 * callbacks set the controls for the new centre while they are transparent, and ends in
 * didMoveButons, which sets the texts and fades them in.
 */
#include "Scenes/Layers/SelectWorldLayer.h"


#include "AdsManager.h"
#include "ApiManager.h"
#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/sha1.h"
#include "LevelsConfigDigest.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/ShopScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualItem.h"

using namespace engine;

namespace {

const char* const kLevelFile = "LevelsConfig.json";
const uint8_t kLayerOpacity = 170;
const Color4B kShadowColor(0, 0, 0, 40);
const Size kShadowOffset(0.f, -1.f);
const float kFadeInDuration = 0.3f;

// True when the level file's bytes followed by the built-in text hash to the built-in digest.
bool levelFileIsShipped(const std::vector<unsigned char>& bytes) {
    // The salt goes after the file's bytes, and the digest depends on that order. SHA-1 gives 20
    // bytes, written as 40 hex digits plus a closing zero, hence the 41. The comparison is exact,
    // so the built-in digest must use the same letter case as toHexString.
    std::string message(bytes.begin(), bytes.end());
    message += pennivo::kLevelsConfigSalt;
    unsigned char digest[20];
    char hex[41];
    sha1::calc(message.data(), static_cast<int>(message.size()), digest);
    sha1::toHexString(digest, hex);
    return std::string(hex) == pennivo::kLevelsConfigDigest;
}

// Leaves the running scene in place when either the next scene or its transition could not be
// made.
void replaceWithFade(Scene* next) {
    if (!next) return;
    if (Scene* fade = TransitionFade::create(kTransitionDuration, next, kTransitionColor)) {
        Director::getInstance()->replaceScene(fade);
    }
}

}  // namespace

const char* const SelectWorldLayer::kDescriptionName = "description";
const char* const SelectWorldLayer::kBuyButtonName = "buy";
const char* const SelectWorldLayer::kLockNodeName = "lock";
const char* const SelectWorldLayer::kArrowsMenuName = "arrows";
const char* const SelectWorldLayer::kWorldMenuName = "worlds";
const char* const SelectWorldLayer::kLoginInvitation =
    "WANT TO PLAY OTHER WORLDS? JUST LOGIN OR CREATE AN ACCOUNT AND YOU CAN UNLOCK THEM WHILE PLAYING OTHER "
    "PEOPLE! IT'S AS EASY AS 1, 2, 3!";

// The layer is handed to the autorelease pool only after init succeeds. Until then this function
// owns it, so the failing path deletes it directly.
SelectWorldLayer* SelectWorldLayer::create() {
    auto* layer = new SelectWorldLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Only a failing popup base stops the set-up. A label, button or menu that cannot be made is left
// out, which is why the code here and in the later methods tests these pointers before using them.
bool SelectWorldLayer::init() {
    if (!PopupLayer::init()) return false;
    initFrame("SelectWorld", kLayerOpacity, "PICK A CLASS");
    const float W = _size.width;
    const float H = _size.height;

    // The text box is cut to whole units: a width of 375 gives 337.5 and so 337.
    _descriptionLabel = shadowedLabel(
        "", kFontText, 12.f,
        Size(static_cast<float>(static_cast<int>(0.9f * W)), static_cast<float>(static_cast<int>(0.4f * H))));
    if (_descriptionLabel) {
        _descriptionLabel->setName(kDescriptionName);
        _descriptionLabel->setPosition(Vec2(0.5f * W, 0.25f * H));
        addChild(_descriptionLabel);
    }

    addArrows();
    if (_arrowsMenu) _arrowsMenu->setName(kArrowsMenuName);

    // Has to come before the menu below, which takes _playButton as a child.
    createPlayButton();
    // The second button is chosen once: BUY for a player with a session, else the way to log in.
    if (ApiManager::getInstance()->isLoggedIn()) {
        _buyButton = GameUtils::createDefaultButton("BUY");
        if (_buyButton) _buyButton->setCallback([this](Ref*) { didClickShop(); });
    } else {
        _buyButton = GameUtils::createDefaultButton("Login or register");
        if (_buyButton) _buyButton->setCallback([this](Ref*) { didClickRegister(); });
    }
    if (_buyButton) {
        _buyButton->setName(kBuyButtonName);
        // Lets the fades of moveButtons and didMoveButons reach the button's child nodes as well
        // as the button itself.
        _buyButton->setCascadeOpacityEnabled(true);
    }
    // Play and the second button share one menu with no alignment call, because showFirstWorld and
    // moveButtons show just one of them at a time.
    if (Menu* buttons = Menu::create()) {
        if (_playButton) buttons->addChild(_playButton);
        if (_buyButton) buttons->addChild(_buyButton);
        buttons->setPosition(Vec2(0.5f * W, 0.1f * H));
        addChild(buttons);
    }

    _lockNode = createLockNode("LOCKED");
    if (_lockNode) {
        _lockNode->setName(kLockNodeName);
        _lockNode->setPosition(Vec2(0.5f * W, 0.35f * H));
        addChild(_lockNode);
    }

    // Comes after the arrows, both buttons, the lock sign and the description label exist, since
    // it sets their visibility and text.
    initWorldButtons();

    addBackControls(true);

    AdsManager::getInstance()->hideBannerAd();
    return true;
}

// Runs in four steps: test the file's digest, parse it, add one button and one WorldInfo per
// usable entry, then place the buttons and show the first world. An entry that is skipped adds
// neither, which keeps the two lists in step.
void SelectWorldLayer::initWorldButtons() {
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(kLevelFile);
    // On a mismatch nothing is parsed and _worlds stays empty. The popup remains open without its
    // world controls, and didClickPlay would find no world to start.
    if (!levelFileIsShipped(bytes)) {
        if (_arrowsMenu) _arrowsMenu->setVisible(false);
        if (_playButton) _playButton->setVisible(false);
        if (_buyButton) _buyButton->setVisible(false);
        if (_lockNode) _lockNode->setVisible(false);
        return;
    }

    const std::string text(bytes.begin(), bytes.end());
    // The iterative flag keeps the parser from recursing, so deep nesting cannot use up the call
    // stack. This form of Parse copies strings into the document, so the local text may go away
    // afterwards.
    _document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // A parse error or a root of another type is not reported here. It leads to the same empty
    // list as a file without worlds, handled further down.
    if (!_document.HasParseError() && _document.IsObject()) {
        auto worlds = _document.FindMember("worlds");
        if (worlds != _document.MemberEnd() && worlds->value.IsArray()) {
            for (const auto& world : worlds->value.GetArray()) {
                if (!world.IsObject()) continue;
                auto name = world.FindMember("name");
                if (name == world.MemberEnd() || !name->value.IsString()) continue;
                const std::string fileName = name->value.GetString();
                // The match is exact and case-sensitive, made on the name as written in the file.
                if (fileName == "tutorial") continue;
                MenuItemSprite* button = createWorldButton(fileName.c_str());
                if (!button) continue;
                auto levels = world.FindMember("levels");
                // Only a missing or non-array "levels" sets the tag; an empty array counts as
                // having levels. showFirstWorld, moveButtons and didClickWorld all read this tag
                // later.
                if (levels == world.MemberEnd() || !levels->value.IsArray()) button->setTag(kNoLevelsTag);
                // Keep this in the same pass as the push_back below, with no way out between them.
                // A skip in between would shift every later world against its button.
                _carousel.addItem(button);

                WorldInfo info;
                info.name = fileName;
                // Capitalises an ASCII first letter for the title: "fire" becomes "Fire", since
                // 'a' - 'A' is 32 and 102 - 32 is 70. Other first characters stay as they are. The
                // button above was made from the unchanged name.
                if (!info.name.empty() && info.name[0] >= 'a' && info.name[0] <= 'z')
                    info.name[0] -= 'a' - 'A';
                auto description = world.FindMember("description");
                if (description != world.MemberEnd() && description->value.IsString())
                    info.description = description->value.GetString();
                // A world without this key gets no product id from the file, and isLocked treats
                // an empty id as free.
                auto product = world.FindMember("product_type");
                if (product != world.MemberEnd() && product->value.IsString())
                    info.productId = product->value.GetString();
                _worlds.push_back(info);
            }
        }
    }

    const int count = static_cast<int>(_carousel.getItems().size());
    // When the buttons cannot be placed, the first world is never shown and the controls keep
    // their present state.
    if (!placeButtons(kWorldMenuName, [this](Ref* sender) { didClickWorld(sender); })) return;

    if (_worlds.empty()) {
        // Nothing to centre: no control may act on a missing world.
        if (_arrowsMenu) _arrowsMenu->setVisible(false);
        if (_playButton) _playButton->setVisible(false);
        if (_buyButton) _buyButton->setVisible(false);
        if (_lockNode) _lockNode->setVisible(false);
        return;
    }
    // With a single world there is nothing to turn to.
    if (count == 1 && _arrowsMenu) _arrowsMenu->setVisible(false);
    showFirstWorld();
}

// The folder is the lower-cased name, so both "Fire" and "fire" lead to
// images/worlds/fire/background/thumb.png. A null name is treated as an empty one.
MenuItemSprite* SelectWorldLayer::createWorldButton(const char* name) {
    std::string folder = name ? name : "";
    GameUtils::stringToLower(folder);
    return createPictureButton("SelectWorldLayer", folder, "images/worlds/" + folder + "/background/thumb.png");
}

// The node's origin is the centre of the text, and the padlocks are placed from the text's
// measured width. Cascading opacity on the node lets one fade act on all three parts.
Node* SelectWorldLayer::createLockNode(const char* text) {
    Node* node = Node::create();
    if (!node) return nullptr;
    node->setCascadeOpacityEnabled(true);
    Label* label = Label::createWithTTF(text ? text : "", kFontText, 18.f, Size::ZERO, TextHAlignment::CENTER,
                                        TextVAlignment::TOP);
    float width = 0.f;
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(kShadowColor, kShadowOffset);
        label->setCascadeOpacityEnabled(true);
        width = label->getContentSize().width;
        node->addChild(label);
    }
    // The padlocks are anchored on their inner edges and grow outwards. For a text 100 wide the
    // edges lie at 50 and -50 and the padlocks start at 60 and -60, a gap of 10 on each side.
    // Without a label the width is 0 and they meet at the origin.
    if (Sprite* right = Sprite::create("images/ui/img_lock.png")) {
        right->setAnchorPoint(Vec2(0.f, 0.4f));
        right->setPosition(Vec2(0.6f * width, 0.f));
        node->addChild(right);
    }
    if (Sprite* left = Sprite::create("images/ui/img_lock.png")) {
        left->setAnchorPoint(Vec2(1.f, 0.4f));
        left->setPosition(Vec2(-0.6f * width, 0.f));
        node->addChild(left);
    }
    return node;
}

// An index past the end and a world without a product id both count as unlocked. The balance is
// read on every call, so the answer can change from one turn to the next.
bool SelectWorldLayer::isLocked(size_t index) const {
    if (index >= _worlds.size()) return false;
    const std::string& id = _worlds[index].productId;
    if (id.empty()) return false;
    // The store's balance decides, also for an id it does not know (balance 0): a world with
    // an unlocking item is never free, whether it is centred at start or after a turn.
    return store::StoreInventory::getInstance()->getItemBalance(id) < 1;
}

// Later sources replace earlier ones: the file's text, then the store item's text, then the log-in
// invitation. An id the store does not know keeps the file's text, even for a locked world while
// logged out. The index is not checked here, so callers must pass one below _worlds.size().
std::string SelectWorldLayer::descriptionFor(size_t index, bool lockedShown) const {
    std::string text = _worlds[index].description;
    const std::string& id = _worlds[index].productId;
    if (!id.empty()) {
        if (store::VirtualItem* item = store::StoreInfo::getInstance()->getItemByItemId(id)) {
            text = item->getDescription();
            if (lockedShown && !ApiManager::getInstance()->isLoggedIn()) text = kLoginInvitation;
        }
    }
    GameUtils::stringToUpper(text);
    return text;
}

// Sets the opening state at once, without the fades of a turn. Needs at least one world, because
// it reads element 0 of both lists; initWorldButtons returns earlier when there is none.
void SelectWorldLayer::showFirstWorld() {
    MenuItemSprite* button = _carousel.getItems()[0];
    showTitle(_worlds[0].name + " Class");
    if (_buyButton) _buyButton->setVisible(false);
    if (_lockNode) _lockNode->setVisible(false);
    if (_playButton) _playButton->setVisible(true);
    // Play stays visible here but transparent and disabled. After a turn to a world with levels,
    // moveButtons enables it and didMoveButons fades it in.
    if (button->getTag() == kNoLevelsTag) {
        button->setEnabled(false);
        if (_playButton) {
            _playButton->setEnabled(false);
            _playButton->setOpacity(0);
        }
    }
    // Tested after the levels, so the lock has the last word: a locked world shows the second
    // button in place of Play, whether or not it has levels.
    const bool locked = isLocked(0);
    if (locked) {
        if (_buyButton) _buyButton->setVisible(true);
        if (_lockNode) _lockNode->setVisible(true);
        if (_playButton) _playButton->setVisible(false);
        button->setEnabled(false);
    }
    if (_descriptionLabel) _descriptionLabel->setString(descriptionFor(0, locked));
}

// Hands the carousel three callbacks: one sets the controls for the new centre, one fades the old
// texts out, and one finishes the turn on arrival.
void SelectWorldLayer::moveButtons(bool forward, bool animated) {
    Carousel::Turn turn;
    turn.updateControls = [this](int centre) {
        MenuItemSprite* centreButton = _carousel.getItems()[static_cast<size_t>(centre)];
        // The controls go to opacity 0 before their visibility is chosen, so the switch between
        // Play and the second button is not seen. didMoveButons brings back the ones that apply.
        if (_playButton) {
            _playButton->setOpacity(0);
            _playButton->setVisible(true);
        }
        if (_buyButton) {
            _buyButton->setOpacity(0);
            _buyButton->setVisible(false);
        }
        if (_lockNode) {
            _lockNode->setOpacity(0);
            _lockNode->setVisible(false);
        }
        const bool playable = centreButton->getTag() != kNoLevelsTag;
        centreButton->setEnabled(playable);
        if (_playButton) _playButton->setEnabled(playable);
        // Has to follow the lines above, which would otherwise enable the picture again. For a
        // world with levels and a balance of 0, the picture is first enabled and then disabled
        // here, and Play is hidden.
        if (isLocked(static_cast<size_t>(centre))) {
            if (_buyButton) _buyButton->setVisible(true);
            if (_lockNode) _lockNode->setVisible(true);
            if (_playButton) _playButton->setVisible(false);
            centreButton->setEnabled(false);
        }
    };
    turn.fadeOutTexts = [this](float d) {
        if (_titleLabel) _titleLabel->runAction(FadeTo::create(d, 0));
        if (_descriptionLabel) _descriptionLabel->runAction(FadeTo::create(d, 0));
    };
    turn.arrived = [this] { didMoveButons(); };
    _carousel.move(forward, animated, turn);
}

void SelectWorldLayer::didMoveButons() {
    const int current = _carousel.getCurrentIndex();
    if (current < 0 || static_cast<size_t>(current) >= _worlds.size()) return;
    const size_t index = static_cast<size_t>(current);
    // Reads the choice moveButtons made instead of asking the store again, so the text matches the
    // controls on screen.
    const bool lockedShown = _buyButton && _buyButton->isVisible();
    if (_titleLabel) {
        showTitle(_worlds[index].name + " Class");
        _titleLabel->runAction(FadeTo::create(kFadeInDuration, 255));
    }
    if (_descriptionLabel) {
        _descriptionLabel->setString(descriptionFor(index, lockedShown));
        _descriptionLabel->runAction(FadeTo::create(kFadeInDuration, 255));
    }
    if (_playButton && _playButton->isEnabled()) _playButton->runAction(FadeTo::create(kFadeInDuration, 255));
    // lockedShown is true only when _buyButton exists, so the pointer needs no second test.
    if (lockedShown) {
        _buyButton->runAction(FadeTo::create(kFadeInDuration, 255));
        if (_lockNode) _lockNode->runAction(FadeTo::create(kFadeInDuration, 255));
    }
    // Comes last, once the new texts are set. runAction only starts the fades, so input returns
    // without waiting the 0.3 s.
    _carousel.setInputEnabled(true);
}

// The sender is only tested for the tag. The world that opens is the carousel's current one, taken
// in didClickPlay.
void SelectWorldLayer::didClickWorld(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node || node->getTag() == kNoLevelsTag) return;
    didClickPlay();
}

void SelectWorldLayer::didClickPlay() {
    SoundManager::getInstance()->playButtonEffect();
    const int current = _carousel.getCurrentIndex();
    // With an empty _worlds every index fails this test, so the tap ends in a log line instead of
    // an access past the end.
    if (current < 0 || static_cast<size_t>(current) >= _worlds.size()) {
        log("SelectWorldLayer: no world to play");
        return;
    }
    // Passes the capitalised name stored by initWorldButtons, not the spelling in the file.
    handOverTo(SelectLevelLayer::create(_worlds[static_cast<size_t>(current)].name.c_str()));
}

void SelectWorldLayer::didClickShop() {
    SoundManager::getInstance()->playButtonEffect();
    replaceWithFade(ShopScene::createScene());
}

void SelectWorldLayer::didClickRegister() {
    SoundManager::getInstance()->playButtonEffect();
    replaceWithFade(LoginScene::createScene());
}

void SelectWorldLayer::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    // The parent may hold the last reference while this runs inside the layer's own button
    // callback. A count of 1 goes to 2 here and back to 1 on removal, and the pool drops the last
    // one after the callback has returned.
    retain();
    removeFromParent();
    autorelease();
}
