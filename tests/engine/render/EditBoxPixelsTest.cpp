// An edit box on the GL backend: its text stays inside the box (clipped, scrolled so that
// the end and the caret show while editing), and a caret shows while editing only.

#include <gtest/gtest.h>

#include <string>

#include "GLTestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

namespace {

using namespace engine;
using gltest::Frame;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The box: 200 × 40 points centred in a 300 × 100 frame at one pixel per point.
constexpr float kLeft = 50.f;
constexpr float kRight = 250.f;
constexpr float kPadding = 5.f;

class EditBoxPixelsTest : public gltest::GLFixture {
protected:
    ui::EditBox* start() {
        startEngine(Size(300.f, 100.f), Size(300.f, 100.f), 1.f);
        if (IsSkipped() || HasFatalFailure()) return nullptr;
        scene = Scene::create();
        ui::EditBox* box = ui::EditBox::create(Size(kRight - kLeft, 40.f), nullptr);
        box->setFont(kFont, 20.f);
        box->setFontColor(Color4B::WHITE);
        box->setPosition(Vec2(150.f, 50.f));
        scene->addChild(box);
        return box;
    }
    // Where the frame holds light pixels (text or caret), in frame pixels from the bottom left.
    static Rect ink(const Frame& frame) {
        return gltest::boundsOf(frame, [](const Color4B& c) { return c.r > 128; });
    }
    Scene* scene = nullptr;
};

TEST_F(EditBoxPixelsTest, LongTextStaysInsideTheBoxAndScrollsToTheCaretWhileEditing) {
    ui::EditBox* box = start();
    if (!box) return;
    box->openKeyboard();
    box->insertText("Maximilian Alexander Featherstonehaugh");
    const Rect editing = ink(renderScene(scene));
    ASSERT_GT(editing.size.width, 0.f);
    EXPECT_GE(editing.getMinX(), kLeft + kPadding);
    EXPECT_LE(editing.getMaxX(), kRight - kPadding);
    // The end of the text and the caret sit at the right end of the box.
    EXPECT_GE(editing.getMaxX(), kRight - kPadding - 3.f);

    box->closeKeyboard();
    const Rect shown = ink(renderScene(scene));
    EXPECT_LE(shown.getMinX(), kLeft + kPadding + 3.f) << "a finished text shows its beginning";
    EXPECT_LE(shown.getMaxX(), kRight - kPadding);
}

TEST_F(EditBoxPixelsTest, ACaretShowsWhileEditingAndBlinks) {
    ui::EditBox* box = start();
    if (!box) return;
    EXPECT_EQ(ink(renderScene(scene)).size.width, 0.f) << "nothing typed, not editing";
    box->openKeyboard();
    const Rect caret = ink(renderScene(scene));
    ASSERT_GT(caret.size.height, 10.f) << "an empty box being edited shows its caret";
    EXPECT_LE(caret.size.width, 3.f);
    EXPECT_NEAR(caret.getMinX(), kLeft + kPadding, 1.f);
    for (int i = 0; i < 40; ++i) renderScene(scene);  // over half a second
    EXPECT_EQ(ink(readFrame()).size.width, 0.f) << "the caret blinks";
    box->insertText("a");
    EXPECT_GT(ink(renderScene(scene)).size.width, caret.size.width) << "typing shows the caret again";
    box->closeKeyboard();
    box->setText("");
    EXPECT_EQ(ink(renderScene(scene)).size.width, 0.f);
}

}  // namespace
