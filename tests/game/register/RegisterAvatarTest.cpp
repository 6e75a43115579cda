// Registration, step 3: each avatar source (stock avatar, Facebook picture, picked photo)
// reaches the back end as base64 of the right picture; the terms toggle; a late Facebook
// picture does not replace a picked photo; the hand-over to the home screen; the failures.

#include <algorithm>
#include <chrono>
#include <thread>
#include <signal.h>
#include <sys/stat.h>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "FrameTimer.h"
#include "GameConfig.h"
#include "Helpers/LoadingPopupLayer.h"
#include "ImagePicker.h"
#include "PngFixture.h"
#include "RegisterTestSupport.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/StartScene.h"
#include "TestCertificates.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "host/bridge/JniHelper.h"
#include "host/desktop/DesktopPictureChooser.h"
#include "host/offscreen/EglOffscreenContext.h"
#include "host/picker/FileChooser.h"

using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace registertest {
namespace {

// Works the last registration step by tapping nodes of the live screen, then judges it by the PUT
// request that a scripted back end recorded. The fixtures build on one another: AvatarTest adds
// the tap and the wait for the update, FacebookAvatarTest a second server for profile pictures,
// PhotoTest a GL backend and the Java host so that picked photos are drawn. A test reaches step 3,
// scripts the PUT answer, accepts the terms, completes, and only then decodes the avatar from the
// body. A fatal assertion in a helper ends just that helper, so the tests ask HasFatalFailure()
// before they go on.
const char* const kChooseAvatar = "Please choose an avatar.";
const char* const kAcceptTerms = "Please accept the Terms & Conditions";

// Gives the file as it lies on disk, still encoded, so equality with it means the screen sent the
// resource itself and not a picture encoded anew.
std::vector<unsigned char> resourceBytes(const std::string& path) {
    return engine::FileUtils::getInstance()->getDataFromFile(path);
}

// A body without an avatar yields an empty vector and no failure of its own; text that cannot be
// decoded is reported here. Callers that compare need a non-empty expectation, or a missing avatar
// would match.
std::vector<unsigned char> decoded(const engine::ValueMap& body) {
    std::vector<unsigned char> bytes;
    auto it = body.find("avatar");
    if (it == body.end()) return bytes;
    EXPECT_TRUE(engine::base64Decode(it->second.asString(), bytes)) << "the avatar is no standard base64";
    return bytes;
}

// A picture of `width` × `height` pixels: its left half transparent, the right half `colour`.
std::vector<unsigned char> halfTransparentPng(int width, int height, const engine::Color4B& colour) {
    // Zero-filled, so the left half stays transparent black. If the alpha were dropped instead of
    // blended onto a background, that half would come out black and not white.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) {
            // Rows lie one after another, four bytes a pixel: at width 60, pixel (45, 22) starts
            // at byte (22 * 60 + 45) * 4 = 5460.
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = 255;
        }
    return testsupport::makePng(width, height, rgba);
}

class AvatarTest : public RegisterTest {
protected:
    // Returns as soon as the server holds one update, not when the client has handled the answer.
    // Script the answer before the call. A second call in the same test would be satisfied by the
    // first request, so a repeated completion has to wait for something else.
    void completeAndWait() {
        tapNamed(RegisterScene::kCompleteButtonName);
        ASSERT_TRUE(pumpUntil([&] { return !requestsTo("PUT", kNewUserPath).empty(); }));
    }
    engine::Label* step3Error() const { return named<engine::Label>(RegisterScene::kStep3ErrorName); }
};

TEST_F(AvatarTest, AUserNameAccountStartsWithTheFirstStockAvatarChosen) {
    reachStep3();
    if (HasFatalFailure()) return;
    // Button tags are 100 for the player's own picture and 101 to 105 for the stock avatars.
    EXPECT_EQ(screen->getSelectedAvatar(), 101);
    for (int tag = 100; tag <= 105; ++tag) {
        ASSERT_NE(avatarButton(tag), nullptr) << tag;
        // The chosen avatar is marked by its button being disabled, so exactly one of the six is
        // disabled at a time.
        EXPECT_EQ(avatarButton(tag)->isEnabled(), tag != 101) << tag;
    }
    // A step layer rests on the screen at x = 0; any other value would mean the slide is still
    // running.
    EXPECT_FLOAT_EQ(screen->getStepLayer(3)->getPositionX(), 0.f);
    EXPECT_NE(engine::UiHarness::findLabelWithText(screen, "CHOOSE A PROFILEPIC AND YOU'RE GOOD TO GO"), nullptr);
}

TEST_F(AvatarTest, WithoutTheTermsNothingIsSentAndTwoTapsUntickTheBox) {
    reachStep3();
    if (HasFatalFailure()) return;
    tapNamed(RegisterScene::kCompleteButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep3ErrorName, kAcceptTerms));
    acceptTerms();
    // The helper taps the box and does not set it, so the second call takes the tick away again.
    acceptTerms();
    EXPECT_EQ(named<engine::MenuItemToggle>(RegisterScene::kTermsToggleName)->getSelectedIndex(), 0u);
    tapNamed(RegisterScene::kCompleteButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep3ErrorName, kAcceptTerms));
    // A request would leave in the background, so an empty list right after the tap would prove
    // little; the pumped time gives a wrong one the chance to arrive.
    pumpFor(std::chrono::milliseconds(150));
    EXPECT_TRUE(requestsTo("PUT", kNewUserPath).empty());
}

