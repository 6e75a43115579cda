// Registration through Facebook, with the two JSON texts it reads from outside: the country list
// ("images/ui/flags/flags.json") and the Facebook profile the Graph request "/me" answers. The
// registration screen is shown, its Facebook button tapped (the offline agent answers the log-in
// and the Graph request from the input), and, when step 2 is reached, a user name and maybe an
// e-mail address are typed, a country picked from the picker and Next tapped; the account
// request is answered with no answer.
//
// Invariants: nothing crashes; the screen's countries are the file's objects, in order, each with
// its three texts (a missing or non-text member as ""); step 2 comes exactly when the log-in and
// the Graph request succeed and the profile is a JSON object; the account request is a JSON
// object that carries the profile's names and id, the first byte of its gender, the picked
// country's code (or no country) and the typed user name, exactly.
//
//   input: a byte of outcomes (bit 0: the log-in fails, bit 1: the Graph request fails, bit 2: an
//          e-mail is typed), a byte choosing the country row, then the country list, the
//          profile, the user name and the e-mail address (each a text: 16-bit length, bytes).
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "ApiManager.h"
#include "CountryInfo.h"
#include "FuzzSupport.h"
#include "GameConfig.h"
#include "Helpers/PopupLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Scenes/RegisterScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/NodeFinder.h"
#include "engine/testing/UiHarness.h"
#include "engine/ui/EditBox.h"
#include "plugins/FacebookAgent.h"
#include "plugins/OfflineScript.h"
#include "plugins/PluginManager.h"

