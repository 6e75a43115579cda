// The client core: stored session, profile request and merge, log-out and the delegates.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "AdsManager.h"
#include "ClientTestSupport.h"
#include "Constants.h"
#include "GameConfig.h"
#include "UserInfo.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "plugins/PluginManager.h"
#include "store/StoreInventory.h"

using namespace clienttest;
using engine::Value;
using engine::ValueMap;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

const char* const kAccess = "acc-SECRET-1";
const char* const kRefresh = "ref-SECRET-1";

// A profile answer with the usual members and `extra` members appended (",\"k\": v").
std::string profileBody(const std::string& extra = "") {
    // The chips are text here while rank and score are numbers, and the tests rely on both forms.
    // Since `extra` goes in right before the closing brace, it has to start with a comma.
    return R"({"id": 5, "username": "bob", "firstname": "Bob", "lastname": "Stone", "country": "826",)"
           R"( "avatar": "https://pics.example/bob.png", "email": "bob@mail.example", "gender": "m",)"
           R"( "rank": 3, "score": 1500, "chips": "120", "advertisement": true)" +
           extra + "}";
}

// Returns the permission bits, or -1 if the file cannot be read by stat. No real mode equals -1,
// so a file that is not there fails the comparison too.
int fileMode(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return -1;
    // The mask removes the file type: a regular file's 0100600 becomes 0600.
    return static_cast<int>(info.st_mode & 0777);
}

}  // namespace

// Tests start signed out and call signIn() themselves when they need a session. Most then run a
// scripted profile answer through fetchProfile() and compare the four places it can reach: the
// profile in memory, User.plist, the store balances and the delegate calls.
class SessionTest : public ClientTest {
protected:
    // Asks for the profile and waits until its answer was handled.
    void fetchProfile(const ScriptedAnswer& answer) {
        backend.on("GET", "/api/users/5", answer);
        // The count is taken before the call, so the helper also works after earlier requests in
        // the same test.
        size_t before = backend.requestCount();
        api()->getUserInfo();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(pumpUntilRequests(before + 1));
    }
};

TEST_F(SessionTest, AFirstStartIsSignedOutAndSavesAnEmptyProfile) {
    EXPECT_FALSE(api()->isLoggedIn());
    // An id of 0 means that nobody has signed in yet, whereas a log-out leaves -1.
    EXPECT_EQ(api()->getApiUserId(), 0);
    EXPECT_TRUE(api()->getUser().empty());
    EXPECT_EQ(api()->getUserChips(), 0);
    EXPECT_FALSE(api()->hasLocalProducts());

    api()->saveData();
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable("User.plist")));
    EXPECT_TRUE(readPlist("User.plist").empty());
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // The odd defaults 99 and "unset" would come back if the keys were not there, so these checks
    // show that saveData() writes them even without a session.
    EXPECT_EQ(settings->getIntegerForKey("PennivoUDApiUserId", 99), 0);
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiAccessToken", "unset"), "");
}

TEST_F(SessionTest, TheSessionAndTheProfileSurviveARestartInOwnerOnlyFiles) {
    signIn(kAccess, kRefresh, 5);
    EXPECT_TRUE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    ASSERT_EQ(api()->getUser().at("username"), Value("bob"));

    restartClient();
    EXPECT_TRUE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), 5);
    EXPECT_EQ(api()->getUser().at("firstname"), Value("Bob"));
    EXPECT_EQ(api()->getUser().at("rank"), Value(3));
    // A whole number such as 1500 could come back from the file as an integer, so the type is
    // checked as well as the presence.
    EXPECT_EQ(api()->getUser().at("score").getType(), Value::Type::DOUBLE);
    // The restored token is the one the next request carries.
    backend.clearRequests();
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    EXPECT_EQ(backend.requests().back().header("Authorization"), std::string("Bearer ") + kAccess);

    // Mode 0600 lets only the owner read and write. The settings file holds both tokens, so it
    // needs this as much as the profile does.
    EXPECT_EQ(fileMode(writable("User.plist")), 0600);
    EXPECT_EQ(fileMode(engine::UserDefault::getFilePath()), 0600);
}