// The parameter is the number in the picture's file name; the button's tag is 100 more.
class StockAvatarTest : public AvatarTest, public ::testing::WithParamInterface<int> {};

TEST_P(StockAvatarTest, SendsTheBigPictureOfTheChosenAvatar) {
    const int number = GetParam();
    reachStep3();
    if (HasFatalFailure()) return;
    // Has to be in place before the completion, since the server answers from its script.
    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    engine::LogCapture log;
    // For number 1 the tapped avatar is the one already chosen, so that case also shows that
    // tapping it again changes nothing.
    ASSERT_TRUE(ui.tap(avatarButton(100 + number)));
    EXPECT_FALSE(avatarButton(100 + number)->isEnabled());
    EXPECT_EQ(screen->getSelectedAvatar(), 100 + number);
    acceptTerms();
    completeAndWait();

    // Parameter 3, for example, taps tag 103 and expects the bytes of img_big_avatar_3.png.
    const auto expected = resourceBytes("images/avatars/img_big_avatar_" + std::to_string(number) + ".png");
    // Without this, a missing resource and a missing avatar would both be empty and pass as equal.
    ASSERT_FALSE(expected.empty());
    const engine::ValueMap body = bodyOf("PUT", kNewUserPath);
    EXPECT_EQ(decoded(body), expected);
    EXPECT_EQ(body.at("username").asString(), "newbie");
    // The update leaves the password alone: it is not kept, so it is not sent again.
    EXPECT_EQ(body.count("password"), 0u);
    EXPECT_TRUE(log.contains("BASE64: "));
    // The log may mention the encoding but not carry the picture. The first 64 characters stand
    // for 48 bytes, enough to recognise it by.
    EXPECT_FALSE(log.contains(body.at("avatar").asString().substr(0, 64)));
}

