#pragma once

// The fixture of the registration, password-recovery and web page screens' tests: the game
// fixture with the offline plug-ins (the scriptable Facebook agent), the chips store, a
// loopback test back end the real client talks to, and, for the tests that need the host,
// the Java VM with the stand-ins of the host's helper class and activity. Frames are 1/60 s.

#include <string>
#include <vector>

#include "GameFixture.h"
#include "IAPEventHandler.h"
#include "engine/base/Value.h"

class RegisterScene;

namespace engine {
class Label;
class MenuItem;
class Node;
namespace ui {
class EditBox;
}  // namespace ui
}  // namespace engine

namespace registertest {

/// The user id the test back end gives a created account.
constexpr int kNewUserId = 7;
constexpr const char* kUsersPath = "/api/users";
constexpr const char* kNewUserPath = "/api/users/7";

class ScreenTest : public testsupport::GameFixture {
protected:
    ScreenTest() : GameFixture("register") {}

    void SetUp() override;
    void TearDown() override;
    void startStore() override;
    void stopStore() override;
    void releasePlugins() override;

    /// Starts the Java VM (once per process) and hands it to the host bridge; the stand-ins'
    /// records are reset. Fails the test when the VM cannot start.
    void useJavaHost();
    /// The helper stand-in's last page view ("<null>" when none).
    std::string lastPageView();
    /// How often the native side asked the activity stand-in to open its picker.
    int openImageCalls();
    /// Hands `bytes` to the picker's native result from a host thread, as the activity does.
    void deliverPickedFile(const std::vector<unsigned char>& bytes);

    /// The descendant of the running root named `name` as a `T`, or null.
    template <typename T>
    static T* named(const std::string& name) {
        return dynamic_cast<T*>(find(runningRoot(), name));
    }
    /// Replaces the text of the field named `name` by `text`, typed as a player would.
    void type(const std::string& name, const std::string& text);
    /// Taps the menu item named `name` in the running scene; fails the test when there is none.
    void tapNamed(const std::string& name);
    /// True when the label named `name` is visible and shows `text`.
    static bool shows(const std::string& name, const std::string& text);
    /// The JSON body of the `index`th request of `method` to `path`.
    engine::ValueMap bodyOf(const std::string& method, const std::string& path, size_t index = 0) const;
    /// Scripts the Facebook agent: the log-in answer and the "/me" Graph answer.
    void scriptFacebook(int loginCode, const std::string& userId, int graphCode, const std::string& graphJson);

    IAPEventHandler storeBridge;
    bool javaHost = false;
};

/// The registration screen shown, with the helpers that walk its steps.
class RegisterTest : public ScreenTest {
protected:
    void SetUp() override;

    /// Types the step-1 fields and taps "Register with username".
    void submitStep1(const std::string& name, const std::string& password);
    /// Step 1 with a good name and password, then step 2 shown after the slide.
    void reachStep2(const std::string& name = "newbie", const std::string& password = "secret99");
    /// Scripts a successful creation, taps Next and waits for step 3.
    void createAccount();
    /// Step 1, step 2 and the account: the user-name road up to step 3.
    void reachStep3();
    /// Opens the country picker and taps the row of `index`.
    void chooseCountry(long index);
    /// Taps the row of `index` in the open country picker.
    void tapCountryRow(long index);
    /// Ticks the terms box.
    void acceptTerms();
    /// The avatar button of `tag` on step 3.
    engine::MenuItem* avatarButton(int tag) const;

    RegisterScene* screen = nullptr;
};

}  // namespace registertest
