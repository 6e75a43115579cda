#include "Scenes/RankingScene.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/UrlSprite.h"
#include "NativeManager.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/MenuFrame.h"
#include "engine/base/BackgroundRelease.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"

using namespace engine;

namespace {

const Color4B kShadowColor(0, 0, 0, 40);
const char* const kAvatarDefault = "images/ui/img_avatar_default.png";
const char* const kFlagPlaceholder = "images/ui/flags/placeholder.png";
// Points kept free between a name and the score.
const float kNameGap = 8.f;

// What one row (or the bottom panel) shows.
struct RowValues {
    std::string name;
    std::string avatarUrl;
    std::string initials;
    double score = 0;
};

// Tells a missing key from a stored 0, which the number readers with a fallback of 0 cannot do.
bool has(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// Anything that is not a map reads as an empty one. The empty map is static, so the returned
// reference stays valid for callers that keep it.
const ValueMap& asMap(const Value& value) {
    static const ValueMap kEmpty;
    return value.getType() == Value::Type::MAP ? value.asValueMap() : kEmpty;
}

// The number under `key`, `fallback` when it is missing.
double numberOf(const ValueMap& map, const char* key, double fallback) {
    auto found = map.find(key);
    return found == map.end() ? fallback : found->second.asDouble();
}

int intOf(const ValueMap& map, const char* key, int fallback) {
    auto found = map.find(key);
    return found == map.end() ? fallback : found->second.asInt();
}

// Name, picture and flag of a row; "username", "avatar" and "country" may be missing.
RowValues valuesOf(const ValueMap& entry) {
    const PlayerBadge::Player player = PlayerBadge::playerFromMap(entry);
    RowValues values;
    values.name = player.name;
    values.avatarUrl = player.avatarUrl;
    values.initials = player.countryInitials;
    values.score = numberOf(entry, "score", 0);
    return values;
}

// Rounds to a whole number without an exponent: 1234.6 becomes "1235".
std::string scoreText(double score) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", score);
    return text;
}

// Place 3 and the name "Ann" give "3. Ann". The name is joined outside the fixed buffer, so its
// length does not matter.
std::string rankedName(int place, const std::string& name) {
    char text[32];
    std::snprintf(text, sizeof text, "%i. ", place);
    return text + name;
}

// Initials "de" give "images/ui/flags/de.png"; the initials are used as they are, with no change
// of case.
std::string flagPicture(const std::string& initials) {
    return initials.empty() ? std::string(kFlagPlaceholder) : "images/ui/flags/" + initials + ".png";
}

Label* makeLabel(float size, TextHAlignment h, const Vec2& anchor) {
    Label* label = Label::createWithTTF("", kFontText, size, Size::ZERO, h, TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->enableShadow(kShadowColor, Size(0.f, -1.f));
    return label;
}

// Where a score's right edge stands, and the most of the row it may take, as shares of the
// row's width: a score from the back end may be any number (-1e308 prints 309 digits), and the
// name keeps its room.
constexpr float kScoreRight = 0.95f;
constexpr float kScoreWidthShare = 0.25f;

// The score, avatar, name and flag of a player at height y of `parent`, `width` wide; the
// flag sits 0.3 × `height` under y. The bottom panel and every row are built the same way.
void addPlayerParts(Node* parent, float width, float y, float height) {
    if (Label* score = makeLabel(15.f, TextHAlignment::RIGHT, Vec2(1.f, 0.5f))) {
        score->setPosition(Vec2(kScoreRight * width, y));
        score->setName("scoreLbl");
        parent->addChild(score);
    }
    Sprite* stencil = Sprite::create(kAvatarDefault);
    const Size stencilSize = stencil ? stencil->getContentSize() : Size::ZERO;
    ClippingNode* clip = ClippingNode::create(stencil);
    if (clip) {
        clip->setInverted(false);
        clip->setAlphaThreshold(0.4f);
        clip->setPosition(Vec2(0.12f * width, y));
        clip->setName("avatarClippingNode");
        if (UrlSprite* avatar =
                UrlSprite::create("", Size(stencilSize.width * 0.99f, stencilSize.height * 0.99f), kAvatarDefault)) {
            avatar->setClippingEnabled(false);
            avatar->setName("profUrlSprite");
            clip->addChild(avatar);
        }
        parent->addChild(clip);
    }
    Sprite* border = Sprite::create("images/ui/img_avatar_border.png");
    if (border) {
        border->setPosition(Vec2(0.12f * width, y));
        parent->addChild(border, 10);
    }
    // The bordered picture is taller than a row: it is fitted inside the row (or the panel).
    MenuFrame::fitAvatar(clip, border, height);
    if (Label* name = makeLabel(15.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f))) {
        name->setPosition(Vec2(0.12f * width + stencilSize.width * 0.7f, y));
        name->setName("nameLbl");
        parent->addChild(name);
    }
    Node* flag = Node::create();
    flag->setPosition(Vec2(0.15f * width, y - 0.3f * height));
    flag->setScale(0.4f);
    flag->setName("flagNode");
    Sprite* mask = Sprite::create("images/ui/img_flag_mask.png");
    if (ClippingNode* flagClip = ClippingNode::create(mask)) {
        flagClip->setInverted(false);
        flagClip->setAlphaThreshold(0.09f);
        flagClip->setName("flagClipNode");
        if (Sprite* picture = Sprite::create(kFlagPlaceholder)) {
            const Size maskSize = mask ? mask->getContentSize() : picture->getContentSize();
            const Size flagSize = picture->getContentSize();
            if (flagSize.width > 0.f && flagSize.height > 0.f) {
                picture->setScale(std::max(maskSize.width / flagSize.width, maskSize.height / flagSize.height));
            }
            picture->setName("flagSprite");
            flagClip->addChild(picture);
        }
        flag->addChild(flagClip);
    }
    if (Sprite* frame = Sprite::create("images/ui/img_flag_frame.png")) flag->addChild(frame);
    parent->addChild(flag, 15);
}

// Puts `values` into the named parts made by addPlayerParts; a part that is missing is skipped.
void showPlayer(Node* parent, const RowValues& values, const std::string& nameText) {
    if (Label* score = dynamic_cast<Label*>(parent->getChildByName("scoreLbl"))) {
        score->setString(scoreText(values.score));
        GameUtils::scaleLabelToWidth(score, kScoreWidthShare / kScoreRight * score->getPositionX());
    }
    if (Label* name = dynamic_cast<Label*>(parent->getChildByName("nameLbl"))) name->setString(nameText);
    if (Node* flag = parent->getChildByName("flagNode")) {
        bool shown = !values.initials.empty();
        Node* clip = flag->getChildByName("flagClipNode");
        if (Sprite* picture = dynamic_cast<Sprite*>(clip ? clip->getChildByName("flagSprite") : nullptr)) {
            Texture2D* texture = TextureCache::getInstance()->addImage(flagPicture(values.initials));
            // A country whose flag picture is missing shows no flag rather than a wrong one.
            if (texture) {
                picture->setTexture(texture);
            } else {
                shown = false;
            }
        }
        flag->setVisible(shown);
    }
    if (Node* clip = parent->getChildByName("avatarClippingNode")) {
        if (UrlSprite* avatar = dynamic_cast<UrlSprite*>(clip->getChildByName("profUrlSprite"))) {
            if (avatar->getUrl() != values.avatarUrl) avatar->setUrl(values.avatarUrl);
        }
    }
}

// A long name is scaled down so that it, and the "YOU" marker after it (`markerWidth`, 0
// without), end before the score.
void fitName(Node* parent, float markerWidth) {
    Label* name = dynamic_cast<Label*>(parent->getChildByName("nameLbl"));
    Label* score = dynamic_cast<Label*>(parent->getChildByName("scoreLbl"));
    if (!name || !score) return;
    name->setScale(1.f);
    const float width = name->getContentSize().width;
    const float room =
        score->getPositionX() - score->getContentSize().width * score->getScaleX() - kNameGap - name->getPositionX();
    // The marker keeps its size: only the name shrinks (it starts 1.1 name widths along).
    const float nameRoom = markerWidth > 0.f ? (room - markerWidth) / 1.1f : room;
    if (width > nameRoom && nameRoom > 0.f) name->setScale(nameRoom / width);
}

// `rows` in the order of a stable sort by compareScore: ascending by rank, rows of equal rank
// and the rows without one (last) in the order they came. Each row's rank is read once, not at
// every comparison, so a long leaderboard sorts in a fraction of the time.
ValueVector sortedByRank(ValueVector rows) {
    const long long unranked = static_cast<long long>(INT_MAX) + 1;
    std::vector<std::pair<long long, size_t>> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ValueMap& row = asMap(rows[i]);
        order[i] = {has(row, "rank") ? intOf(row, "rank", 0) : unranked, i};
    }
    std::sort(order.begin(), order.end());
    ValueVector sorted;
    sorted.reserve(rows.size());
    for (const auto& place : order) sorted.push_back(std::move(rows[place.second]));
    return sorted;
}

}  // namespace