INSTANTIATE_TEST_SUITE_P(Avatars, StockAvatarTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(AvatarTest, CompleteLandsOnTheHomeScreen) {
    reachStep3();
    if (HasFatalFailure()) return;
    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    // Looked at before another frame is pumped, because handling the answer takes the player off
    // this screen.
    EXPECT_TRUE(named<LoadingPopupLayer>(RegisterScene::kLoadingPopupName)->isVisible());
    // The home screen replaces the root over later frames, so the test keeps pumping until the
    // running root is of that type.
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
    EXPECT_TRUE(ApiManager::getInstance()->isLoggedIn());
    // The update is made in the name of the signed-in account, so the token must be set before
    // step 3 sends.
    EXPECT_EQ(requestsTo("PUT", kNewUserPath)[0].header("Authorization"), "Bearer new-access");
}

TEST_F(AvatarTest, AFailedUpdateKeepsStepThreeAndASecondCompleteSendsAgain) {
    reachStep3();
    if (HasFatalFailure()) return;
    // Two answers are queued for the same route and used in order: the first completion gets the
    // 400 with a detail, which is shown word for word, the second the 500 without one, which leads
    // to the general message.
    backend.on("PUT", kNewUserPath, ScriptedAnswer::json(400, TestBackend::errorBody("/users/7", "Picture too large.")));
    backend.on("PUT", kNewUserPath, ScriptedAnswer::json(500, "{}"));
    acceptTerms();
    completeAndWait();
    // The helper returned when the request was recorded; the error appears only after the answer
    // has been handled, so it needs a wait of its own.
    ASSERT_TRUE(pumpUntil([&] { return step3Error()->isVisible(); }));
    EXPECT_EQ(step3Error()->getString(), "Picture too large.");
    // Gives the loading popup half a second of frames to close before its visibility is read.
    frames.advance(0.5f);
    EXPECT_FALSE(named<LoadingPopupLayer>(RegisterScene::kLoadingPopupName)->isVisible());
    EXPECT_EQ(runningRoot(), screen);

    tapNamed(RegisterScene::kCompleteButtonName);
    // The old message has to go with the tap. If it stayed, the wait below would be met at once by
    // the first failure.
    EXPECT_FALSE(step3Error()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return step3Error()->isVisible(); }));
    EXPECT_EQ(step3Error()->getString(), "Something went wrong, please try again.");
    // Two taps, two updates: neither lost nor doubled.
    EXPECT_EQ(requestsTo("PUT", kNewUserPath).size(), 2u);
}

TEST_F(AvatarTest, TheOwnPictureWithoutAPhotoAsksForAnAvatar) {
    reachStep3();
    if (HasFatalFailure()) return;
    // Tag 100 stands for the player's own picture, which a user name account does not have until a
    // photo is picked.
    ASSERT_TRUE(ui.tap(avatarButton(100)));
    // With the terms accepted, the missing picture is the one thing left that can stop the
    // completion.
    acceptTerms();
    tapNamed(RegisterScene::kCompleteButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep3ErrorName, kChooseAvatar));
    pumpFor(std::chrono::milliseconds(150));
    EXPECT_TRUE(requestsTo("PUT", kNewUserPath).empty());
}

// --- The Facebook picture ------------------------------------------------------------------------

/// The Facebook road with the picture service on a loopback HTTPS server.
class FacebookAvatarTest : public AvatarTest {
protected:
    // The order matters: the server must be running before its base URL can be read, and the
    // configuration is loaded last because it carries that address.
    void SetUp() override {
        AvatarTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(certificates.isValid()) << certificates.error();
        ASSERT_TRUE(pictures.startTls(certificates));
        // The test's own authority signed the server certificate, so the client has to be told of
        // it or the TLS handshake would fail.
        engine::network::HttpClient::getInstance()->setCaBundlePath(certificates.caCertificatePath());
        const std::string host = pictures.baseUrl().substr(std::string("https://").size());
        ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
            "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"facebookPictureHost\": \"" + host + "\"}",
            "register test"));
    }
    void TearDown() override {
        // The client is shared by the whole process, so this setting must not reach into the next
        // test.
        engine::network::HttpClient::getInstance()->setCaBundlePath("");
        pictures.stop();
        AvatarTest::TearDown();
    }

    // The delay holds the answer back on the server, which lets a test act while the download is
    // still under way.
    void servePicture(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        ScriptedAnswer answer;
        answer.status = 200;
        answer.contentType = "image/png";
        answer.body.assign(picture.begin(), picture.end());
        answer.delay = delay;
        // The route is a pattern: the question mark is escaped because a bare one would make the
        // letter before it optional and the query would not match.
        pictures.on("GET", "/fb-1001/picture\\?width=570&height=570", answer);
    }

    // Takes the Facebook road through step 2 to step 3. Script the picture before calling this, as
    // the download can start on the way.
    void reachFacebookStep3() {
        scriptFacebook(0, "fb-1001", 0,
                       "{\"id\": \"fb-1001\", \"first_name\": \"Ada\", \"last_name\": \"Lovelace\", \"gender\": \"\"}");
        tapNamed(RegisterScene::kFacebookButtonName);
        ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 2; }));
        // Lets the slide to step 2 finish, so that the field is in its place when it is typed
        // into.
        frames.advance(0.4f);
        type(RegisterScene::kFacebookUsernameFieldName, "ada");
        createAccount();
    }

    // The server is reached by its IP address, so the certificate has to list that address for the
    // client's check of the peer to pass.
    testbackend::TestCertificates certificates{{}, {"127.0.0.1"}};
    TestBackend pictures;
    // Small and fixed, and compared byte by byte with what the screen sends.
    std::vector<unsigned char> picture = testsupport::makePng(24, 24);
};