namespace {

std::string memberText(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// The country list as the file holds it, read here on its own.
std::vector<CountryInfo> countriesOf(const std::string& text) {
    std::vector<CountryInfo> countries;
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsArray()) return countries;
    for (const rapidjson::Value& entry : document.GetArray()) {
        if (entry.IsObject()) {
            countries.emplace_back(memberText(entry, "name"), memberText(entry, "alpha-2"), memberText(entry, "country-code"));
        }
    }
    return countries;
}

template <typename T>
T* named(engine::Node* root, const std::string& name) {
    return dynamic_cast<T*>(engine::NodeFinder::findByName(root, name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    static bool configured = false;
    const std::string folder = fuzz::workDir() + "register/";
    if (!configured) {
        configured = true;
        fuzz::searchFirst(folder);
        GameConfig::getInstance()->loadFromString(
            "{\"apiBaseUrl\": \"http://backend.invalid\", \"placeholderEmailDomain\": \"users.invalid\"}", "fuzz");
        engine::network::HttpClient::getInstance()->setScheduler(engine::Director::getInstance()->getScheduler());
    }
    fuzz::Reader in(data, size);
    const uint8_t outcomes = in.byte();
    const uint8_t row = in.byte();
    const std::string flags = in.text();
    const std::string profileText = in.text();
    const std::string name = in.text();
    const std::string email = in.text();
    fuzz::writeFile(folder + "images/ui/flags/flags.json", reinterpret_cast<const uint8_t*>(flags.data()), flags.size());

    plugin::OfflineScript script;
    plugin::OfflineScript::FacebookLogin login;
    login.code = (outcomes & 1) ? plugin::FacebookAgent::kFailed : plugin::FacebookAgent::kSuccess;
    login.userId = "fb-1001";
    login.accessToken = "fb-token";
    script.setFacebookLogin(login);
    plugin::OfflineScript::GraphAnswer graph;
    graph.code = (outcomes & 2) ? plugin::FacebookAgent::kFailed : plugin::FacebookAgent::kSuccess;
    graph.json = profileText;
    script.setGraphAnswer("/me", plugin::OfflineScript::kAnyMethod, graph);
    plugin::PluginManager::getInstance()->setScript(script);

    std::vector<std::string> bodies;
    engine::network::HttpClient::setResponder(
        [&bodies](const engine::network::HttpRequest& request, long& code, std::string& body) {
            bodies.emplace_back(request.getRequestData() ? request.getRequestData() : "", request.getRequestDataSize());
            code = 0;
            body.clear();
        });

    engine::Scene* scene = RegisterScene::createScene();
    FUZZ_CHECK(scene != nullptr);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    engine::FrameDriver frames;
    engine::InputInjector input(&frames);
    engine::UiHarness ui(input);
    frames.step(2);
    auto* screen = dynamic_cast<RegisterScene*>(scene->getChildren().front());
    FUZZ_CHECK(screen != nullptr);

    const std::vector<CountryInfo> expected = countriesOf(flags);
    const std::vector<CountryInfo>& countries = screen->getCountries();
    FUZZ_CHECK(countries.size() == expected.size());
    for (size_t i = 0; i < countries.size(); ++i) {
        FUZZ_CHECK(countries[i].name == expected[i].name && countries[i].alpha2 == expected[i].alpha2 &&
                   countries[i].countryCode == expected[i].countryCode);
    }

    ui.tapItemNamed(scene, RegisterScene::kFacebookButtonName);
    // The agent answers on its threads; each answer is handed to the main thread.
    for (int i = 0; i < 8; ++i) {
        plugin::FacebookAgent::getInstance()->waitForWorkers();
        frames.step();
    }
    rapidjson::Document profile;
    profile.Parse<rapidjson::kParseIterativeFlag>(profileText.c_str(), profileText.size());
    const bool profileRead = !(outcomes & 3) && !profile.HasParseError() && profile.IsObject();
    FUZZ_CHECK((screen->getStep() == 2) == profileRead);
    FUZZ_CHECK(screen->isFacebookRegistration() == profileRead);

    if (profileRead) {
        frames.advance(0.4f);
        auto* nameField = named<engine::ui::EditBox>(scene, RegisterScene::kFacebookUsernameFieldName);
        FUZZ_CHECK(nameField != nullptr);
        engine::UiHarness::typeInto(nameField, name);
        if (outcomes & 4) {
            if (auto* emailField = named<engine::ui::EditBox>(scene, RegisterScene::kEmailFieldName)) {
                engine::UiHarness::typeInto(emailField, email);
            }
        }
        // The picker: the row of the input's choice, when the list has one.
        int picked = -1;
        if (!countries.empty()) {
            screen->didClickChooseCountry();
            frames.advance(0.4f);
            PopupLayer* popup = screen->getCountryPopup();
            auto* table = popup ? dynamic_cast<CustomTableView*>(
                                      engine::NodeFinder::findByName(popup, RegisterScene::kCountryTableName))
                                : nullptr;
            FUZZ_CHECK(table != nullptr);
            const long index = static_cast<long>(row % countries.size());
            if (engine::TableViewCell* cell = table->cellAtIndex(index)) {
                screen->tableCellTouched(table, cell);
                picked = static_cast<int>(index);
            }
            frames.advance(0.4f);
        }
        FUZZ_CHECK(screen->getSelectedCountry() == picked || picked < 0);
        const std::string typedName = nameField->getText();
        ui.tapItemNamed(scene, RegisterScene::kNextButtonName);
        frames.step(2);
        if (!bodies.empty()) {
            rapidjson::Document body;
            body.Parse(bodies.front().c_str(), bodies.front().size());
            FUZZ_CHECK(!body.HasParseError() && body.IsObject());
            FUZZ_CHECK(memberText(body, "firstname") == memberText(profile, "first_name"));
            FUZZ_CHECK(memberText(body, "lastname") == memberText(profile, "last_name"));
            FUZZ_CHECK(memberText(body, "facebook_uid") == memberText(profile, "id"));
            FUZZ_CHECK(memberText(body, "gender") == memberText(profile, "gender").substr(0, 1));
            FUZZ_CHECK(memberText(body, "facebook_access_token") == "fb-token");
            FUZZ_CHECK(memberText(body, "username") == typedName);
            const std::string code = screen->getSelectedCountry() >= 0
                                         ? countries[static_cast<size_t>(screen->getSelectedCountry())].countryCode
                                         : std::string();
            FUZZ_CHECK(body.HasMember("country") == !code.empty());
            if (!code.empty()) FUZZ_CHECK(memberText(body, "country") == code);
        }
    }

    fuzz::endScenes();
    engine::network::HttpClient::setResponder(nullptr);
    ApiManager::waitForListWorkers(std::chrono::seconds(5));
    plugin::FacebookAgent::destroyInstance();
    ApiManager::destroyInstance();
    fuzz::drainAutorelease();
    return 0;
}