// The profile file cannot hold a NUL: the profile keeps each text up to its first NUL (as the
// lists keep theirs), so what a restart reads back is the profile as it was.
TEST_F(SessionTest, ProfileTextsAreKeptUpToAnyNulSoARestartReadsBackTheSameProfile) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, R"({"id": 5, "username": "bob\u0000by", "firstname": "\u0000Bob",)"
                                           R"( "lastname": "St\u0000one", "country": "826\u0000", "gender": "m"})"));
    struct Case {
        const char* key;
        const char* kept;
    };
    for (const Case& c : {Case{"username", "bob"}, Case{"firstname", ""}, Case{"lastname", "St"}, Case{"country", "826"},
                          Case{"gender", "m"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(api()->getUser().at(c.key), Value(c.kept));
    }
    const UserProfile before = api()->getUser();
    restartClient();
    EXPECT_EQ(api()->getUser(), before);

    // The name a registration puts into the profile before it sends.
    UserInfo info;
    info.username = std::string("new\0bie", 7);
    info.password = "secret99";
    api()->createUser(info);
    EXPECT_EQ(api()->getUser().at("username"), Value("new"));
}

TEST_F(SessionTest, TheProfileRequestIsAnAuthorisedGetWithFifteenSecondTimeOuts) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    ASSERT_EQ(backend.requestCount(), 1u);
    const testbackend::RecordedRequest request = backend.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/users/5");
    EXPECT_EQ(clientHeaders(request),
              (std::vector<std::string>{"Content-Type: application/json", std::string("Authorization: Bearer ") + kAccess}));
    EXPECT_EQ(request.body, "");
    // The time-outs are set on the shared HttpClient and not on the request, so they are read
    // there after the call.
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForConnect(), 15);
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForRead(), 15);
    EXPECT_TRUE(logContains("RESPONSE GET USER INFO: {"));
    EXPECT_TRUE(logContains("SUCCEED GET USER INFO"));
    // The profile call logs no line at its start, unlike the token refresh.
    EXPECT_FALSE(logContains("STARTING GET USER INFO"));
}

TEST_F(SessionTest, AProfileAnswerIsMergedSavedAndReportedWithTheChips) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    const UserProfile& user = api()->getUser();
    EXPECT_EQ(user.at("firstname"), Value("Bob"));
    EXPECT_EQ(user.at("lastname"), Value("Stone"));
    EXPECT_EQ(user.at("country"), Value("826"));
    EXPECT_EQ(user.at("avatar"), Value("https://pics.example/bob.png"));
    EXPECT_EQ(user.at("username"), Value("bob"));
    EXPECT_EQ(user.at("email"), Value("bob@mail.example"));
    EXPECT_EQ(user.at("gender"), Value("m"));
    EXPECT_EQ(user.at("rank"), Value(3));
    EXPECT_EQ(user.at("id"), Value(5));
    EXPECT_EQ(user.at("score").getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(user.at("score").asDouble(), 1500.0);
    // The text "120" becomes a number that is kept beside the profile and copied to the store, and
    // the two balances have to agree.
    EXPECT_EQ(api()->getUserChips(), 120);
    EXPECT_EQ(balance("currency_chips"), 120);
    // Comparing the whole map catches a member that was merged in memory but not saved.
    EXPECT_EQ(readPlist("User.plist"), user);
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"didUpdateUserChips"});
    EXPECT_DOUBLE_EQ(recorder.calls[0].chips, 120.0);
    // Delegates are called on the main thread, so their code may rely on that.
    EXPECT_EQ(recorder.calls[0].thread, mainThread);
}

TEST_F(SessionTest, MissingMembersKeepOrClearTheProfileAsEachFieldSays) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    // Without this the call for the first answer would be counted with that of the second.
    recorder.calls.clear();
    // Only the id arrives now: texts are kept, country and e-mail cleared, score the integer 0,
    // rank kept, chips 0.
    fetchProfile(ScriptedAnswer::json(200, R"({"id": 5})"));
    const UserProfile& user = api()->getUser();
    EXPECT_EQ(user.at("firstname"), Value("Bob"));
    EXPECT_EQ(user.at("lastname"), Value("Stone"));
    EXPECT_EQ(user.at("avatar"), Value("https://pics.example/bob.png"));
    EXPECT_EQ(user.at("username"), Value("bob"));
    EXPECT_EQ(user.at("gender"), Value("m"));
    EXPECT_EQ(user.at("rank"), Value(3));
    EXPECT_EQ(user.at("country"), Value(""));
    EXPECT_EQ(user.at("email"), Value(""));
    EXPECT_EQ(user.at("score"), Value(0));
    EXPECT_EQ(user.at("score").getType(), Value::Type::INTEGER);
    EXPECT_EQ(api()->getUserChips(), 0);
    // A profile without chips does not mean "unchanged": the balance falls from 120 to 0 in the
    // store as well, and the delegate is told so.
    EXPECT_EQ(balance("currency_chips"), 0);
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"didUpdateUserChips"});
    EXPECT_DOUBLE_EQ(recorder.calls[0].chips, 0.0);
}