TEST_F(FacebookAvatarTest, CompleteBeforeThePictureArrivedAsksForAnAvatar) {
    // Three seconds is far longer than the steps below take, so the completion finds the download
    // unfinished.
    servePicture(std::chrono::seconds(3));
    reachFacebookStep3();
    if (HasFatalFailure()) return;
    // A Facebook account starts on its own picture, even while that picture is still missing.
    EXPECT_EQ(screen->getSelectedAvatar(), 100);
    EXPECT_FALSE(avatarButton(100)->isEnabled());
    acceptTerms();
    tapNamed(RegisterScene::kCompleteButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep3ErrorName, kChooseAvatar));
    EXPECT_TRUE(requestsTo("PUT", kNewUserPath).empty());
}

TEST_F(FacebookAvatarTest, TheDownloadedPictureIsSentAsItsBase64) {
    servePicture();
    reachFacebookStep3();
    if (HasFatalFailure()) return;
    // Shows that the download was asked for; the pumping after it gives the client frames in which
    // to receive and store the answer.
    ASSERT_TRUE(pictures.waitForRequests(1, std::chrono::seconds(5)));
    pumpFor(std::chrono::milliseconds(400));
    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    const engine::ValueMap body = bodyOf("PUT", kNewUserPath);
    // The served file goes on unchanged, still a PNG, unlike a picked photo, which is drawn and
    // encoded as a JPEG.
    EXPECT_EQ(decoded(body), picture);
    EXPECT_EQ(body.at("firstname").asString(), "Ada");
    // An empty gender in the profile stays empty in the update; the field is still sent.
    EXPECT_EQ(body.at("gender").asString(), "");
    EXPECT_EQ(pictures.requests()[0].target, "/fb-1001/picture?width=570&height=570");
}

// A picture picker's listener for a pick made after the screen left.
class LaterPick : public ImagePickerDelegate {
public:
    // The texture is only compared with null and not stored, so there is nothing to retain. Null
    // means that the pick ended without a usable picture.
    void didFinishPickingWithResult(engine::Texture2D* result) override {
        ++calls;
        gotPicture = result != nullptr;
    }
    int calls = 0;
    bool gotPicture = false;
};