// Two rows without a rank compare as equal, as do two rows with the same rank, so their final
// order depends on the stable sort in `reloadList`. A value that is not a map counts as unranked.
bool compareScore(const Value& a, const Value& b) {
    const ValueMap& left = asMap(a);
    const ValueMap& right = asMap(b);
    const bool leftRanked = has(left, "rank");
    const bool rightRanked = has(right, "rank");
    if (leftRanked != rightRanked) return leftRanked;
    if (!leftRanked) return false;
    return intOf(left, "rank", 0) < intOf(right, "rank", 0);
}

Scene* RankingScene::createScene() { return MenuFrame::sceneWith<RankingScene>(); }

RankingScene::~RankingScene() {
    // A screen built but never shown has no onExit: it must not stay registered.
    ApiManager::getInstance()->removeDelegate(this);
    // A long list goes off the main thread.
    releaseInBackground(std::make_shared<const ValueVector>(std::move(entries)));
}

bool RankingScene::init() {
    if (!BaseSceneLayer::init()) return false;
    // One page view; the screen hears the client and shows the stored profile.
    NativeManager::trackPageView("Home");
    // Registered before the first read, so that an answer to a request made by `reloadData` can
    // reach `didParseRanking`.
    ApiManager::getInstance()->addDelegate(this);
    // This is a copy: profile changes made while the screen is open do not reach the panel or the
    // player's row.
    user = ApiManager::getInstance()->getUser();
    // The menu frame, titled "Ranking".
    addFrame("Ranking");
    const float H = visibleSize.height;
    // The back key, the player's own panel and the back button.
    addBackKey();
    // Has to come before the list, whose bottom edge is taken from the panel's background.
    buildUserPanel();
    addBackButton();
    // The list stands on the panel's background.
    float listY = 0.06f * H;
    if (Node* background = userPanel ? userPanel->getChildByName("panelBackground") : nullptr) {
        // The background is centred on its position, so half its height leads to its top edge. On
        // a screen 1000 high with a background of 80, the list starts at 60 + 40 = 100 and, being
        // 700 high, ends at 800, under the title at 900.
        listY = background->getPositionY() + 0.5f * background->getContentSize().height;
    }
    if (!addList(0.7f * H, listY)) return false;
    // The list's first rows, then room for the banner when one shows.
    reloadData();
    // 9.
    if (AdsManager::getInstance()->showBannerAd()) updateViewWithBanner();
    return true;
}