TEST_F(SessionTest, ChipsAndEMailValuesMapAsTheBackEndMeansThem) {
    // One row: the members put into the answer, then the chips and the e-mail address expected
    // from them.
    struct Case {
        const char* members;
        int chips;
        const char* email;
    };
    // Chips may be text or a number. Fractions are cut, so "12.9" gives 12; text that is no number
    // gives 0; and "99999999999" stops at the largest int. An address is cleared only if it is
    // exactly the user name followed by "@users.invalid", so "BOB@..." and the longer
    // "...invalid.org" are kept.
    const Case cases[] = {
        {R"("chips": "12.9", "email": "bob@users.invalid")", 12, ""},
        {R"("chips": "0", "email": "")", 0, ""},
        {R"("chips": "250", "email": "BOB@users.invalid")", 250, "BOB@users.invalid"},
        {R"("chips": 40, "email": "x@y.z")", 40, "x@y.z"},
        {R"("chips": "lots", "email": "bob@users.invalid.org")", 0, "bob@users.invalid.org"},
        {R"("chips": "99999999999", "email": "a@b.c")", 2147483647, "a@b.c"},
    };
    signIn(kAccess, kRefresh, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // The user name stays "bob" in every row because the placeholder address is built from it.
        fetchProfile(ScriptedAnswer::json(200, std::string(R"({"username": "bob", )") + c.members + "}"));
        EXPECT_EQ(api()->getUserChips(), c.chips);
        EXPECT_EQ(api()->getUser().at("email"), Value(c.email));
        backend.clearScript();
    }
}

TEST_F(SessionTest, ThePlaceholderAddressIsComparedWithTheNewUserName) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, R"({"username": "old"})"));
    // Name and address change in one answer. Compared with the stored "old", the address would
    // look real and be kept, so the new name has to be taken over before the address is judged.
    fetchProfile(ScriptedAnswer::json(200, R"({"username": "new", "email": "new@users.invalid"})"));
    EXPECT_EQ(api()->getUser().at("email"), Value(""));
}

TEST_F(SessionTest, TheAdvertisementFlagDrivesTheStoredFlagTheBannerAndTheNoAdsGood) {
    AdsManager* ads = AdsManager::getInstance();
    ads->init();
    // The flag starts as true so that the first answer has something to change.
    engine::UserDefault::getInstance()->setBoolForKey(kUDUserHasAds, true);
    signIn(kAccess, kRefresh, 5);
    // A build may have no ads plugin. The banner can then not be shown, so that check is made only
    // with one.
    const bool withPlugin = ads->getAdsPlugin() != nullptr;
    ads->showBannerAd();
    if (withPlugin) {
        EXPECT_TRUE(ads->isBannerShown());
    }

    fetchProfile(ScriptedAnswer::json(200, R"({"advertisement": false})"));
    // The default is the opposite of the expected value, here and below, so a key that was never
    // written fails the check.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey(kUDUserHasAds, true));
    // The good is the reverse of the flag: no advertisement means owning one "no_ads", and
    // advertisement takes it away again.
    EXPECT_EQ(balance("no_ads"), 1);
    EXPECT_FALSE(ads->isBannerShown());
    backend.clearScript();

    fetchProfile(ScriptedAnswer::json(200, R"({"advertisement": true})"));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(kUDUserHasAds, false));
    EXPECT_EQ(balance("no_ads"), 0);
    backend.clearScript();

    // Not a JSON boolean: the flag and the good stay.
    fetchProfile(ScriptedAnswer::json(200, R"({"advertisement": "false"})"));
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(kUDUserHasAds, false));
    EXPECT_EQ(balance("no_ads"), 0);
}