TEST_F(AvatarTest, LeavingTheScreenEndsTheDesktopChooserItOpenedAndTheNextPickOpensOne) {
    reachStep3();
    if (HasFatalFailure()) return;
    host::JniHelper::setJavaVM(nullptr);  // the desktop: the chooser is a child process
    ImagePicker::getInstance()->setChooser(host::DesktopPictureChooser::getInstance());
    const std::string pidFile = root() + "chooser.pid";
    const std::string stuck = root() + "stuck-chooser";
    {
        std::ofstream out(stuck);
        // The script records its own process number and then waits for a background sleep, so it
        // stays alive and has a child of its own when the screen goes away.
        out << "#!/bin/sh\necho $$ > '" << pidFile << "'\nsleep 60 &\nwait\n";
    }
    ::chmod(stuck.c_str(), 0755);
    // Loads a complete configuration each time, server address included, with only the command
    // differing. An assertion in the lambda leaves the lambda, not the test.
    auto useChooser = [this](const std::string& command) {
        ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
            "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\", "
            "\"imagePickerCommand\": \"" + command + "\"}",
            "register test"));
    };
    useChooser(stuck);
    tapNamed(RegisterScene::kUploadButtonName);
    int pid = 0;
    ASSERT_TRUE(pumpUntil([&] {
        std::ifstream in(pidFile);
        // The shell creates the file before it writes the number, so a read can find it empty and
        // has to be tried again. The number must be positive because kill() reads 0 as the
        // caller's own process group.
        return static_cast<bool>(in >> pid) && pid > 0;
    }));
    EXPECT_TRUE(host::FileChooser::isRunning());

    // The player leaves the screen with the dialog open: the screen goes, and so does the dialog.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // Once the old scene is released this pointer would dangle, so nothing may use it after this
    // point.
    screen = nullptr;
    ASSERT_TRUE(pumpUntil([] { return !host::FileChooser::isRunning(); }, std::chrono::seconds(5)));
    // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
    // nobody has waited for still exists as a zombie, so ESRCH proves that it was reaped too.
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the chooser was killed and reaped";

    // The next pick opens a chooser of its own.
    const std::vector<unsigned char> png = testsupport::makePng(4, 4);
    const std::string picture = root() + "picked.png";
    // The temporary stream is closed at the end of this statement, so the whole picture is on disk
    // before a chooser names it.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
    const std::string good = root() + "good-chooser";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream out(good);
        // A chooser answers by printing the chosen path and a line end on its standard output.
        out << "#!/bin/sh\nprintf '%s\\n' '" << picture << "'\n";
    }
    ::chmod(good.c_str(), 0755);
    useChooser(good);
    LaterPick later;
    ImagePicker::getInstance()->pickImage(&later);
    // Not a fatal assertion on purpose: the test has to get as far as the cancelPick() below even
    // if no answer came.
    EXPECT_TRUE(pumpUntil([&] { return later.calls > 0; }));
    EXPECT_TRUE(later.gotPicture);
    // The listener lives on this stack frame and the picker was given its address, so the pick is
    // withdrawn before the listener goes.
    ImagePicker::getInstance()->cancelPick(&later);
}

// --- The picked photo ----------------------------------------------------------------------------

/// The process's one off-screen GL context (null without EGL): photos are drawn for real.
host::EglOffscreenContext* glContext() {
    // Made on the first call and kept to the end of the process. A null result is kept as well, so
    // a machine without EGL is asked once.
    static std::unique_ptr<host::EglOffscreenContext> context = host::EglOffscreenContext::create();
    return context.get();
}

// Built on the Facebook fixture because one test lets a downloaded picture and a picked photo
// compete.
class PhotoTest : public FacebookAvatarTest {
protected:
    void SetUp() override {
        FacebookAvatarTest::SetUp();
        if (HasFatalFailure()) return;
        useJavaHost();
        if (HasFatalFailure()) return;
        // A skip in SetUp() keeps the test body from running, while TearDown() still runs.
        if (!glContext() || !glContext()->makeCurrent()) GTEST_SKIP() << "no EGL surfaceless context on this machine";
        auto gl = engine::GLES2RenderBackend::create(720, 960, true);
        ASSERT_NE(gl, nullptr);
        engine::Director::getInstance()->getRenderer()->setBackend(std::move(gl));
    }
    void TearDown() override {
        // The base goes first, so whatever it tears down still finds the GL backend; the backend
        // is dropped last.
        FacebookAvatarTest::TearDown();
        engine::Director::getInstance()->getRenderer()->setBackend(nullptr);
    }