void RankingScene::buildUserPanel() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    userPanel = Node::create();
    userPanel->setAnchorPoint(Vec2::ZERO);
    // Standing at the origin, the panel lets its parts use screen coordinates, and a change of its
    // own y lifts them all together.
    userPanel->setPosition(Vec2::ZERO);
    userPanel->setName("userPanel");
    float backgroundY = 0.06f * H;
    // The row height stands in when the background picture is missing, so the flag's offset can
    // still be computed.
    float backgroundHeight = kRowHeight;
    if (Sprite* background = Sprite::create("images/ui/bg_ranking_you.png")) {
        background->setPosition(Vec2(0.5f * W, backgroundY));
        const float width = background->getContentSize().width;
        // Only the width is stretched, to 95 % of the screen: on a screen 400 wide, a picture of
        // 760 gets a scale of 0.5. The height read below is therefore the drawn height too.
        if (width > 0.f) background->setScaleX(0.95f * W / width);
        background->setName("panelBackground");
        backgroundHeight = background->getContentSize().height;
        userPanel->addChild(background);
    }
    addPlayerParts(userPanel, W, backgroundY, backgroundHeight);
    const int rank = intOf(user, "rank", -1);
    const RowValues values = valuesOf(user);
    // A missing rank reads as -1; it and any other rank below 1 show the name without a place.
    showPlayer(userPanel, values, rank < 1 ? values.name : rankedName(rank, values.name));
    fitName(userPanel, 0.f);
    addChild(userPanel);
}

void RankingScene::onExit() {
    // Done before the base exit so that a late ranking answer does not rebuild a list that is
    // leaving the stage.
    ApiManager::getInstance()->removeDelegate(this);
    MenuListScene::onExit();
}

void RankingScene::reloadData() {
    if (!entries.empty()) {
        // With rows already in memory the cache is not read again; the new ranking arrives later
        // through `didParseRanking`.
        ApiManager::getInstance()->getRanking(1, false);
        return;
    }
    if (!reloadList()) ApiManager::getInstance()->getRanking(1, false);
}

