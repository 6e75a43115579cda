// The registration screen's country picker: the list read from the flag file, the popup over
// a blurred picture of the screen, its rows and what a chosen row sets on step 2.
#include <climits>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/PopupLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/RegisterSceneShared.h"
#include "SoundManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "engine/ui/EditBox.h"
#include "rapidjson/document.h"

using namespace engine;
using namespace registerscene;

namespace {

const char* const kFlagListFile = "images/ui/flags/flags.json";
constexpr float kRowHeight = 60.f;
// tableCellAtIndex puts these tags on the parts of a new row and finds them by the same tags when
// the row is used again.
constexpr int kNameTag = 123;
constexpr int kFlagNodeTag = 124;
constexpr int kFlagClipTag = 224;
constexpr int kFlagSpriteTag = 324;

// FindMember is used because rapidjson's [] needs the member to be there. A missing or non-text
// member gives "".
std::string memberText(const rapidjson::Value& entry, const char* name) {
    auto member = entry.FindMember(name);
    if (member == entry.MemberEnd() || !member->value.IsString()) return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::string flagPath(const CountryInfo& country) { return "images/ui/flags/" + country.alpha2 + ".png"; }

}  // namespace

// Rows are appended in file order, and that index is also the table row and selectedCountry. A
// second call would add the whole list again.
void RegisterScene::initCountries() {
    const std::string text = FileUtils::getInstance()->getStringFromFile(kFlagListFile);
    rapidjson::Document document;
    // The iterative parser does not recurse, so deep nesting cannot use up the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // A file that cannot be parsed or is not an array leaves the list as it is; if it is empty,
    // the picker opens without rows.
    if (document.HasParseError() || !document.IsArray()) return;
    for (const rapidjson::Value& entry : document.GetArray()) {
        if (!entry.IsObject()) continue;
        // A member that is missing or not a text is taken as "".
        countries.emplace_back(memberText(entry, "name"), memberText(entry, "alpha-2"),
                               memberText(entry, "country-code"));
    }
}

// Takes a picture of the screen, throws away the last popup and builds a new one. The picture is
// taken first, so the new popup does not appear in its own background.
void RegisterScene::didClickChooseCountry() {
    SoundManager::getInstance()->playButtonEffect();
    if (usernameField) usernameField->closeKeyboard();

    if (renderTexture) {
        renderTexture->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        // The parent's transform places the scene in the texture as it stands on the screen;
        // without a parent the identity is used.
        visit(Director::getInstance()->getRenderer(),
              getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY, 0);
        renderTexture->end();
    }

    if (countryPopup) {
        countryPopup->removeFromParent();
        countryPopup = nullptr;
    }
    countryPopup = PopupLayer::create();
    if (!countryPopup) return;
    countryPopup->setVisible(false);
    addChild(countryPopup, INT_MAX);
    initCountryLayer();
}

void RegisterScene::hideCountryPicker() {
    // The picker belongs to step 2: left open, it would cover the next step and take its taps.
    if (countryPopup) countryPopup->setVisible(false);
}

void RegisterScene::initCountryLayer() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;

    countryPopup->setVisible(true);
    countryPopup->setColor(Color3B(0, 0, 0));
    countryPopup->setOpacity(0);
    // 178 of 255 leaves the black layer about 70 percent opaque.
    countryPopup->runAction(FadeTo::create(kTransitionDuration, 178));

    if (renderTexture) {
        if (Sprite* blurred = GameUtils::blurSprite(renderTexture->getSprite(), 0.5f)) {
            blurred->setScale(2.f);
            blurred->setPosition(Vec2(0.5f * W, 0.5f * H));
            blurred->setOpacity(0);
            blurred->runAction(FadeTo::create(kTransitionDuration, 255));
            // Order -1 puts the picture under the title and the table.
            countryPopup->addChild(blurred, -1);
        }
    }

    if (Label* title = Label::createWithTTF("Countries", kFontTitle, 54.f, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::CENTER)) {
        title->setPosition(Vec2(0.5f * W, 0.92f * H));
        title->enableShadow(kShadowColor, Size(0.f, -1.f));
        title->setOpacity(0);
        title->runAction(FadeTo::create(kTransitionDuration, 255));
        countryPopup->addChild(title);
    }

    // The table covers the lower 0.85 H, which leaves the top for the title at 0.92 H. This scene
    // supplies the rows and, as delegate, gets the taps.
    CustomTableView* table = CustomTableView::create(this, Size(W, 0.85f * H));
    if (!table) return;
    table->setName(kCountryTableName);
    table->setDirection(CustomScrollView::DirectionVertical);
    table->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
    table->setPosition(Vec2::ZERO);
    table->setDelegate(this);
    table->setClippingToBounds(true);
    countryPopup->addChild(table);
    // Loading comes last so that the rows are laid out with the direction, fill order and delegate
    // set above.
    table->reloadData();
}

Size RegisterScene::tableCellSizeForIndex(CustomTableView* /*table*/, long /*idx*/) {
    return Size(visibleSize.width, kRowHeight);
}

long RegisterScene::numberOfCellsInTableView(CustomTableView* /*table*/) { return static_cast<long>(countries.size()); }

