#include "Scenes/Layers/VersusOutcome.h"

#include <cstdio>

#include "Constants.h"
#include "Helpers/CountUpAction.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* const kBellPicture = "images/ui/bg_bell.png";
const char* const kChipsIcon = "images/ui/ico_chips.png";
const Color4B kShadowColor(0, 0, 0, 40);
// A float, so that the division in chipsFor happens in floating point and is cut only at the end:
// 1250 points give 2.5, which becomes 2 chips, and 499 points give 0.
const float kChipsPerPoints = 500.f;
const int kBadgeZ = 2;
const float kBadgeScale = 0.5f;
// The widest a badge's name may be shown, as a share of the window's width.
const float kNameWidthPerScreen = 0.46f;
const int kBellZ = -1;
// The bell is a disc behind the badge. At the size of the picture it would hide entirely
// behind the avatar, so it is drawn wider than the avatar's border and raised, so that it
// shows as a halo above the picture and never reaches the name below it.
const float kBellWidthPerBorder = 1.2f;
const float kBellRaisePerBorder = 0.25f;

// The format must hold exactly one int conversion. The result is cut at 63 characters, which
// leaves ample room for the formats used here.
std::string formatInt(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

Label* centredLabel(const std::string& text, float size) {
    Label* label = Label::createWithTTF(text, kFontText, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(kShadowColor, Size(0.f, -1.f));
    }
    return label;
}

// Places the badge at fromX and lets it spring to toX at the same height. Returns null when no
// badge can be made, and build then goes on without it.
Node* addBadge(Node* parent, const ValueMap& player, bool flagRight, const char* name, float fromX, float toX, float y) {
    const PlayerBadge::Player shown = PlayerBadge::playerFromMap(player);
    Node* badge =
        PlayerBadge::createUserNode(shown.name.c_str(), shown.avatarUrl.c_str(), shown.countryInitials.c_str(), flagRight);
    if (!badge) return nullptr;
    badge->setName(name);
    badge->setScale(kBadgeScale);
    // A long name would run off the screen or into the other badge: it is scaled down to fit
    // its half of the screen.
    if (Node* label = badge->getChildByName(PlayerBadge::kNameLabelName)) {
        // The content size ignores scaling, so the badge's own scale is applied to get the width
        // on screen. In a window 400 wide the room is 184; a name 500 wide would show at 250, so
        // the label is scaled by 184 / 250 = 0.736. Shorter names are never enlarged.
        const float shown = label->getContentSize().width * kBadgeScale;
        const float room = kNameWidthPerScreen * Director::getInstance()->getWinSize().width;
        if (shown > room) label->setScale(room / shown);
    }
    badge->setPosition(Vec2(fromX, y));
    badge->runAction(EaseElasticOut::create(MoveTo::create(0.88f, Vec2(toX, y)), 1.f));
    parent->addChild(badge, kBadgeZ);
    return badge;
}

void addBell(Node* badge) {
    Sprite* bell = Sprite::create(kBellPicture);
    if (!bell) return;
    bell->setName(VersusOutcome::kWinnerBellName);
    // These values stay in use when the badge has no border node or the picture reports no width,
    // which also keeps the division below from dividing by zero.
    float scale = 0.7f;
    float raise = 0.f;
    const Node* border = badge->getChildByName(PlayerBadge::kBorderName);
    const float bellWidth = bell->getContentSize().width;
    if (border && bellWidth > 0.f) {
        // The bell is a child of the badge, as the border is, so both are measured in the badge's
        // space and the badge's scale must not be applied here. A border 100 wide and a picture
        // 200 wide give a scale of 1.2 * 100 / 200 = 0.6 and a raise of 25.
        const float borderWidth = border->getContentSize().width * border->getScaleX();
        scale = kBellWidthPerBorder * borderWidth / bellWidth;
        raise = kBellRaisePerBorder * borderWidth;
    }
    bell->setScale(scale);
    bell->setPosition(Vec2(0.f, raise));
    // Invisible at first, then faded in from 0.7 s to 1 s, when the badge has nearly arrived. The
    // endless rotation is a separate action, so it runs alongside the fade.
    bell->setOpacity(0);
    bell->runAction(Sequence::create(DelayTime::create(0.7f), FadeTo::create(0.3f, 255), nullptr));
    bell->runAction(RepeatForever::create(RotateBy::create(2.5f, 360.f)));
    badge->addChild(bell, kBellZ);
}

// A negative value means no result and shows question marks instead of a number. Either way the
// label starts at scale 0 and pops up after 0.7 s.
void addScore(Node* parent, const char* name, float x, float y, int value) {
    Label* label = centredLabel("0", 32.f);
    if (!label) return;
    label->setName(name);
    label->setPosition(Vec2(x, y));
    label->setScale(0.f);
    if (value >= 0) {
        // The steps run one after another, so counting starts at 1.1 s, once the label has reached
        // full size; until then it reads 0.
        label->runAction(Sequence::create(DelayTime::create(0.7f), EaseElasticOut::create(ScaleTo::create(0.4f, 1.f), 1.f),
                                          CountUpAction::create(1.f, 0, value, "%d"), nullptr));
    } else {
        label->setString("???");
        label->runAction(
            Sequence::create(DelayTime::create(0.7f), EaseElasticOut::create(ScaleTo::create(0.4f, 1.f), 1.f), nullptr));
    }
    parent->addChild(label);
}

// The chips icon with the number left of it; the icon sits right of x by the number's width.
void addChipRow(Node* parent, const char* name, float x, float y, int chips) {
    Sprite* icon = Sprite::create(kChipsIcon);
    if (!icon) return;
    Label* label = Label::createWithTTF(formatInt("%i", chips), kFontText, 14.f, Size::ZERO, TextHAlignment::RIGHT,
                                        TextVAlignment::CENTER);
    icon->setName(name);
    icon->setCascadeOpacityEnabled(true);
    const float l = label ? label->getContentSize().width : 0.f;
    // Shifting the icon by the number's width makes room for it on the left. Without a label the
    // width is 0 and the icon stands at x alone.
    icon->setPosition(Vec2(x + l, y));
    if (label) {
        label->setAnchorPoint(Vec2(1.f, 0.5f));
        label->enableShadow(kShadowColor, Size(0.f, -0.5f));
        // The number is a child of the icon, and cascading opacity on both lets the single fade
        // below reveal them together.
        label->setCascadeOpacityEnabled(true);
        const Size s = icon->getContentSize();
        // With the anchor at its right end, the number ends 0.3 icon widths left of the icon: 6
        // units for an icon 20 wide. Longer numbers grow to the left, away from the icon.
        label->setPosition(Vec2(-0.3f * s.width, 0.5f * s.height));
        icon->addChild(label);
    }
    icon->setOpacity(0);
    icon->runAction(Sequence::create(DelayTime::create(1.f), FadeTo::create(0.2f, 255), nullptr));
    parent->addChild(icon);
}

// A stored negative number is returned as it is, so -1 is not the only negative result; scoreOf
// folds them all into -1, while idOf passes them on.
int intMember(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    if (found == map.end() || !found->second.isNumber()) return -1;
    return found->second.asInt();
}

}  // namespace