TEST_F(SessionTest, FailedOrMalformedProfileAnswersChangeNothingAndCrashNothing) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    // This has to be a copy, since a reference to the live profile would change along with it and
    // always compare equal.
    const UserProfile before = api()->getUser();
    recorder.calls.clear();
    // The list covers refused statuses, a body that is no JSON, an array in place of an object, an
    // empty body and a lost connection. The 401 names another error than "invalid_grant", so it
    // starts no token refresh.
    const ScriptedAnswer silent[] = {
        ScriptedAnswer::json(500, TestBackend::errorBody("server", "Boom")),
        ScriptedAnswer::json(401, TestBackend::errorBody("password", "Nope")),
        ScriptedAnswer::json(200, "not json"),
        ScriptedAnswer::json(200, "[1, 2]"),
        ScriptedAnswer::json(200, ""),
        ScriptedAnswer::drop(),
    };
    for (const ScriptedAnswer& answer : silent) {
        SCOPED_TRACE(answer.body);
        fetchProfile(answer);
        EXPECT_EQ(api()->getUser(), before);
        EXPECT_EQ(api()->getUserChips(), 120);
        EXPECT_TRUE(recorder.calls.empty());
        backend.clearScript();
    }
    // Members of the wrong type are skipped one by one.
    fetchProfile(ScriptedAnswer::json(
        200, R"({"firstname": null, "lastname": 7, "gender": 5, "id": "5", "score": "big", "chips": [1],)"
             R"( "username": {"a": 1}, "country": 826, "rank": 1e300})"));
    const UserProfile& user = api()->getUser();
    EXPECT_EQ(user.at("firstname"), Value("Bob"));
    EXPECT_EQ(user.at("lastname"), Value("Stone"));
    EXPECT_EQ(user.at("username"), Value("bob"));
    EXPECT_EQ(user.at("gender"), Value("m"));
    EXPECT_EQ(user.at("id"), Value(5));
    // A number beyond the int range is not skipped but held at the limit, so 1e300 becomes
    // 2147483647.
    EXPECT_EQ(user.at("rank"), Value(2147483647));
    EXPECT_EQ(user.at("score"), Value(0));
    // A country sent as the number 826 is not turned into text. It counts as absent, and an absent
    // country is cleared.
    EXPECT_EQ(user.at("country"), Value(""));
    EXPECT_EQ(api()->getUserChips(), 0);
    // Chips of the wrong type count as 0, and that new balance is still reported.
    EXPECT_EQ(recorder.count("didUpdateUserChips"), 1);
}

TEST_F(SessionTest, AnAnswerForAnotherCallIsIgnoredByTheProfileHandler) {
    signIn(kAccess, kRefresh, 5);
    // A profile answer handed to a request with another tag changes nothing.
    auto* request = new engine::network::HttpRequest();
    // The handler tells its answers by the request's tag, so this one has to be passed over.
    request->setTag("getGames");
    auto* response = new engine::network::HttpResponse(request);
    api()->didCompleteGetUserInfo(nullptr, response);
    // A null response must be accepted and ignored too.
    api()->didCompleteGetUserInfo(nullptr, nullptr);
    response->release();
    request->release();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(api()->getUser().empty());
}

