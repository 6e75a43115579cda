/*
 * Checks the game's static helpers, mostly by running tables of inputs with their expected
 * results, so a new case is usually a new row. The text, id, angle, colour and picture-name
 * helpers are tested without the engine fixture. The button, input field and label helpers run on
 * it, and their tests walk the nodes they get back and compare pictures, fonts, positions and
 * opacity. The encryption test is the one that depends on shared state: it loads the settings into
 * the game's single configuration object and resets that object before its last checks.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "GameConfig.h"
#include "Helpers/GameUtils.h"
#include "UiTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"

using engine::Label;
using engine::MenuItemSprite;
using engine::Sprite;
using engine::Vec2;
using uitest::endsWith;

namespace {

constexpr float kPi = 3.14159265f;
// Neighbouring floats just below 2π are about 5e-7 apart, so this forgives the rounding of a few
// operations and still catches a wrong formula.
constexpr float kAngleTolerance = 1e-5f;

// One address and its expected verdict; `why` names the rule the row is about and is printed when
// the row fails.
struct EmailCase {
    const char* text;
    bool valid;
    const char* why;
};

const EmailCase kEmailCases[] = {
    {"a@b.c", true, "letter, @, letter, dot, letter"},
    {"a@b", false, "no dot in the domain"},
    {"a@b.", true, "a domain ending in a dot"},
    {"a..b@c.d", true, "two dots in a row inside the local part"},
    {"a.@b.c", false, "a local part ending in a dot"},
    {".a@b.c", true, "a local part starting with a dot"},
    {"a@.b.c", false, "a domain starting with a dot"},
    {"a@b..c", false, "two dots in a row in the domain"},
    {"a b@c.d", false, "a space outside quotes"},
    {"a(b@c.d", false, "special ("},
    {"a)b@c.d", false, "special )"},
    {"a<b@c.d", false, "special <"},
    {"a>b@c.d", false, "special >"},
    {"a,b@c.d", false, "special ,"},
    {"a;b@c.d", false, "special ;"},
    {"a:b@c.d", false, "special :"},
    {"a\\b@c.d", false, "special backslash"},
    {"a\"b@c.d", false, "a double quote inside a word"},
    {"a[b@c.d", false, "special ["},
    {"a]b@c.d", false, "special ]"},
    {"\"a\\ b\"@c.d", true, "a quoted local part with a backslash before a space"},
    {"\"a b\"@c.d", false, "a quoted local part with a bare space"},
    {"\"a\\\"b\"@c.d", true, "an escaped double quote does not close the quoted string"},
    {"a.\"b\"@c.d", true, "a quoted string after a dot"},
    {"\"a\".\"b\"@c.d", true, "two quoted strings joined by a dot"},
    {"\"ab\"x@c.d", false, "a quoted string followed by neither @ nor a dot"},
    {"\"ab@c.d", false, "a quoted string that is never closed"},
    {"\"a\".@c.d", false, "a quoted local part ending in a dot"},
    {"", false, "the empty text"},
    {"abc", false, "no @"},
    {"@b.c", false, "an empty local part"},
    {"a@", false, "an empty domain"},
    {"a@b@c.d", false, "a second @ in the domain"},
    {"a@b(c.d", false, "a special in the domain"},
    {"a@b c.d", false, "a space in the domain"},
    {"a\tb@c.d", false, "a control character"},
    {"a@b\x7f.c", false, "DEL in the domain"},
    {"\xc3\xa9@b.c", false, "a byte of 0x80 or higher"},
    {"first.last+tag@mail.example.com", true, "an everyday address"},
};

}  // namespace

TEST(GameUtilsEmailTest, FollowsTheAddressRules) {
    for (const auto& c : kEmailCases) EXPECT_EQ(GameUtils::emailIsValid(c.text), c.valid) << c.why << ": " << c.text;
    // Null is refused like the empty text.
    EXPECT_FALSE(GameUtils::emailIsValid(nullptr));
}

TEST(GameUtilsAngleTest, GivesTheDirectionFromAToBInRadians) {
    // Angles grow counter-clockwise from the positive x axis. Starts away from the origin show
    // that only b − a counts: from (10, 20) to (7, 17) is (-3, -3), which is π + π/4 = 5π/4, and
    // the last row is (-√3, -1), which is π + π/6 = 7π/6.
    const struct {
        Vec2 a, b;
        float expected;
    } cases[] = {
        {{0.f, 0.f}, {1.f, 0.f}, 0.f},
        {{0.f, 0.f}, {0.f, 1.f}, kPi / 2.f},
        {{0.f, 0.f}, {-1.f, 0.f}, kPi},
        {{0.f, 0.f}, {0.f, -1.f}, 3.f * kPi / 2.f},
        {{10.f, 20.f}, {13.f, 23.f}, kPi / 4.f},
        {{10.f, 20.f}, {7.f, 17.f}, 5.f * kPi / 4.f},
        {{-5.f, 2.f}, {-5.f - std::sqrt(3.f), 1.f}, 7.f * kPi / 6.f},
    };
    for (const auto& c : cases) {
        const float angle = GameUtils::getAngleBetweenVec(c.a, c.b);
        EXPECT_NEAR(angle, c.expected, kAngleTolerance) << "from (" << c.a.x << ", " << c.a.y << ") to (" << c.b.x
                                                        << ", " << c.b.y << ")";
        // The range needs its own check: for the direction 0 the tolerance above would let a
        // slightly negative angle such as -5e-6 pass. Straight down has to be 3π/2, where atan2
        // alone gives -π/2.
        EXPECT_GE(angle, 0.f);
        EXPECT_LT(angle, 2.f * kPi);
    }
}

TEST(GameUtilsIdTest, SplitsABackEndIdAtItsFirstUnderscore) {
    // The type is everything after the first underscore, later ones included, so 1_2_3 gives 1 and
    // 2_3. An id without an underscore is returned whole by both functions, while 7_ has an empty
    // type.
    const struct {
        const char* id;
        const char* product;
        const char* type;
    } cases[] = {
        {"12_34", "12", "34"},   {"coin_pence", "coin", "pence"}, {"chips", "chips", "chips"},
        {"1_2_3", "1", "2_3"},   {"_7", "", "7"},                 {"7_", "7", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtils::getProductId(c.id), c.product) << c.id;
        EXPECT_EQ(GameUtils::getProductTypeId(c.id), c.type) << c.id;
    }
    EXPECT_EQ(GameUtils::getProductId(nullptr), "");
    EXPECT_EQ(GameUtils::getProductTypeId(nullptr), "");
}

TEST(GameUtilsPictureTest, NamesTheStoreItemPictures) {
    // Coins and classes lend the rest of their id to the path, so coin_yen gives
    // images/coins/yen/flat.png; the other pictures have names of their own, such as slip for
    // powerup_anti_slip. The five-pack's id begins with the id of the single power-up yet has a
    // different picture, so matching by that beginning alone would pick the wrong one.
    const struct {
        const char* id;
        const char* picture;
    } cases[] = {
        {"no_ads", "images/ui/badges/achievement/img_ach_par.png"},
        {"powerup_magnet_shield", "images/ui/badges/powerup/img_powerup_magnet.png"},
        {"powerup_anti_slip", "images/ui/badges/powerup/img_powerup_slip.png"},
        {"powerup_anti_sticky", "images/ui/badges/powerup/img_powerup_gum.png"},
        {"coin_pence", "images/coins/pence/flat.png"},
        {"coin_yen", "images/coins/yen/flat.png"},
        {"class_art", "images/worlds/art/background/bg_thumb.png"},
        {"class_science", "images/worlds/science/background/bg_thumb.png"},
        {"com.solvenray.pennivo.vault", "images/ui/badges/chips/img_chips_vault.png"},
        {"com.solvenray.pennivo.loot.pack", "images/ui/badges/chips/img_chips_loot.png"},
        {"com.solvenray.pennivo.truckload", "images/ui/badges/chips/img_chips_truck.png"},
        {"powerup_anti_slip_5_pack", "images/ui/badges/powerup/img_powerup_pack.png"},
        {"COIN_PENCE", ""},
        {"something_else", ""},
    };
    // Ids match by exact case, and an unknown id gives an empty name, not a default picture, so
    // callers have to be ready for that.
    for (const auto& c : cases) EXPECT_EQ(GameUtils::getImageNameForIAP(c.id), c.picture) << c.id;
    EXPECT_EQ(GameUtils::getImageNameForIAP(nullptr), "");
}

TEST(GameUtilsPictureTest, NamesThePowerUpBadges) {
    EXPECT_EQ(GameUtils::getImageNameForPowerup("powerup_magnet_shield", false),
              "images/ui/badges/powerup/img_powerup_magnet.png");
    EXPECT_EQ(GameUtils::getImageNameForPowerup("powerup_anti_slip", true),
              "images/ui/badges/powerup/img_powerup_slip_active.png");
    EXPECT_EQ(GameUtils::getImageNameForPowerup("powerup_anti_sticky", true),
              "images/ui/badges/powerup/img_powerup_gum_active.png");
    // An id that is no power-up still gets the ending, so the result is never empty here, unlike
    // getImageNameForIAP; a check for an empty name would not notice it.
    EXPECT_EQ(GameUtils::getImageNameForPowerup("coin_pence", false), ".png");
    EXPECT_EQ(GameUtils::getImageNameForPowerup("coin_pence", true), "_active.png");
}

TEST(GameUtilsTextTest, ChangesTheCaseOfAsciiLettersOnly) {
    // The two escaped bytes are é in UTF-8 and must pass through unchanged, and the z after them
    // shows that the work goes on behind them. A letter from a to f in place of that z would be
    // read as part of the escape.
    std::string text = "Play 2 Win! \xc3\xa9z";
    GameUtils::stringToUpper(text);
    EXPECT_EQ(text, "PLAY 2 WIN! \xc3\xa9Z");
    // Runs on the upper-cased text, as both functions change the string in place; the capitals P
    // and W of the start are therefore lost.
    GameUtils::stringToLower(text);
    EXPECT_EQ(text, "play 2 win! \xc3\xa9z");
}

TEST(GameUtilsTextTest, ReplacesEveryOccurrenceWithoutRescanningTheReplacement) {
    std::string text = "a-b-a";
    // The replacement contains the search text, so the search has to go on behind the inserted
    // "aa"; starting again at the same spot would never end.
    GameUtils::replaceChars(text, "a", "aa");
    EXPECT_EQ(text, "aa-b-aa");
    // An empty search text would match at every position, so it counts as nothing to replace.
    GameUtils::replaceChars(text, "", "x");
    EXPECT_EQ(text, "aa-b-aa");
    GameUtils::replaceChars(text, "-", "");
    EXPECT_EQ(text, "aabaa");
}

TEST(GameUtilsTextTest, DecodesUpperCaseHexPairs) {
    // Two digits make a byte: 0x4A is J and 0x61 is a.
    EXPECT_EQ(GameUtils::hex_to_string("4A61"), "Ja");
    EXPECT_EQ(GameUtils::hex_to_string(""), "");
    // Lower-case digits are refused, so text from a tool that writes small hex letters must be
    // upper-cased first. Each row fails for one reason: the length of 4A6 is odd but its digits
    // are good, and 4G is the other way round.
    const struct {
        const char* text;
        const char* message;
    } failures[] = {{"4a61", "not a hex digit"}, {"4A6", "odd length"}, {"4G", "not a hex digit"}};
    for (const auto& f : failures) {
        try {
            GameUtils::hex_to_string(f.text);
            // Reached only when nothing was thrown. Another type of exception is not caught here
            // and fails the test as well.
            ADD_FAILURE() << f.text << " decoded";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), f.message) << f.text;
        }
    }
}

// The key comes from the settings file that ships with the game: each byte is XORed with the
// key's byte at its position mod 3, so a second pass gives the text back, zero bytes included.
TEST(GameUtilsTextTest, EncryptsWithTheThreeByteKeyOfTheSettings) {
    GameConfig* config = GameConfig::getInstance();
    ASSERT_TRUE(config->loadFromFile(PENNIVO_RESOURCE_DIR "/config/settings.json"));
    // A reference into the configuration, so it is read only before the reset further down.
    const std::string& key = config->getEncryptionKey();
    // Stops the test on a wrong length, since the loop below reads key[0] to key[2].
    ASSERT_EQ(key.size(), 3u);
    // The length is given because the text holds a zero byte, at which the constructor without a
    // length would stop: 5 + 1 + 9 = 15.
    const std::string text("coins\0and chips", 15);
    const std::string coded = GameUtils::encryptDecrypt(text);
    ASSERT_EQ(coded.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(coded[i], static_cast<char>(text[i] ^ key[i % 3])) << i;
    EXPECT_NE(coded, text);
    // XOR with the same byte twice cancels out, but only at the same position: a piece cut out of
    // the coded text decodes on its own only if it began at a multiple of 3.
    EXPECT_EQ(GameUtils::encryptDecrypt(coded), text);
    EXPECT_EQ(GameUtils::encryptDecrypt(""), "");

    // Without a key the text stays as it is and the log says why.
    config->resetToDefaults();
    // Opened after the reset, so the message found can only come from the call below.
    engine::LogCapture log;
    EXPECT_EQ(GameUtils::encryptDecrypt(text), text);
    EXPECT_TRUE(log.contains("no three-byte encryption key"));
}

TEST(GameUtilsColourTest, ConvertsHueSaturationValue) {
    // Hue is in degrees, saturation and value are fractions. A value outside 0 to 1 is clamped, so
    // 2 gives white and -1 black. Channels are cut, not rounded: 0.5 × 255 = 127.5 becomes 127.
    const struct {
        float h, s, v;
        engine::Color3B expected;
    } cases[] = {
        {0.f, 1.f, 1.f, {255, 0, 0}},      {120.f, 1.f, 1.f, {0, 255, 0}},   {240.f, 1.f, 1.f, {0, 0, 255}},
        {0.f, 0.f, 1.f, {255, 255, 255}},  {60.f, 1.f, 1.f, {255, 255, 0}},  {300.f, 1.f, 0.5f, {127, 0, 127}},
        {0.f, 0.f, 2.f, {255, 255, 255}},  {0.f, 0.f, -1.f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const engine::Color3B colour = GameUtils::HSVtoColor3B(c.h, c.s, c.v);
        // The casts make the channels print as numbers; a uint8_t would be written as a character.
        EXPECT_EQ(colour, c.expected) << c.h << " " << c.s << " " << c.v << " gave " << int(colour.r) << ","
                                      << int(colour.g) << "," << int(colour.b);
    }
}

// --- widget factories (need the engine and the shipped pictures) ---------------------------

class GameUtilsWidgetTest : public uitest::UiTest {
protected:
    // The path of the picture `node` shows, or "" for null, for a node that is no sprite and for a
    // sprite without a texture, so that a wrong node fails a comparison and does not crash the
    // test.
    static std::string picture(engine::Node* node) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    }
    // The first label among the direct children, or null when there is none or no node; labels
    // deeper down are not found.
    static Label* labelOf(engine::Node* node) {
        if (!node) return nullptr;
        for (engine::Node* child : node->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) return label;
        return nullptr;
    }
};

TEST_F(GameUtilsWidgetTest, LabelledButtonsCentreTheirTitleOnEachLook) {
    struct Look {
        const char* picture;  // null: the look is absent
        // The label stands at the centre of its picture and this anchor shifts the text: 0.4 puts
        // its middle a tenth of its height above the centre, 0.6 a tenth below, so the title sinks
        // when the button is pressed.
        float anchorY;
    };
    const struct {
        const char* name;
        // The factories share one signature, so a plain function pointer lets them all run through
        // the same checks.
        MenuItemSprite* (*make)(const char*);
        Look normal, selected, disabled;
        float fontSize;
    } cases[] = {
        {"tab", GameUtils::createTabButton, {"images/ui/btn_tab.png", 0.5f}, {"images/ui/btn_tab_pressed.png", 0.6f},
         {"images/ui/btn_tab_pressed.png", 0.6f}, 12.f},
        {"small", GameUtils::createSmallDefaultButton, {"images/ui/btn_small.png", 0.5f},
         {"images/ui/btn_small_pressed.png", 0.6f}, {"images/ui/btn_small_disabled.png", 0.6f}, 12.f},
        {"default", GameUtils::createDefaultButton, {"images/ui/btn_default.png", 0.4f},
         {"images/ui/btn_default_pressed.png", 0.6f}, {nullptr, 0.f}, 18.f},
        {"facebook", GameUtils::createFacebookButton, {"images/ui/btn_facebook.png", 0.4f},
         {"images/ui/btn_facebook_pressed.png", 0.6f}, {nullptr, 0.f}, 18.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuItemSprite* item = c.make("PLAY");
        ASSERT_NE(item, nullptr);
        // Opacity set on the item reaches the title only if the item, the image and the label all
        // pass it on, so each of the three is checked.
        EXPECT_TRUE(item->isCascadeOpacityEnabled());
        // The factories leave the callback empty; a button does nothing until its owner sets one.
        EXPECT_EQ(item->getCallback(), nullptr);
        const std::pair<engine::Node*, Look> looks[] = {
            {item->getNormalImage(), c.normal}, {item->getSelectedImage(), c.selected},
            {item->getDisabledImage(), c.disabled}};
        for (const auto& [image, look] : looks) {
            // The default and Facebook buttons have no disabled look, and the item must then hold
            // null; nothing is left to check on it.
            if (!look.picture) {
                EXPECT_EQ(image, nullptr);
                continue;
            }
            ASSERT_NE(image, nullptr) << look.picture;
            EXPECT_TRUE(endsWith(picture(image), look.picture)) << picture(image);
            EXPECT_TRUE(image->isCascadeOpacityEnabled());
            Label* label = labelOf(image);
            ASSERT_NE(label, nullptr) << look.picture;
            EXPECT_EQ(label->getString(), "PLAY");
            EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, c.fontSize);
            // Only the end is compared because the resolved path begins with the resource folder.
            EXPECT_TRUE(endsWith(label->getResolvedFontPath(), "fonts/LondrinaSolid-Regular.ttf"))
                << label->getResolvedFontPath();
            EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
            EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
            EXPECT_TRUE(label->isCascadeOpacityEnabled());
            EXPECT_FLOAT_EQ(label->getAnchorPoint().x, 0.5f);
            EXPECT_FLOAT_EQ(label->getAnchorPoint().y, look.anchorY);
            EXPECT_FLOAT_EQ(label->getPositionX(), image->getContentSize().width * 0.5f);
            EXPECT_FLOAT_EQ(label->getPositionY(), image->getContentSize().height * 0.5f);
        }
    }
}

TEST_F(GameUtilsWidgetTest, PictureButtonsUseTheirLooks) {
    MenuItemSprite* powerup =
        GameUtils::createPowerupSpriteButton("images/ui/btn_powerup.png", "images/ui/btn_retry.png");
    ASSERT_NE(powerup, nullptr);
    EXPECT_TRUE(endsWith(picture(powerup->getNormalImage()), "images/ui/btn_powerup.png"));
    EXPECT_TRUE(endsWith(picture(powerup->getSelectedImage()), "images/ui/btn_retry.png"));
    EXPECT_TRUE(endsWith(picture(powerup->getDisabledImage()), "images/ui/btn_retry.png"));
    // Both looks show the same file but must be separate nodes, or a change to one would show in
    // the other.
    EXPECT_NE(powerup->getSelectedImage(), powerup->getDisabledImage());

    // A null title still gives a button, while a missing picture gives null.
    EXPECT_NE(GameUtils::createDefaultButton(nullptr), nullptr);
    EXPECT_EQ(GameUtils::createRoundButton("images/ui/no_such_picture.png", true, true), nullptr);
}

TEST_F(GameUtilsWidgetTest, RoundButtonsShowTheShineBehindThePressedLook) {
    const struct {
        bool bigShine, withDisabled;
        const char* shine;
    } cases[] = {{true, false, "images/ui/bg_btn_shine.png"},
                 {false, false, "images/ui/bg_btn_shine_small.png"},
                 {false, true, "images/ui/bg_btn_shine_small.png"}};
    for (const auto& c : cases) {
        MenuItemSprite* item = GameUtils::createRoundButton("images/ui/btn_pause.png", c.bigShine, c.withDisabled);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNormalImage()->getChildrenCount(), 0u);
        // Gathers the looks that must carry a shine: the pressed one, and the disabled one where
        // it was asked for. The normal look was just checked to have no children.
        std::vector<engine::Node*> shined{item->getSelectedImage()};
        if (c.withDisabled) shined.push_back(item->getDisabledImage());
        else EXPECT_EQ(item->getDisabledImage(), nullptr);
        for (engine::Node* image : shined) {
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(endsWith(picture(image), "images/ui/btn_pause.png"));
            ASSERT_EQ(image->getChildrenCount(), 1u);
            engine::Node* shine = image->getChildren().front();
            EXPECT_TRUE(endsWith(picture(shine), c.shine)) << picture(shine);
            // A negative order draws the child before its parent, which puts the shine behind the
            // button's picture.
            EXPECT_EQ(shine->getLocalZOrder(), -1);
            EXPECT_FLOAT_EQ(shine->getPositionX(), image->getContentSize().width * 0.5f);
            EXPECT_FLOAT_EQ(shine->getPositionY(), image->getContentSize().height * 0.5f);
        }
    }
}

TEST_F(GameUtilsWidgetTest, AlphaSpritesDimTheirPressedAndDisabledLooks) {
    // The opacity is clamped to 0 to 255 and then cut: 99.9 gives 99, 300 gives 255, -5 gives 0.
    // The clamp has to come before the conversion, as C++ leaves turning an out-of-range float
    // into a uint8_t undefined.
    const struct {
        float opacity;
        uint8_t expected;
    } cases[] = {{128.f, 128}, {255.f, 255}, {0.f, 0}, {99.9f, 99}, {300.f, 255}, {-5.f, 0}};
    for (const auto& c : cases) {
        MenuItemSprite* item = GameUtils::createMenuAlphaSprite("images/ui/btn_back.png", c.opacity);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNormalImage()->getOpacity(), 255);
        EXPECT_EQ(item->getSelectedImage()->getOpacity(), c.expected) << c.opacity;
        EXPECT_EQ(item->getDisabledImage()->getOpacity(), c.expected) << c.opacity;
    }
}

TEST_F(GameUtilsWidgetTest, InputFieldsSitOverTheirBackgroundPicture) {
    engine::ui::EditBox* field = GameUtils::createInputField("images/ui/bg_input_text.png");
    ASSERT_NE(field, nullptr);
    Sprite* background = nullptr;
    // The background is looked for by its picture, so the field may have other children. The
    // helper gives a path only for a sprite, which is why the static_cast holds.
    for (engine::Node* child : field->getChildren())
        if (endsWith(picture(child), "images/ui/bg_input_text.png")) background = static_cast<Sprite*>(child);
    ASSERT_NE(background, nullptr);
    // From here on `picture` is the size and hides the helper function of that name.
    const engine::Size picture = background->getContentSize();
    // The typing area is nine tenths of the picture, and the picture starts 5% of its width to the
    // left of it, which leaves equal margins: at 200 points the field is 180 wide and the picture
    // runs from -10 to 190.
    EXPECT_FLOAT_EQ(field->getContentSize().width, 0.9f * picture.width);
    EXPECT_FLOAT_EQ(field->getContentSize().height, picture.height);
    EXPECT_EQ(background->getLocalZOrder(), -1);
    EXPECT_EQ(background->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(background->getPositionX(), -0.05f * picture.width);
    EXPECT_FLOAT_EQ(background->getPositionY(), 0.f);
    EXPECT_EQ(field->getFontName(), "LondrinaSolid-Regular");
    EXPECT_FLOAT_EQ(field->getFontSize(), 18.f);
    EXPECT_EQ(field->getPlaceholderFontName(), "LondrinaSolid-Regular");
    EXPECT_FLOAT_EQ(field->getPlaceholderFontSize(), 18.f);
    EXPECT_EQ(field->getFontColor(), engine::Color4B(100, 100, 100, 255));

    EXPECT_EQ(GameUtils::createInputField("images/ui/no_such_picture.png"), nullptr);
}

namespace {

// The width of `text` in the names' font and size.
float nameWidth(const std::string& text) {
    // A label that cannot be made counts as width 0, which fails the "would not fit" check below
    // and cannot pass it by accident.
    engine::Label* label = engine::Label::createWithTTF(text, "fonts/LondrinaSolid-Regular.ttf", 18.f);
    return label ? label->getContentSize().width : 0.f;
}

// A player's name that would run under a button or off the screen is cut and ends in "…";
// the longest beginning that fits is kept, however long the name; a name that fits stays whole.
TEST_F(GameUtilsWidgetTest, LongNamesAreCutToTheirRoomWithAnEllipsis) {
    struct Case {
        std::string name;
        float room;
        bool cut;
    };
    // A room of 0 means no limit, so that name stays whole. Greek letters take two bytes each in
    // UTF-8, which tests that no cut falls inside one, and the last row tests a cut inside a long
    // run of blanks.
    const Case cases[] = {
        {"Zoë", 100.f, false},
        {"Maximilian Alexander Featherstonehaugh", 100.f, true},
        {"Ωμέγα Ωμέγα Ωμέγα Ωμέγα", 60.f, true},
        {"Penny", 0.f, false},
        // A back end may send a name of any length.
        {std::string(200000, 'W'), 100.f, true},
        {"A" + std::string(50000, ' ') + "B", 100.f, true},
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    for (const Case& c : cases) {
        // Forty bytes are enough to tell the rows apart; the whole name would put 200,000 letters
        // into a failure message.
        SCOPED_TRACE(c.name.substr(0, 40));
        engine::Label* label = engine::Label::createWithTTF(c.name, "fonts/LondrinaSolid-Regular.ttf", 18.f);
        ASSERT_NE(label, nullptr);
        GameUtils::fitLabelToWidth(label, c.room);
        if (!c.cut) {
            EXPECT_EQ(label->getString(), c.name);
            continue;
        }
        const std::string shown = label->getString();
        EXPECT_LE(label->getContentSize().width, c.room);
        // The ellipsis is three bytes long, so a longer text means that some of the name was kept,
        // and kept.back() below has a character to read.
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), ellipsis);
        const std::string kept = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0) << "the beginning of the name is kept";
        // Blanks before the cut are dropped too, so the ellipsis follows a visible character.
        EXPECT_NE(kept.back(), ' ');
        // One more character (past any blanks) would not fit.
        size_t next = kept.size();
        while (next < c.name.size() && c.name[next] == ' ') ++next;
        // Steps over one whole character: first its leading byte, then the continuation bytes,
        // whose top two bits are 10. For Ω, the bytes CE A9, `next` moves on by 2.
        do {
            ++next;
        } while (next < c.name.size() && (static_cast<unsigned char>(c.name[next]) & 0xC0) == 0x80);
        // Skipped when that character was the name's last. In the row of blanks, "A" is kept,
        // `next` passes 50,000 blanks and the B, and reaches the end at 50,002.
        if (next < c.name.size()) {
            EXPECT_GT(nameWidth(c.name.substr(0, next) + ellipsis), c.room);
        }
    }
}

}  // namespace