// Builds a row when the table has none to reuse, else refills an old one. A reused row still
// carries the last country's name, flag and visibility, so each of the three has to be set again.
TableViewCell* RegisterScene::tableCellAtIndex(CustomTableView* table, long idx) {
    if (idx < 0 || idx >= static_cast<long>(countries.size())) return TableViewCell::create();
    const CountryInfo country = countries[static_cast<size_t>(idx)];
    const std::string path = flagPath(country);
    const float W = visibleSize.width;

    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        if (Sprite* divider = Sprite::create("images/ui/img_divider_wide.png")) {
            divider->setAnchorPoint(Vec2::ZERO);
            divider->setPosition(Vec2::ZERO);
            cell->addChild(divider);
        }
        if (Label* name = Label::createWithTTF(country.name, kFontText, 18.f, Size::ZERO, TextHAlignment::LEFT,
                                               TextVAlignment::CENTER)) {
            name->setTag(kNameTag);
            name->setAnchorPoint(Vec2(0.f, 0.5f));
            name->setPosition(Vec2(0.05f * W, 0.5f * kRowHeight));
            cell->addChild(name);
        }
        Node* flagNode = Node::create();
        flagNode->setTag(kFlagNodeTag);
        flagNode->setPosition(Vec2(0.86f * W, 0.5f * kRowHeight));
        cell->addChild(flagNode);
        Sprite* mask = Sprite::create(kFlagMask);
        ClippingNode* clip = ClippingNode::create(mask);
        clip->setTag(kFlagClipTag);
        clip->setInverted(false);
        clip->setAlphaThreshold(kFlagAlphaThreshold);
        flagNode->addChild(clip);
        if (Sprite* frame = Sprite::create(kFlagFrame)) flagNode->addChild(frame);
        if (Sprite* flag = Sprite::create(path)) {
            flag->setTag(kFlagSpriteTag);
            // A flag of 120 x 80 behind a mask of 60 x 60 has ratios 0.5 and 0.75; 0.75 makes it
            // 90 x 60, and the mask cuts 15 off each side.
            if (mask) flag->setScale(coverScale(mask->getContentSize(), flag->getContentSize()));
            clip->addChild(flag);
        } else {
            // Hiding the whole node takes the frame away as well, so a country without a picture
            // shows no empty frame.
            flagNode->setVisible(false);
        }
        return cell;
    }

    if (auto* name = dynamic_cast<Label*>(cell->getChildByTag(kNameTag))) name->setString(country.name);
    Node* flagNode = cell->getChildByTag(kFlagNodeTag);
    auto* clip = flagNode ? dynamic_cast<ClippingNode*>(flagNode->getChildByTag(kFlagClipTag)) : nullptr;
    auto* flag = clip ? dynamic_cast<Sprite*>(clip->getChildByTag(kFlagSpriteTag)) : nullptr;
    if (!flag) {
        // A row made without a flag gets one now when its picture exists.
        if (clip) {
            if (Sprite* made = Sprite::create(path)) {
                made->setTag(kFlagSpriteTag);
                if (Node* stencil = clip->getStencil()) {
                    made->setScale(coverScale(stencil->getContentSize(), made->getContentSize()));
                }
                clip->addChild(made);
                // The node was hidden when the row was built without a flag, so it has to be shown
                // again.
                flagNode->setVisible(true);
            } else {
                flagNode->setVisible(false);
            }
        }
        return cell;
    }
    // The texture cache hands back a picture it already holds, so scrolling over the same
    // countries does not load the file each time.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) {
        // The old flag stays in the row but is hidden, so it cannot be seen beside another
        // country's name.
        flagNode->setVisible(false);
        return cell;
    }
    flagNode->setVisible(true);
    flag->setTexture(texture);
    if (Node* stencil = clip->getStencil()) {
        flag->setScale(coverScale(stencil->getContentSize(), flag->getContentSize()));
    }
    return cell;
}

void RegisterScene::tableCellTouched(CustomTableView* /*table*/, TableViewCell* cell) {
    if (!cell) return;
    const long index = static_cast<long>(cell->getIdx());
    if (index < 0 || index >= static_cast<long>(countries.size())) return;
    const CountryInfo country = countries[static_cast<size_t>(index)];
    // The row number is the index into countries and is kept as the choice, so the list must not
    // be reordered afterwards.
    selectedCountry = static_cast<int>(index);

    if (Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(flagPath(country))) {
        if (flagSprite) {
            if (Sprite* mask = Sprite::create(kFlagMask)) {
                flagSprite->setScale(coverScale(mask->getContentSize(), flagSprite->getContentSize()));
            }
            flagSprite->setTexture(texture);
        }
        if (countryField) countryField->setText(country.name);
    }
    // Hidden and not removed, because this call comes from the table inside the popup. The next
    // didClickChooseCountry removes it.
    if (countryPopup) countryPopup->setVisible(false);
}

void RegisterScene::scrollViewDidScroll(CustomScrollView* /*view*/) {}

void RegisterScene::scrollViewDidZoom(CustomScrollView* /*view*/) {}