TEST_F(SessionTest, LogOutEndsTheSessionInItsStepsAndTellsEveryDelegateOnce) {
    signIn(kAccess, kRefresh, 5);
    fetchProfile(ScriptedAnswer::json(200, profileBody()));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Everything the log-out resets first gets a value that differs from the expected result;
    // otherwise the checks below would pass even if nothing happened.
    ASSERT_TRUE(files->writeValueMapToFile(ValueMap{{"past", Value(engine::ValueVector())}}, writable("GameList.plist")));
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    inventory->giveItem("coin_euro", 1);
    inventory->giveItem("powerup_anti_slip", 4);
    inventory->giveItem("no_ads", 1);
    // The balance starts at 0 so that the one "coin_pence" the log-out hands out can be seen.
    inventory->resetBalance("coin_pence", 0);
    engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, "coin_euro");
    engine::UserDefault::getInstance()->setBoolForKey(kUDUserHasAds, false);
    // A products answer sets the products time, which the log-out keeps.
    backend.on("GET", "/api/products.*", ScriptedAnswer::json(200, R"({"data": []})"));
    api()->getProducts(1, true);
    // The second request is the product list, after the profile.
    ASSERT_TRUE(pumpUntilRequests(2));
    RecordingDelegate second;
    api()->addDelegate(&second);
    // Drops what the profile and product answers reported, so that only the log-out's call
    // remains.
    recorder.calls.clear();

    api()->logOut();
    EXPECT_FALSE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), -1);
    EXPECT_TRUE(api()->getUser().empty());
    EXPECT_TRUE(files->isFileExist(writable("User.plist")));
    // The profile file is written again as an empty map, while the game list is deleted.
    EXPECT_TRUE(readPlist("User.plist").empty());
    EXPECT_FALSE(files->isFileExist(writable("GameList.plist")));
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // The selection falls back to "coin_pence", the coin the player still owns after the reset.
    EXPECT_EQ(settings->getStringForKey(kUDSelectedCoin, ""), "coin_pence");
    EXPECT_TRUE(settings->getBoolForKey(kUDUserHasAds, false));
    EXPECT_EQ(balance("coin_euro"), 0);
    EXPECT_EQ(balance("powerup_anti_slip"), 0);
    EXPECT_EQ(balance("no_ads"), 0);
    EXPECT_EQ(balance("coin_pence"), 1);
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiAccessToken", "x"), "");
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiRefreshToken", "x"), "");
    // The default 0 differs from the stored -1, so the id was written and not just removed.
    EXPECT_EQ(settings->getIntegerForKey("PennivoUDApiUserId", 0), -1);
    EXPECT_DOUBLE_EQ(settings->getDoubleForKey("PennivoUDProductsDateKey", 0), static_cast<double>(kStartTime));
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didLogOut"});
    EXPECT_EQ(second.names(), std::vector<std::string>{"didLogOut"});
    // The delegate lives on this test's stack and the list holds a plain pointer, so it has to be
    // taken out before the test ends.
    api()->removeDelegate(&second);

    // The stored state is what a restart reads.
    restartClient();
    EXPECT_FALSE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), -1);
    EXPECT_TRUE(api()->getUser().empty());
}

TEST_F(SessionTest, AProfileAnswerArrivingAfterTheLogOutIsDropped) {
    signIn(kAccess, kRefresh, 5);
    // The answer is held back for 200 ms so that the log-out can come first; the later pause of
    // 500 ms is long enough for it to arrive.
    backend.on("GET", "/api/users/5", ScriptedAnswer::json(200, profileBody()).withDelay(std::chrono::milliseconds(200)));
    api()->getUserInfo();
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 1; }));
    api()->logOut();
    recorder.calls.clear();
    settle(std::chrono::milliseconds(500));
    EXPECT_TRUE(api()->getUser().empty());
    // The late answer must not write the old user's data back to the file either.
    EXPECT_TRUE(readPlist("User.plist").empty());
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(logContains("api: a profile answer of an ended session is dropped"));
}

TEST_F(SessionTest, LoadScoreReadsTheStoreOnlyWhenSignedIn) {
    store::StoreInventory::getInstance()->resetBalance("currency_chips", 75);
    // Signed out, the 75 in the store is not taken over; the same call after the sign-in reads it.
    api()->loadScore();
    EXPECT_EQ(api()->getUserChips(), 0);
    signIn(kAccess, kRefresh, 5);
    api()->loadScore();
    EXPECT_EQ(api()->getUserChips(), 75);
}

// --- delegates ---------------------------------------------------------------------------------

TEST_F(SessionTest, DelegatesAreToldInRegistrationOrderWithDuplicatesTwice) {
    std::vector<std::string> order;
    RecordingDelegate a;
    RecordingDelegate b;
    a.onCall = [&] { order.push_back("a"); };
    b.onCall = [&] { order.push_back("b"); };
    // The fixture's recorder is taken out so that the list holds only the entries added here.
    api()->removeDelegate(&recorder);
    api()->addDelegate(&a);
    api()->addDelegate(&b);
    api()->addDelegate(&a);
    // A null entry is stored like any other and passed over when delegates are told.
    api()->addDelegate(nullptr);
    api()->logOut();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a"}));

    api()->removeDelegate(&a);
    // One removal takes out both entries of `a`; the rest keep their order, the null entry
    // included.
    EXPECT_EQ(api()->getDelegates(), (std::vector<ApiManagerDelegate*>{&b, nullptr}));
    order.clear();
    api()->logOut();
    EXPECT_EQ(order, std::vector<std::string>{"b"});
    api()->removeDelegate(&b);
    api()->removeDelegate(nullptr);
}

