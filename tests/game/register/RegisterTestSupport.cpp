/*
 * Drives the registration screens the way a player and the Java host would, so that tests read as
 * a list of steps. Input goes through real fields, menu items and injected touches, answers come
 * from a scripted loopback back end, and frames are pumped by hand until the screen reacts. The
 * step helpers build on one another: submitting step 1 leads to step 2, and creating the account
 * leads to step 3. Each ends its own function on a failed assertion but not its caller, so longer
 * chains look at HasFatalFailure() before they go on.
 */
#include "RegisterTestSupport.h"

#include <jni.h>

#include <thread>

#include "ChipsCatalogue.h"
#include "Helpers/PopupLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "ImagePicker.h"
#include "STValueMapFromJSON.h"
#include "Scenes/RegisterScene.h"
#include "TestJavaVm.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/TableViewCell.h"
#include "engine/ui/EditBox.h"
#include "host/bridge/JniHelper.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreService.h"

using host::JniHelper;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace registertest {

void ScreenTest::SetUp() {
    // The Facebook agent goes before the plug-ins it would call are rebuilt.
    plugin::FacebookAgent::destroyInstance();
    GameFixture::SetUp();
}

void ScreenTest::TearDown() {
    // The base teardown runs while the bridge still holds the VM. Only the bridge's pointer is
    // cleared afterwards; the VM itself keeps running, since it is started once per process.
    GameFixture::TearDown();
    if (javaHost) JniHelper::setJavaVM(nullptr);
}

void ScreenTest::startStore() {
    testsupport::ChipsCatalogue assets;
    store::StoreService::getInstance()->startStoreService(&assets);
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&storeBridge);
}

void ScreenTest::stopStore() {
    // The handler comes off while the service and its dispatcher still exist; after
    // destroyInstance() there would be no dispatcher of this run left to remove it from.
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&storeBridge);
    store::StoreService::destroyInstance();
}

void ScreenTest::releasePlugins() { plugin::FacebookAgent::destroyInstance(); }

void ScreenTest::useJavaHost() {
    JavaVM* vm = testsupport::startJavaVM(PENNIVO_TEST_JAVA_CLASSPATH);
    ASSERT_NE(vm, nullptr) << "the Java VM did not start";
    JniHelper::setJavaVM(vm);
    // Set straight after the hand-over, so that TearDown clears the bridge even when an assertion
    // below ends this function early.
    javaHost = true;
    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    for (const char* name : {"com/quorvane/helpers/AndroidBridge", ImagePicker::kActivityClass}) {
        jclass standIn = env->FindClass(name);
        ASSERT_NE(standIn, nullptr) << name << " is not on the class path";
        // The records are static Java state and the VM outlives a single test, so without this
        // call the counts and page views of an earlier test would show up in this one.
        env->CallStaticVoidMethod(standIn, env->GetStaticMethodID(standIn, "reset", "()V"));
        ASSERT_FALSE(JniHelper::clearException(env));
        env->DeleteLocalRef(standIn);
    }
}

std::string ScreenTest::lastPageView() {
    // The two placeholder texts keep a missing VM apart from a page view that was never recorded,
    // and make a failed comparison readable.
    JNIEnv* env = JniHelper::getEnv();
    if (!env) return "<no VM>";
    jclass bridge = env->FindClass("com/quorvane/helpers/AndroidBridge");
    auto value = static_cast<jstring>(
        env->GetStaticObjectField(bridge, env->GetStaticFieldID(bridge, "lastPageView", "Ljava/lang/String;")));
    std::string text = value ? JniHelper::jstring2string(env, value) : "<null>";
    // Native code called from a test does not return to Java, so local references would pile up on
    // this thread unless they are deleted by hand.
    if (value) env->DeleteLocalRef(value);
    env->DeleteLocalRef(bridge);
    return text;
}

int ScreenTest::openImageCalls() {
    JNIEnv* env = JniHelper::getEnv();
    // -1 cannot be a real count, so a test expecting 0 calls fails when no VM is there instead of
    // passing by accident.
    if (!env) return -1;
    jclass activity = env->FindClass(ImagePicker::kActivityClass);
    const int calls = env->GetStaticIntField(activity, env->GetStaticFieldID(activity, "openImageCalls", "I"));
    env->DeleteLocalRef(activity);
    return calls;
}

void ScreenTest::deliverPickedFile(const std::vector<unsigned char>& bytes) {
    std::thread hostThread([&bytes] {
        // A JNIEnv belongs to one thread, so it is fetched inside the new one. The assertion below
        // leaves only the lambda, yet it still marks the test as failed.
        JNIEnv* env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
        Java_com_quorvane_pennivo_AppActivity_ImagePickerResult(env, nullptr, array);
        env->DeleteLocalRef(array);
    });
    // Joining keeps `bytes` alive for the lambda, which holds it by reference, and means the
    // native result function has returned before the test goes on.
    hostThread.join();
}

