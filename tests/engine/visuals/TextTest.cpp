/*
 * Checks how labels find their font, measure, wrap, align and draw, using real font files and a
 * render backend that records quads. Layout tests make labels in the default test font and compare
 * content sizes in points; where the drawn pixels matter, the label is rendered to an image and
 * its alpha is scanned for inked columns. Fonts needed by name are first copied under the
 * temporary resource root, since font paths resolve from there. Widths are largely compared with
 * other measured widths, so few checks depend on the exact metrics of a font.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VisualsSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Label.h"

using namespace engine;
using visuals::VisualsTest;

namespace {

constexpr float kSize = 18.f;

class TextTest : public VisualsTest {
protected:
    // `from` is read as given, while `to` is relative to the resource root and has to lie in
    // fonts/, the one folder made here.
    void copyFont(const std::string& from, const std::string& to) {
        FileUtils::getInstance()->createDirectory(dir / "fonts");
        testsupport::writeFile(dir / to, testsupport::readFile(from));
    }
    // Size::ZERO means no box: the text is then not wrapped and breaks only at explicit line
    // breaks.
    Label* label(const std::string& text, const Size& dims = Size::ZERO,
                 TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP) {
        return Label::createWithTTF(text, visuals::testFontPath(), kSize, dims, h, v);
    }
};

// Columns [first, last] that hold a pixel with alpha; {-1, -1} when empty.
std::pair<int, int> inkColumns(const Image& image) {
    // Pixels are four bytes with alpha last: in an image 10 wide, the alpha of pixel (2, 1) is
    // byte (1 * 10 + 2) * 4 + 3 = 51. A column is left at its first inked pixel; `first` is set
    // once and `last` moves on to the right.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getData()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3] > 0) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

TEST_F(TextTest, ContentSizeIsMeasuredAndGrowsWithTheText) {
    Label* shortLabel = label("Play");
    Label* longLabel = label("Play again");
    ASSERT_TRUE(shortLabel && longLabel);
    EXPECT_EQ(shortLabel->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_GT(shortLabel->getContentSize().width, 10.f);
    EXPECT_GT(longLabel->getContentSize().width, shortLabel->getContentSize().width);
    EXPECT_FLOAT_EQ(shortLabel->getContentSize().height, shortLabel->getLineHeight());
    EXPECT_NEAR(shortLabel->getLineHeight(), kSize * 1.164f, 0.1f);  // DejaVu Sans: 2384 / 2048 em

    const float before = shortLabel->getContentSize().width;
    // The new size is read with no draw in between, so setting the string has to bring the
    // measurement up to date by itself.
    shortLabel->setString("Play now");
    EXPECT_GT(shortLabel->getContentSize().width, before);
    EXPECT_EQ(shortLabel->getString(), "Play now");
    shortLabel->setString("");
    EXPECT_EQ(shortLabel->getContentSize(), Size::ZERO);
}

TEST_F(TextTest, MeasurementIsTheSameAtEveryContentScale) {
    Director::getInstance()->setContentScaleFactor(1.f);
    const Size at1 = label("Measure me")->getContentSize();
    Director::getInstance()->setContentScaleFactor(4.f);
    const Size at4 = label("Measure me")->getContentSize();
    // Compared exactly: the size is in points and must not pick up rounding from glyphs made at
    // another pixel size, or layouts would shift with the scale.
    EXPECT_EQ(at1, at4);
}

TEST_F(TextTest, TextWrapsInsideTheWidthAndExplicitBreaksAlwaysBreak) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // Measured without a box first, so the box widths below are fractions of the real text width,
    // whatever the font's metrics.
    Label* free = label(text);
    const float fullWidth = free->getContentSize().width;
    ASSERT_EQ(free->getStringNumLines(), 1);

    Label* wrapped = label(text, Size(fullWidth * 0.4f, 0));
    // Two lines at 40% hold at most 80% of the text, so at least three are needed.
    EXPECT_GE(wrapped->getStringNumLines(), 3);
    // Once a width is given, the content takes that width and not that of its longest line; the
    // height still follows the number of lines.
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, fullWidth * 0.4f);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, wrapped->getStringNumLines() * wrapped->getLineHeight());
    for (int i = 0; i < wrapped->getStringNumLines(); ++i) EXPECT_LE(wrapped->getLineWidth(i), fullWidth * 0.4f + 0.01f);

    // Three breaks make four lines, because the empty one between "two" and "four" counts as well.
    Label* broken = label("one\ntwo\n\nfour");
    EXPECT_EQ(broken->getStringNumLines(), 4);

    // A word wider than the box breaks between letters instead of overflowing.
    Label* narrow = label("Supercalifragilistic", Size(30, 0));
    EXPECT_GT(narrow->getStringNumLines(), 2);
    for (int i = 0; i < narrow->getStringNumLines(); ++i) EXPECT_LE(narrow->getLineWidth(i), 30.01f);
}

TEST_F(TextTest, BothDimensionsFixTheContentSize) {
    Label* boxed = label("A long message that will need a few lines to fit", Size(120, 200),
                         TextHAlignment::CENTER, TextVAlignment::CENTER);
    EXPECT_EQ(boxed->getContentSize(), Size(120, 200));
    boxed->setDimensions(150, 80);
    EXPECT_EQ(boxed->getContentSize(), Size(150, 80));
    // Zero in both directions takes the box away again. The text returns to one line, which is
    // wider than the 150 points it was wrapped to before.
    boxed->setDimensions(0, 0);
    EXPECT_EQ(boxed->getStringNumLines(), 1);
    EXPECT_GT(boxed->getContentSize().width, 150.f);
}

TEST_F(TextTest, HorizontalAlignmentMovesTheInk) {
    // The box is far wider than the word, so there is room for the ink to move while the picture
    // stays 100 pixels wide.
    Label* text = label("Hi", Size(100, 0));
    Image left, centre, right;
    ASSERT_TRUE(text->renderToImage(left, 1.f));
    text->setHorizontalAlignment(TextHAlignment::CENTER);
    ASSERT_TRUE(text->renderToImage(centre, 1.f));
    text->setHorizontalAlignment(TextHAlignment::RIGHT);
    ASSERT_TRUE(text->renderToImage(right, 1.f));
    const auto l = inkColumns(left), c = inkColumns(centre), r = inkColumns(right);
    // At scale 1 a column is a point. Left-aligned ink starts within columns 0 to 4, centred ink
    // has its middle within 3 of 50, and right-aligned ink ends within columns 95 to 99.
    EXPECT_LT(l.first, 5);
    EXPECT_NEAR((c.first + c.second) / 2.0, 50.0, 3.0);
    EXPECT_GT(r.second, 94);
}

TEST_F(TextTest, RenderedTextCarriesTheTextColourAndTheShadowSitsAtItsOffset) {
    // The 40-point box leaves room to the right of the letter; in a tight one the shadow could be
    // cut off and the distance below would come out short.
    Label* text = label("I", Size(40, 0));
    text->setTextColor(Color4B(255, 0, 0, 255));
    Image plain;
    ASSERT_TRUE(text->renderToImage(plain, 2.f));
    EXPECT_EQ(plain.getWidth(), static_cast<int>(std::ceil(text->getContentSize().width * 2.f)));
    // Only fully opaque pixels are looked at, since partly covered edge pixels need not carry the
    // pure colour.
    bool sawRed = false;
    for (size_t i = 0; i < plain.getDataLen(); i += 4)
        if (plain.getData()[i + 3] == 255) sawRed = sawRed || (plain.getData()[i] == 255 && plain.getData()[i + 1] == 0);
    EXPECT_TRUE(sawRed);

    text->enableShadow(Color4B(0, 0, 0, 40), Size(3, -1));
    Image shadowed;
    ASSERT_TRUE(text->renderToImage(shadowed, 2.f));
    // The shadow shows right of the glyph: ink reaches 6 pixels (3 points at scale 2) further.
    ASSERT_GT(inkColumns(plain).second, 0);
    EXPECT_EQ(inkColumns(shadowed).second, inkColumns(plain).second + 6);
    // The shadow moves to the right, so the left edge of the ink remains that of the glyph.
    EXPECT_EQ(inkColumns(shadowed).first, inkColumns(plain).first);
    EXPECT_TRUE(text->isShadowEnabled());
    EXPECT_EQ(text->getShadowOffset(), Size(3, -1));
}

TEST_F(TextTest, LabelDrawsOneQuadOfItsRenderedTexture) {
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* text = label("Score");
    text->setOpacity(100);
    Renderer* renderer = Director::getInstance()->getRenderer();
    text->visit(renderer, AffineTransform::IDENTITY, 0);
    renderer->render();
    auto quads = backend()->getRecords(NullRenderBackend::Record::Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    Texture2D* texture = text->getTextTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(quads[0].textureName, texture->getName());
    // The label's opacity reaches the backend as the alpha of the quad's vertices, so fading a
    // label does not need a new texture.
    EXPECT_EQ(quads[0].firstColor.a, 100);
    EXPECT_EQ(texture->getPixelsWide(), static_cast<int>(std::ceil(text->getContentSize().width * 2.f)));
    // The texture is rebuilt only when the text changes.
    text->visit(renderer, AffineTransform::IDENTITY, 0);
    renderer->render();
    EXPECT_EQ(text->getTextTexture(), texture);
    // Read before the string changes, because the old texture may be released then and `texture`
    // must not be used afterwards.
    const int oldWidth = texture->getPixelsWide();
    text->setString("Score 2000");
    ASSERT_NE(text->getTextTexture(), nullptr);
    EXPECT_GT(text->getTextTexture()->getPixelsWide(), oldWidth);
}

TEST_F(TextTest, MissingFontFallsBackToTheDefaultAndIsLoggedOnce) {
    // Covers both creations, so a warning repeated for the second label would be counted as a
    // second line.
    LogCapture capture;
    Label* first = Label::createWithTTF("x", "fonts/Lavanderia-Regular.ttf", kSize);
    Label* second = Label::createWithTTF("x", "fonts/Lavanderia-Regular.ttf", kSize);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getResolvedFontPath(), visuals::testFontPath());
    size_t mentions = 0;
    for (const std::string& line : capture.lines())
        if (line.find("Lavanderia-Regular") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1u) << capture.text();
    EXPECT_EQ(first->getContentSize(), label("x")->getContentSize());
}

TEST_F(TextTest, WithoutAnyFontCreationFailsWithALogLine) {
    Label::setDefaultFontPath("");
    LogCapture capture;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/Missing.ttf", kSize), nullptr);
    EXPECT_TRUE(capture.contains("fonts/Missing.ttf"));
    // A label without a font lets setTTFConfig be tried alone. A font that cannot be found and a
    // size of zero are refused, and neither refusal stops the label from taking a good
    // configuration later.
    Label* empty = Label::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->setTTFConfig(TTFConfig("fonts/Missing.ttf", kSize)));
    EXPECT_FALSE(empty->setTTFConfig(TTFConfig(visuals::testFontPath(), 0.f)));
    EXPECT_TRUE(empty->setTTFConfig(TTFConfig(visuals::testFontPath(), kSize)));
}

TEST_F(TextTest, FontNamesResolveToTheirFiles) {
    copyFont(visuals::testFontPath(), "fonts/LondrinaSolid-Regular.ttf");
    copyFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts/Bold.ttf");
    testsupport::writeFile(dir / "fonts/fallback.json",
                           std::string(R"({"fonts": {"fonts/Lavanderia-Regular.ttf": "fonts/Bold.ttf"}})"));
    FontResolver* resolver = FontResolver::getInstance();
    // Comes after the files are written, so that no answer or fallback table remembered from
    // earlier is used for the names below.
    resolver->reset();
    LogCapture capture;
    // A bare name is completed to fonts/<name>.ttf; the full relative path leads to the same file.
    EXPECT_EQ(resolver->resolve("LondrinaSolid-Regular"), dir / "fonts/LondrinaSolid-Regular.ttf");
    EXPECT_EQ(resolver->resolve("fonts/LondrinaSolid-Regular.ttf"), dir / "fonts/LondrinaSolid-Regular.ttf");
    EXPECT_EQ(resolver->resolve("fonts/Lavanderia-Regular.ttf"), dir / "fonts/Bold.ttf");
    EXPECT_TRUE(capture.lines().empty()) << capture.text();  // nothing fell back to the default
    Label* title = Label::createWithTTF("Title", "fonts/Lavanderia-Regular.ttf", kSize);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getResolvedFontPath(), dir / "fonts/Bold.ttf");
    EXPECT_GT(title->getContentSize().width, label("Title")->getContentSize().width);  // bold is wider
}

// Characters the label's font lacks come from the default font, glyph by glyph: the game's
// display font has neither the password mask nor Greek letters.
TEST_F(TextTest, CharactersTheFontLacksAreDrawnFromTheDefaultFont) {
    copyFont(std::string(PENNIVO_RESOURCE_DIR) + "/fonts/LondrinaSolid-Regular.ttf", "fonts/LondrinaSolid-Regular.ttf");
    // Three black circles (U+25CF) and five Greek letters, written as UTF-8 bytes so that the
    // encoding of the source does not matter.
    for (const char* text : {"\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"}) {
        SCOPED_TRACE(text);
        Label* shown = Label::createWithTTF(text, "fonts/LondrinaSolid-Regular.ttf", kSize);
        ASSERT_NE(shown, nullptr);
        // The borrowed glyphs do not change which font the label reports as its own.
        EXPECT_EQ(shown->getResolvedFontPath(), dir / "fonts/LondrinaSolid-Regular.ttf");
        EXPECT_GT(shown->getContentSize().width, kSize);
        Image image;
        ASSERT_TRUE(shown->renderToImage(image, 2.f));
        const auto ink = inkColumns(image);
        ASSERT_GE(ink.first, 0) << "nothing drawn";
        // Ink over more than half the picture means that several glyphs were drawn; one of three
        // or five would not reach that far.
        EXPECT_GT(ink.second - ink.first, image.getWidth() / 2);
    }
    // Text the font has keeps its own glyphs and size.
    Label* latin = Label::createWithTTF("Score", "fonts/LondrinaSolid-Regular.ttf", kSize);
    Label* mixed = Label::createWithTTF("Score\xCE\xA9", "fonts/LondrinaSolid-Regular.ttf", kSize);
    ASSERT_TRUE(latin && mixed);
    EXPECT_GT(mixed->getContentSize().width, latin->getContentSize().width);
    // The borrowed letter widens the line but leaves its height to the label's own font, so one
    // foreign character does not move the lines.
    EXPECT_EQ(mixed->getLineHeight(), latin->getLineHeight());
}

// A script font's swash past the last advance (the "d" of the pause's "Paused") is drawn,
// not cut at the content box: the texture grows by the overhang and the box stays.
TEST_F(TextTest, InkBeyondTheAdvanceIsDrawnNotCut) {
    copyFont(std::string(PENNIVO_RESOURCE_DIR) + "/fonts/LeckerliOne-Regular.ttf", "fonts/LeckerliOne-Regular.ttf");
    // The texture follows the content scale and renderToImage the scale passed to it. Both are 2,
    // so their widths in pixels can be compared.
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* title = Label::createWithTTF("Paused", "fonts/LeckerliOne-Regular.ttf", 42.f);
    ASSERT_NE(title, nullptr);
    Image inBox;
    ASSERT_TRUE(title->renderToImage(inBox, 2.f));
    Texture2D* texture = title->getTextTexture();
    ASSERT_NE(texture, nullptr);
    const int boxPixels = static_cast<int>(std::ceil(title->getContentSize().width * 2.f));
    EXPECT_EQ(inBox.getWidth(), boxPixels) << "the box picture keeps the content size";
    EXPECT_GT(texture->getPixelsWide(), boxPixels) << "the drawn picture holds the overhang";
}

TEST_F(TextTest, MalformedUtf8IsShownNotFatal) {
    // C3 opens a two-byte sequence that "(" cannot continue, and FF never occurs in UTF-8.
    // Something has to be shown beyond "ok", and the label must still be created.
    Label* text = label(std::string("ok\xC3(\xFF", 5));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getStringNumLines(), 1);
    EXPECT_GT(text->getContentSize().width, label("ok")->getContentSize().width);
}