TEST_F(SessionTest, ADelegateChangingTheListInsideACallbackIsSafe) {
    RecordingDelegate first;
    RecordingDelegate twice;
    RecordingDelegate added;
    api()->removeDelegate(&recorder);
    api()->addDelegate(&first);
    api()->addDelegate(&twice);
    api()->addDelegate(&twice);
    // The first delegate removes the second (both of its entries) and adds a third.
    first.onCall = [&] {
        // The walk is still going on when both entries of `twice` disappear. They must not be
        // called any more, because a removed delegate may already be destroyed.
        api()->removeDelegate(&twice);
        api()->addDelegate(&added);
    };
    api()->logOut();
    EXPECT_EQ(first.count("didLogOut"), 1);
    EXPECT_EQ(twice.count("didLogOut"), 0);
    EXPECT_EQ(added.count("didLogOut"), 0) << "a delegate added during the walk is told next time";

    // Left in place, this callback would remove `twice` again before its turn came.
    first.onCall = nullptr;
    // A delegate that removes itself is not called for its second entry.
    twice.onCall = [&] { api()->removeDelegate(&twice); };
    api()->addDelegate(&twice);
    api()->addDelegate(&twice);
    // The list is now first, added, twice, twice. The first call to `twice` removes both of its
    // entries, so its count ends at 1 and not 2.
    api()->logOut();
    EXPECT_EQ(first.count("didLogOut"), 2);
    EXPECT_EQ(added.count("didLogOut"), 1);
    EXPECT_EQ(twice.count("didLogOut"), 1);
    // `twice` has already removed itself; the other two still point into this test's stack.
    api()->removeDelegate(&first);
    api()->removeDelegate(&added);
}

// A 64 MiB answer fails at the settings' cap with one short log line and changes nothing; an
// answer below the cap but longer than a log excerpt is logged by its first 4 KiB and its
// length; the cap comes from the settings file.
TEST_F(SessionTest, LargeAnswersAreCappedAndLoggedInShort) {
    signIn(kAccess, kRefresh, 5);
    // The sign-in may have logged lines already, so only the growth from here on is measured.
    const size_t logBefore = [&] {
        size_t n = 0;
        for (const std::string& line : logLines()) n += line.size();
        return n;
    }();
    // The padding is 64 << 20 = 67108864 bytes, sixteen times the cap of 4194304.
    fetchProfile(ScriptedAnswer::json(200, profileBody(",\"pad\": \"" + std::string(64u << 20, 'p') + "\"")));
    ASSERT_TRUE(pumpUntil([&] { return logContains("larger than 4194304 bytes"); }));
    settle();
    size_t logged = 0;
    for (const std::string& line : logLines()) logged += line.size();
    // Growth below 2 KiB shows that no part of the huge body of any length went to the log.
    EXPECT_LT(logged - logBefore, 2048u);
    EXPECT_FALSE(logContains("SUCCEED GET USER INFO"));
    // No profile was stored before, so an absent first name means that nothing was merged.
    EXPECT_EQ(api()->getUser().count("firstname"), 0u);

    // With 100000 bytes of padding the body is far below the cap but well above the 4096 bytes of
    // an excerpt, so it is accepted in full and shortened only in the log.
    const std::string padded = profileBody(",\"pad\": \"" + std::string(100000, 'q') + "\"");
    fetchProfile(ScriptedAnswer::json(200, padded));
    ASSERT_TRUE(pumpUntil([&] { return logContains("SUCCEED GET USER INFO"); }));
    EXPECT_TRUE(logContains("... (" + std::to_string(padded.size()) + " bytes)"));
    // The limit leaves about a hundred characters beyond the 4096 of the excerpt for the label and
    // the length note.
    for (const std::string& line : logLines()) EXPECT_LT(line.size(), 4200u);
    EXPECT_EQ(api()->getUser().at("firstname"), Value("Bob"));

    // A smaller cap from the settings.
    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
        "{\"apiBaseUrl\": \"" + apiBase() + "\", \"maxAnswerBytes\": 1000}", "test settings"));
    // The padding of 2000 bytes would pass the former cap and fails only at the new 1000, which
    // shows that a changed setting works without a restart.
    fetchProfile(ScriptedAnswer::json(200, profileBody(",\"pad\": \"" + std::string(2000, 'r') + "\"")));
    EXPECT_TRUE(pumpUntil([&] { return logContains("larger than 1000 bytes"); }));
}
