/*
 * Drives the input field, the web view and the table cell without a real keyboard or page. Text is
 * typed through UiHarness or put straight into the box, and the effects are read back from the
 * box, its two labels and a delegate that records its callbacks. The fixture writes a font and a
 * background picture into the temporary root first, since the field built for most tests loads
 * both by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VisualsSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "engine/testing/UiHarness.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/WebView.h"

using namespace engine;
using visuals::VisualsTest;

namespace {

// Each callback becomes one string in a shared list, so a single comparison checks the order of
// the calls and the text they carried.
class RecordingDelegate : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(ui::EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(ui::EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(ui::EditBox*, const std::string& text) override { events.push_back("changed:" + text); }
    void editBoxReturn(ui::EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

class WidgetsTest : public VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        FileUtils::getInstance()->createDirectory(dir / "fonts");
        // DejaVu Sans is stored under the name the field asks for, so the lookup finds a file
        // instead of falling back to the default font.
        testsupport::writeFile(dir / "fonts/LondrinaSolid-Regular.ttf",
                               testsupport::readFile(visuals::testFontPath()));
        addPng("field.png", 200, 40);
    }
    // The input field the game's factory builds: 0.9 × the background's width, background at z -1.
    ui::EditBox* inputField() {
        Sprite* background = Sprite::create("field.png");
        const Size size = background->getContentSize();
        ui::EditBox* box = ui::EditBox::create(Size(size.width * 0.9f, size.height), ui::Scale9Sprite::create());
        background->setAnchorPoint(Vec2::ZERO);
        // With a width of 200 the box is 180 wide and the background starts at -10, so it runs to
        // 190 and sticks out 10 points on either side. The zero anchor makes the position its
        // lower left corner.
        background->setPosition(-0.05f * size.width, 0);
        box->addChild(background, -1);
        box->setFont("LondrinaSolid-Regular", 18);
        box->setPlaceholderFont("LondrinaSolid-Regular", 18);
        box->setFontColor(Color3B(100, 100, 100));
        return box;
    }
};

}  // namespace

TEST_F(WidgetsTest, TypingReachesTheTextAndTheDelegateInOrder) {
    ui::EditBox* box = inputField();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), Size(180, 40));
    RecordingDelegate delegate;
    box->setDelegate(&delegate);
    // The last argument adds a return after the text. Each character reports its own change, and
    // editing ends before the return is reported.
    ASSERT_TRUE(UiHarness::typeInto(box, "ab", true));
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"begin", "changed:a", "changed:ab", "end", "return"}));
    EXPECT_FALSE(box->isEditing());

    box->setText("replaced");
    EXPECT_STREQ(box->getText(), "replaced");
    // A null text clears the field, and getText still gives an empty string rather than null.
    box->setText(nullptr);
    EXPECT_STREQ(box->getText(), "");
}

TEST_F(WidgetsTest, ADelegateMayRemoveTheBoxFromItsCallbacks) {
    // A form that closes itself as soon as the text changes: the box's last reference goes
    // inside the delegate call, while typing (and the return typed with it) is still under way.
    class ClosingDelegate : public RecordingDelegate {
    public:
        void editBoxTextChanged(ui::EditBox* box, const std::string& text) override {
            RecordingDelegate::editBoxTextChanged(box, text);
            box->removeFromParent();
        }
    };
    // The removal is tried twice, once with text inserted straight into the box and once typed
    // through the harness, since both keep working after the callback.
    for (bool throughHarness : {false, true}) {
        Node* form = Node::create();
        // Without this reference, clearing the pool below would destroy the form along with
        // everything in it. The release at the end of the loop balances it.
        form->retain();
        ui::EditBox* box = inputField();
        ClosingDelegate delegate;
        box->setDelegate(&delegate);
        form->addChild(box);
        AutoreleasePool::getInstance()->clear();  // the form now holds the box's only reference
        if (throughHarness) {
            EXPECT_TRUE(UiHarness::typeInto(box, "ab", true));
        } else {
            // The "a" triggers the callback that removes the box, and the line feed must still be
            // handled as a return afterwards.
            EXPECT_TRUE(box->insertText("a\n"));
        }
        EXPECT_EQ(form->getChildrenCount(), 0u);
        EXPECT_EQ(delegate.events.front(), "begin");
        EXPECT_EQ(delegate.events.back(), "return");
        form->release();
    }
}

TEST_F(WidgetsTest, FontNamesResolveAndLabelsShowTextOrPlaceholder) {
    ui::EditBox* box = inputField();
    box->setPlaceHolder("E-mail");
    ASSERT_NE(box->getTextLabel(), nullptr);
    ASSERT_NE(box->getPlaceholderLabel(), nullptr);
    EXPECT_EQ(box->getTextLabel()->getResolvedFontPath(), dir / "fonts/LondrinaSolid-Regular.ttf");
    // Nothing has been typed yet, so the placeholder is what the field displays. Typing swaps the
    // visibility of the two labels.
    EXPECT_TRUE(box->isShowingPlaceholder());
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "E-mail");
    EXPECT_EQ(box->getDisplayedText(), "E-mail");
    UiHarness::typeInto(box, "me@x.org");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_EQ(box->getTextLabel()->getString(), "me@x.org");
    EXPECT_EQ(box->getTextLabel()->getTextColor(), Color4B(100, 100, 100, 255));
}

TEST_F(WidgetsTest, PasswordFlagHidesTheCharacters) {
    ui::EditBox* box = inputField();
    box->setInputFlag(ui::EditBox::InputFlag::PASSWORD);
    UiHarness::typeInto(box, "sécret");
    EXPECT_STREQ(box->getText(), "sécret");
    // The mask has one character per typed character, not per byte: "sécret" is 7 bytes in UTF-8
    // but gives 6 masks.
    EXPECT_EQ(box->getDisplayedText(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    EXPECT_EQ(box->getTextLabel()->getString(), box->getDisplayedText());
    // Changing the flag refreshes the label at once, without further typing, and this flag does
    // not mask the text.
    box->setInputFlag(ui::EditBox::InputFlag::SENSITIVE);
    EXPECT_EQ(box->getTextLabel()->getString(), "sécret");
}

TEST_F(WidgetsTest, MaxLengthAndTheEnabledFlagLimitTyping) {
    ui::EditBox* box = inputField();
    // The limit counts characters, not bytes: "héllo" fits although it takes 6 bytes, and the rest
    // of the typed text is dropped.
    box->setMaxLength(5);
    UiHarness::typeInto(box, "héllo world");
    EXPECT_STREQ(box->getText(), "héllo");
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_STREQ(box->getText(), "héll");

    RecordingDelegate delegate;
    // The delegate is attached only after the earlier typing, so an empty list proves that the
    // disabled field reported nothing.
    box->setDelegate(&delegate);
    box->setEnabled(false);
    EXPECT_FALSE(UiHarness::typeInto(box, "x"));
    EXPECT_FALSE(box->deleteBackward());
    EXPECT_STREQ(box->getText(), "héll");
    EXPECT_TRUE(delegate.events.empty());
    box->setText("Spain");  // a disabled field still shows what the screen sets
    EXPECT_EQ(box->getTextLabel()->getString(), "Spain");
}

TEST_F(WidgetsTest, InputSettingsAreKept) {
    ui::EditBox* box = inputField();
    box->setInputMode(ui::EditBox::InputMode::EMAIL_ADDRESS);
    box->setReturnType(ui::EditBox::KeyboardReturnType::DONE);
    // The numeric values are pinned here, so reordering the enumerators makes this test fail.
    EXPECT_EQ(static_cast<int>(box->getInputMode()), 1);
    EXPECT_EQ(box->getReturnType(), ui::EditBox::KeyboardReturnType::DONE);
    EXPECT_EQ(static_cast<int>(ui::EditBox::InputFlag::PASSWORD), 0);
    EXPECT_EQ(static_cast<int>(ui::EditBox::InputFlag::SENSITIVE), 1);
    EXPECT_EQ(box->getFontName(), "LondrinaSolid-Regular");
    EXPECT_EQ(box->getFontSize(), 18.f);
}

TEST_F(WidgetsTest, EditBoxWithoutAnyFontIsStillAModel) {
    // With no default font and an unknown name, the box has no text label at all, yet it must go
    // on storing what is typed. It also accepts a null background sprite.
    FontResolver::getInstance()->setDefaultFontPath("");
    ui::EditBox* box = ui::EditBox::create(Size(100, 30), nullptr);
    ASSERT_NE(box, nullptr);
    box->setFont("NoSuchFont", 12);
    EXPECT_EQ(box->getTextLabel(), nullptr);
    UiHarness::typeInto(box, "still typed");
    EXPECT_STREQ(box->getText(), "still typed");
}

TEST_F(WidgetsTest, WebViewRecordsWhatItLoads) {
    ui::WebView* view = ui::WebView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getURL(), "");
    view->setScalesPageToFit(true);
    view->loadURL("https://example.org/terms-and-conditions");
    view->loadURL("https://example.org/privacy");
    EXPECT_TRUE(view->getScalesPageToFit());
    // The view reports the latest address, while its list keeps both loads.
    EXPECT_EQ(view->getURL(), "https://example.org/privacy");
    EXPECT_EQ(view->getLoadedURLs().size(), 2u);
}

TEST_F(WidgetsTest, TableViewCellForgetsItsRowOnReset) {
    TableViewCell* cell = TableViewCell::create();
    // -1 stands for no row; a reset cell must not go on claiming the row it showed before.
    EXPECT_EQ(cell->getIdx(), -1);
    cell->setIdx(7);
    EXPECT_EQ(cell->getIdx(), 7);
    cell->reset();
    EXPECT_EQ(cell->getIdx(), -1);
}