int VersusOutcome::scoreOf(const ValueMap& player) {
    const int score = intMember(player, "score");
    return score < 0 ? -1 : score;
}

int VersusOutcome::idOf(const ValueMap& player) { return intMember(player, "id"); }

int VersusOutcome::chipsFor(int score) { return static_cast<int>(static_cast<float>(score) / kChipsPerPoints); }

// The sign checks come first because a missing score is -1: without them 0 against -1 would count
// as a win.
bool VersusOutcome::hasWinner(const Scores& scores) {
    return scores.mine >= 0 && scores.other >= 0 && scores.mine != scores.other;
}

VersusOutcome::Scores VersusOutcome::scoresOf(const ValueMap& me, const ValueMap& other, const std::string& status) {
    Scores scores;
    scores.rejected = status == kGameStatusRejected || status == kGameStatusExpired;
    scores.mine = scoreOf(me);
    scores.other = scoreOf(other);
    scores.opponentId = idOf(other);
    return scores;
}

VersusOutcome::Outcome VersusOutcome::outcomeOf(const Scores& scores) {
    const int mine = scores.mine;
    const int other = scores.other;
    if (scores.rejected) return mine > other ? Outcome::InviteRejected : Outcome::YouRejected;
    if (mine < 0 || other < 0) return Outcome::Waiting;
    if (other > mine) return Outcome::Lost;
    if (mine > other) return Outcome::Won;
    return Outcome::Draw;
}

VersusOutcome::Texts VersusOutcome::textsFor(const Scores& scores, Screen screen) {
    switch (outcomeOf(scores)) {
        case Outcome::InviteRejected:
            return {"Shame", "YOUR INVITE HAS BEEN REJECTED"};
        case Outcome::YouRejected:
            return {"Shame", "YOU REJECTED THE GAME"};
        case Outcome::Waiting:
            return {"Patience", "WAITING FOR OPPONENT TO PLAY"};
        case Outcome::Lost:
            return {"You lost!", screen == Screen::ScoreLayer ? "BETTER LUCK NEXT TIME" : "NEXT TIME MORE LUCK"};
        case Outcome::Won:
            return {"You won!", formatInt("YOU'VE WON %i EXTRA CHIPS", chipsFor(scores.mine - scores.other))};
        case Outcome::Draw:
            break;
    }
    return {"Draw", "LOOKS LIKE YOU HAVE THE SAME SCORE"};
}

Label* VersusOutcome::build(Node* parent, const Scores& scores, const ValueMap& me, const ValueMap& other) {
    if (!parent) return nullptr;
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;

    Node* myBadge = addBadge(parent, me, true, kMyBadgeName, -0.5f * W, 0.25f * W, 0.55f * H);
    Node* otherBadge = addBadge(parent, other, false, kOtherBadgeName, 1.5f * W, 0.75f * W, 0.55f * H);

    if (!scores.rejected && hasWinner(scores)) {
        // The winning badge may be null if it could not be made, and addBell uses it without
        // checking.
        if (Node* winner = scores.mine > scores.other ? myBadge : otherBadge) addBell(winner);
    }

    if (!scores.rejected) {
        addScore(parent, kMyScoreName, 0.25f * W, 0.4f * H, scores.mine);
        addScore(parent, kOtherScoreName, 0.75f * W, 0.4f * H, scores.other);
        if (scores.mine >= 0) addChipRow(parent, kMyChipsName, 0.25f * W, 0.34f * H, chipsFor(scores.mine));
        if (scores.other >= 0) addChipRow(parent, kOtherChipsName, 0.75f * W, 0.34f * H, chipsFor(scores.other));
    }

    Label* subtitle = centredLabel("", 18.f);
    if (subtitle) {
        subtitle->setName(kSubtitleName);
        subtitle->setPosition(Vec2(0.5f * W, 0.72f * H));
        // Growth from scale 0 begins only after 0.4 s, so a text set on the returned label right
        // after build is in place before the line can be seen.
        subtitle->setScale(0.f);
        subtitle->runAction(Sequence::create(DelayTime::create(0.4f),
                                             EaseElasticOut::create(ScaleTo::create(0.4f, 1.f), 0.7f), nullptr));
        parent->addChild(subtitle);
    }
    return subtitle;
}