bool RankingScene::reloadList() {
    FileUtils* files = FileUtils::getInstance();
    const std::shared_ptr<const ValueMap> content =
        files->getSharedValueMapFromFile(files->getWritablePath() + kRankingSaveFileName);
    if (content->empty()) return false;
    const ValueVector& fetched = valueForKey(*content, "ranking").asValueVector();
    // The player's own row: the profile's values, placed by the profile's rank. The player
    // shows once, even when the back end's pages moved under the paging and brought the
    // player's entry twice: every fetched one goes for the profile's row, or all but the first
    // when the profile has no rank. The rows are copied out of the cache once, as they are kept.
    const bool ownRow = intOf(user, "rank", 0) != 0;
    const bool hasId = has(user, "id");
    const int id = intOf(user, "id", 0);
    bool seen = ownRow;
    ValueVector rows;
    rows.reserve(fetched.size() + 1);
    for (const Value& entry : fetched) {
        const ValueMap& row = asMap(entry);
        const bool mine = hasId && has(row, "id") && intOf(row, "id", 0) == id;
        if (mine && seen) continue;
        seen = seen || mine;
        rows.push_back(entry);
    }
    if (ownRow) rows.push_back(Value(user));
    // The rows shown so far are let go of off the main thread.
    releaseInBackground(std::make_shared<const ValueVector>(std::move(entries)));
    entries = sortedByRank(std::move(rows));
    if (list) list->reloadData();
    return true;
}

void RankingScene::didParseRanking() { reloadList(); }

void RankingScene::updateViewWithBanner() {
    const float share = MenuFrame::kBannerShare * visibleSize.height;
    // The list moves up from where it stands by the same share that lifts the panel from 0, so it
    // keeps resting on the panel. On a screen 1000 high both rise by 76 and the list gets 76
    // shorter.
    if (list) MenuFrame::makeRoomForBanner(list, share, list->getPositionY());
    if (userPanel) userPanel->setPositionY(share);
}

long RankingScene::numberOfCellsInTableView(CustomTableView* /*table*/) { return static_cast<long>(entries.size()); }

TableViewCell* RankingScene::tableCellAtIndex(CustomTableView* table, long idx) {
    static const ValueMap kNone;
    // An index outside the entries gives an empty row instead of an invalid access; the static map
    // keeps the reference valid.
    const ValueMap& entry =
        idx >= 0 && idx < static_cast<long>(entries.size()) ? asMap(entries[static_cast<size_t>(idx)]) : kNone;
    // Both ids must be present: two missing ones would both read as 0 and mark a stranger's row as
    // the player's.
    const bool mine = has(entry, "id") && has(user, "id") && intOf(entry, "id", 0) == intOf(user, "id", 0);
    const RowValues values = valuesOf(entry);
    // The place shown is the position in the sorted list, not the stored rank: the row at index 4
    // shows "5. ".
    const std::string nameText = rankedName(static_cast<int>(idx) + 1, values.name);

    // A recycled cell already has its parts, so they are built only for a new one. Whatever
    // differs between players must be set after this block.
    TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) {
        cell = TableViewCell::create();
        const float L = table ? table->getViewSize().width : visibleSize.width;
        addRowDivider(cell, L);
        addPlayerParts(cell, L, 0.5f * kRowHeight, kRowHeight);
        if (Sprite* you = Sprite::create("images/ui/img_feedback_you.png")) {
            you->setAnchorPoint(Vec2(0.f, 0.5f));
            you->setName("youSprite");
            if (Label* text = Label::createWithTTF("YOU", kFontText, 14.f, Size::ZERO, TextHAlignment::CENTER,
                                                   TextVAlignment::CENTER)) {
                text->setAnchorPoint(Vec2(0.5f, 0.5f));
                text->setTextColor(Color4B(0, 0, 0, 255));
                const Size size = you->getContentSize();
                text->setPosition(Vec2(0.51f * size.width, 0.5f * size.height));
                text->setName("youLbl");
                // As a child of the marker picture, the text is moved, shown and hidden together
                // with it.
                you->addChild(text);
            }
            cell->addChild(you);
        }
    }
    showPlayer(cell, values, nameText);
    Node* you = cell->getChildByName("youSprite");
    // The marker's width is reserved only in the player's own row; other names may use the whole
    // room up to the score.
    fitName(cell, mine && you ? you->getContentSize().width : 0.f);
    if (you) {
        if (Label* name = dynamic_cast<Label*>(cell->getChildByName("nameLbl"))) {
            const float shownWidth = name->getContentSize().width * name->getScaleX();
            // Placed after `fitName`, since it depends on the final scale. A name starting at 83
            // and shown 150 wide puts the marker at 83 + 165 = 248.
            you->setPosition(Vec2(name->getPositionX() + shownWidth * 1.1f, 0.5f * kRowHeight));
        }
        // Every cell carries a marker, and a cell that showed the player may be reused for someone
        // else, so visibility is set both ways.
        you->setVisible(mine);
    }
    return cell;
}