void ScreenTest::type(const std::string& name, const std::string& text) {
    auto* field = named<engine::ui::EditBox>(name);
    ASSERT_NE(field, nullptr) << name;
    // Cleared first, so the typed text replaces the old one; with an empty `text` the field is
    // simply left empty.
    field->setText("");
    if (!text.empty()) {
        ASSERT_TRUE(engine::UiHarness::typeInto(field, text)) << name;
    }
}

void ScreenTest::tapNamed(const std::string& name) {
    auto* item = named<engine::MenuItem>(name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(ui.tap(item)) << name;
}

bool ScreenTest::shows(const std::string& name, const std::string& text) {
    auto* shown = named<engine::Label>(name);
    // A missing label, a hidden one and a different text all give false, so a false result alone
    // does not tell which it was.
    return shown && shown->isVisible() && shown->getString() == text;
}

engine::ValueMap ScreenTest::bodyOf(const std::string& method, const std::string& path, size_t index) const {
    const auto sent = requestsTo(method, path);
    // `index` counts from 0. Asking for a request that was not sent gives an empty map, so a test
    // that needs one should also check a value in it.
    if (index >= sent.size()) return engine::ValueMap();
    return STValueMapFromJSON::getValueMapFromJsonString(sent[index].body);
}

void ScreenTest::scriptFacebook(int loginCode, const std::string& userId, int graphCode, const std::string& graphJson) {
    // Works on a copy of the current script and puts it back whole, so answers scripted earlier
    // for other calls are kept.
    plugin::OfflineScript script = plugin::PluginManager::getInstance()->getScript();
    plugin::OfflineScript::FacebookLogin login;
    login.code = loginCode;
    login.userId = userId;
    login.accessToken = "fb-token";
    script.setFacebookLogin(login);
    plugin::OfflineScript::GraphAnswer graph;
    graph.code = graphCode;
    graph.json = graphJson;
    script.setGraphAnswer("/me", plugin::OfflineScript::kAnyMethod, graph);
    plugin::PluginManager::getInstance()->setScript(script);
}

void RegisterTest::SetUp() {
    ScreenTest::SetUp();
    // A failed assertion in the base SetUp returns only from there; this stops the scene from
    // being built on a half-made fixture.
    if (HasFatalFailure()) return;
    runScene(RegisterScene::createScene());
    screen = dynamic_cast<RegisterScene*>(runningRoot());
    ASSERT_NE(screen, nullptr);
}

void RegisterTest::submitStep1(const std::string& name, const std::string& password) {
    // The outcome is not checked here, so tests can use this for names and passwords that must be
    // refused as well.
    type(RegisterScene::kUsernameFieldName, name);
    type(RegisterScene::kPasswordFieldName, password);
    tapNamed(RegisterScene::kUsernameButtonName);
}

void RegisterTest::reachStep2(const std::string& name, const std::string& password) {
    submitStep1(name, password);
    ASSERT_EQ(screen->getStep(), 2);
    // The step number changes before the slide is over. 0.4 s is 24 frames at 1/60 s, after which
    // the step's items can be tapped where they belong.
    frames.advance(0.4f);
}

void RegisterTest::createAccount() {
    // The answer is scripted before the tap, because the tap sends the request. The reply comes
    // back over a real connection, so step 3 has to be waited for.
    backend.on("POST", kUsersPath, ScriptedAnswer::json(200, TestBackend::sessionBody("new-access", "new-refresh", kNewUserId)));
    tapNamed(RegisterScene::kNextButtonName);
    ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 3; }));
    frames.advance(0.4f);
}

void RegisterTest::reachStep3() {
    reachStep2();
    if (HasFatalFailure()) return;
    createAccount();
}

void RegisterTest::chooseCountry(long index) {
    tapNamed(RegisterScene::kCountryItemName);
    frames.advance(0.4f);
    tapCountryRow(index);
}

void RegisterTest::tapCountryRow(long index) {
    ASSERT_NE(screen->getCountryPopup(), nullptr);
    ASSERT_TRUE(screen->getCountryPopup()->isVisible());
    auto* table = dynamic_cast<CustomTableView*>(find(screen->getCountryPopup(), RegisterScene::kCountryTableName));
    ASSERT_NE(table, nullptr);
    engine::TableViewCell* cell = table->cellAtIndex(index);
    // The table gives no cell for a row outside its view, and this helper does not scroll, so
    // `index` has to be a row already showing.
    ASSERT_NE(cell, nullptr) << "row " << index << " is not shown";
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // Aims at half the visible width and 30 points above the cell's origin: with a width of 384
    // that is (192, 30) in the cell. The tap is then injected as a frame pixel, so it takes the
    // same path as a real touch.
    const engine::Vec2 centre = cell->convertToWorldSpace(engine::Vec2(0.5f * size.width, 30.f));
    input.tap(engine::InputInjector::framePixelFor(centre));
    frames.step();
}

void RegisterTest::acceptTerms() {
    // The box is a toggle, so a second call would untick it again.
    tapNamed(RegisterScene::kTermsToggleName);
}

engine::MenuItem* RegisterTest::avatarButton(int tag) const {
    auto* menu = named<engine::Menu>(RegisterScene::kAvatarMenuName);
    // Null when the menu is missing, when no child has `tag`, or when that child is not a menu
    // item.
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

}  // namespace registertest