    /// Taps UPLOAD and lets the host deliver `bytes` as the picked file.
    void pick(const std::vector<unsigned char>& bytes) {
        const int before = openImageCalls();
        tapNamed(RegisterScene::kUploadButtonName);
        // One tap asks the host for a picture exactly once. The count is compared with the one
        // before, so several picks in a test work.
        EXPECT_EQ(openImageCalls(), before + 1);
        deliverPickedFile(bytes);
        // The file is decoded beside the frame loop; the picture shows a frame or so later.
        ASSERT_TRUE(pumpUntil([] { return !ImagePicker::getInstance()->isFinishing(); }));
        // Two more frames bring the decoded picture onto the screen. Bytes that are no picture
        // also end the wait above, so this helper serves failed picks too.
        frames.step(2);
    }
    size_t photosShown() const {
        auto* clip = named<engine::ClippingNode>(RegisterScene::kAvatarClippingName);
        size_t count = 0;
        if (clip) {
            // Each comparison adds 0 or 1. Counting, and not merely finding one, shows whether a
            // replaced photo is still lying under the new one.
            for (engine::Node* child : clip->getChildren()) count += child->getTag() == RegisterScene::kPhotoTag;
        }
        return count;
    }
    /// The sent avatar decoded as a picture.
    engine::Image* sentPicture() {
        const std::vector<unsigned char> bytes = decoded(bodyOf("PUT", kNewUserPath));
        auto* image = new engine::Image();
        // The autorelease pool owns the picture, so a caller reads it at once and does not keep it
        // over later frames.
        image->autorelease();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), bytes.size()));
        EXPECT_EQ(image->getFileType(), engine::Image::Format::JPG);
        return image;
    }
    static engine::Color4B pixel(engine::Image* image, int x, int y) {
        // The decoder may give three or four bytes a pixel, so the number is taken from the data's
        // length: 60 × 45 pixels are 10800 bytes with alpha and 8100 without.
        const int channels = image->getDataLen() == static_cast<size_t>(image->getWidth() * image->getHeight() * 4) ? 4 : 3;
        const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * channels;
        return engine::Color4B(p[0], p[1], p[2], 255);
    }
    static bool near(const engine::Color4B& a, const engine::Color4B& b) {
        // JPEG is lossy, so each channel may be off by up to 23. Red (200, 30, 40) and white still
        // differ clearly, by 225 in green. Alpha is left out.
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    }
};

TEST_F(PhotoTest, APickedPhotoIsSentAsAJpegOnWhiteAndItsFileIsRemoved) {
    reachStep3();
    if (HasFatalFailure()) return;
    const engine::Color4B red(200, 30, 40, 255);
    // 60 × 45 pixels are a whole number of points at the test's content scale (32 × 24).
    pick(halfTransparentPng(60, 45, red));
    EXPECT_EQ(photosShown(), 1u);
    EXPECT_EQ(screen->getSelectedAvatar(), 100);
    EXPECT_FALSE(avatarButton(100)->isEnabled());
    EXPECT_TRUE(avatarButton(101)->isEnabled());

    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    engine::Image* sent = sentPicture();
    // 60 / 32 and 45 / 24 both give a scale of 1.875, so no rounding changes the size on the way.
    ASSERT_EQ(sent->getWidth(), 60);
    ASSERT_EQ(sent->getHeight(), 45);
    // The colours meet at column 30. Columns 45 and 12 lie well inside their halves, where JPEG
    // blurring at the edge does not reach.
    EXPECT_TRUE(near(pixel(sent, 45, 22), red));
    // The transparent half has to arrive as white, as JPEG has no alpha.
    EXPECT_TRUE(near(pixel(sent, 12, 22), engine::Color4B(255, 255, 255, 255)));
    // The temporary file is already gone by the time the update has reached the server.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(engine::FileUtils::getInstance()->getWritablePath() +
                                                               RegisterScene::kTempAvatarFile));
}

TEST_F(PhotoTest, ASecondPhotoReplacesTheFirstAndNothingPickedChangesNothing) {
    reachStep3();
    if (HasFatalFailure()) return;
    pick(halfTransparentPng(32, 32, engine::Color4B(200, 30, 40, 255)));
    const engine::Color4B blue(20, 40, 210, 255);
    std::vector<unsigned char> opaqueBlue(32 * 32 * 4);
    // Every pixel is opaque blue, so neither the white nor the red half of the first photo could
    // show through unnoticed.
    for (size_t i = 0; i < opaqueBlue.size(); i += 4) {
        opaqueBlue[i] = blue.r;
        opaqueBlue[i + 1] = blue.g;
        opaqueBlue[i + 2] = blue.b;
        opaqueBlue[i + 3] = 255;
    }
    pick(testsupport::makePng(32, 32, opaqueBlue));
    EXPECT_EQ(photosShown(), 1u);
    // Bytes that are no picture reach the screen as nothing: the photo stays.
    ASSERT_TRUE(ui.tap(avatarButton(103)));
    pick({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    // A failed pick must not move the choice to the own picture, which a successful one does.
    EXPECT_EQ(screen->getSelectedAvatar(), 103);
    // Going back to the own picture finds the blue photo still there, without a new pick.
    ASSERT_TRUE(ui.tap(avatarButton(100)));

    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    engine::Image* sent = sentPicture();
    // Columns 4 and 28 lie in the two halves of the first photo, white and red there; both have to
    // be blue now.
    EXPECT_TRUE(near(pixel(sent, 4, 16), blue));
    EXPECT_TRUE(near(pixel(sent, 28, 16), blue));
}

TEST_F(PhotoTest, ABigPhotoKeepsTheFramesComingAndIsSentAtTheSizeItIsShown) {
    reachStep3();
    if (HasFatalFailure()) return;
    // 4096 × 4096 green.
    const int side = 4096;
    // 4096 * 4096 * 4 bytes are 64 MiB, enough for decoding on the frame loop to show as a long
    // frame.
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 30;
        rgba[i + 1] = 190;
        rgba[i + 2] = 60;
        rgba[i + 3] = 255;
    }
    const std::vector<unsigned char> png = testsupport::makePng(side, side, rgba);
    // The steps of pick() are spelled out here because its own wait would pump the frames without
    // timing them.
    tapNamed(RegisterScene::kUploadButtonName);
    deliverPickedFile(png);
    testsupport::FrameTimer timer;
    // The limit of 2000 rounds, each with a sleep of 5 ms, ends the loop after ten seconds or more
    // if the picker does not finish.
    for (int i = 0; i < 2000 && ImagePicker::getInstance()->isFinishing(); ++i) {
        // Only the frame is timed; the sleep that leaves the decoder some time is outside the
        // measurement.
        timer.time([this] { frames.step(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    frames.step(2);
    EXPECT_LT(timer.longestMs(), 50.0) << "a frame waited for the photo";
    ASSERT_EQ(photosShown(), 1u);

    // What the player sees of the photo: its sprite's size inside the avatar, in pixels.
    auto* clip = named<engine::ClippingNode>(RegisterScene::kAvatarClippingName);
    engine::Node* photo = clip->getChildByTag(RegisterScene::kPhotoTag);
    const float pixelsPerPoint = engine::Director::getInstance()->getContentScaleFactor();
    // Points times the sprite's scale times pixels per point: 100 points at scale 0.5 and 1.875
    // pixels per point would be 93.75 pixels.
    const float shownWide = photo->getContentSize().width * photo->getScale() * pixelsPerPoint;
    const float shownHigh = photo->getContentSize().height * photo->getScale() * pixelsPerPoint;

    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    engine::Image* sent = sentPicture();
    // Rounding to whole points and then to whole pixels may cost one of each, which is 2.875
    // pixels at a scale of 1.875.
    EXPECT_NEAR(sent->getWidth(), shownWide, pixelsPerPoint + 1.f);
    EXPECT_NEAR(sent->getHeight(), shownHigh, pixelsPerPoint + 1.f);
    EXPECT_LT(sent->getWidth(), 512) << "not the full-size photo";
    EXPECT_TRUE(near(pixel(sent, sent->getWidth() / 2, sent->getHeight() / 2), engine::Color4B(30, 190, 60, 255)));
}

TEST_F(PhotoTest, AFacebookPictureArrivingAfterAPhotoDoesNotReplaceIt) {
    // Long enough for the photo to be picked while the download is still held back by the server.
    servePicture(std::chrono::milliseconds(600));
    reachFacebookStep3();
    if (HasFatalFailure()) return;
    const engine::Color4B green(30, 190, 60, 255);
    pick(halfTransparentPng(40, 40, green));
    ASSERT_TRUE(pictures.waitForRequests(1, std::chrono::seconds(5)));
    // Twice the server's delay, so the late picture has arrived and had frames to be handled
    // before the completion.
    pumpFor(std::chrono::milliseconds(1200));

    backend.on("PUT", kNewUserPath, ScriptedAnswer::noBody(204));
    acceptTerms();
    completeAndWait();
    // Names the wrong outcome directly: the downloaded file sent instead of the photo.
    EXPECT_NE(decoded(bodyOf("PUT", kNewUserPath)), picture);
    engine::Image* sent = sentPicture();
    // Column 30 lies in the coloured right half of the photo, which begins at column 20.
    EXPECT_TRUE(near(pixel(sent, 30, 20), green));
}

}  // namespace
}  // namespace registertest
