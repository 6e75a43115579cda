/*
 * Drives the SoundManager singleton against a recording audio backend and checks the calls that
 * arrive there. A test starts with reset services in its own temporary folder, acts on the
 * manager, then filters the recorded calls by name and compares their number, path and parameters.
 * The sound and music switches are also followed into the stored settings and the music volume.
 * They work differently: with sound off no effect call gets through, while with music off the
 * track still runs at volume 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

// gtest builds a new fixture for each test, so each gets a new folder. Both pointers are looked up
// again after the services were reset, and TearDown destroys the audio engine, so neither should
// be carried from one test to the next.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // folder or with a null recorder.
        ASSERT_FALSE(dir.folder().empty());
        apptest::resetGameServices(dir.folder());
        sound = SoundManager::getInstance();
        audio = apptest::audioRecorder();
        ASSERT_NE(audio, nullptr);
        // Drops whatever was recorded while the services started, so that the tests count from
        // zero.
        audio->clearCalls();
    }
    void TearDown() override { engine::AudioEngine::destroyInstance(); }

    // Returns a copy in the order of recording. Later calls don't show up in it, which is why the
    // tests ask again after each step.
    std::vector<engine::AudioCall> calls(const std::string& name) const {
        std::vector<engine::AudioCall> found;
        for (const engine::AudioCall& call : audio->calls()) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }

    testsupport::TempDir dir{"app"};
    SoundManager* sound = nullptr;
    engine::NullAudioBackend* audio = nullptr;
};

TEST_F(SoundManagerTest, EffectFileNames) {
    struct Case {
        const char* name;
        int variant;
        const char* file;
    };
    // The variants above 0 are added after an underscore, so "click" with 12 gives click_12.ogg.
    // With 0 and -1 the name stays plain.
    const Case cases[] = {
        {"poof", 0, "audio/ogg/poof.ogg"},
        {"click", 2, "audio/ogg/click_2.ogg"},
        {"hit_coin", -1, "audio/ogg/hit_coin.ogg"},
        {"click", 12, "audio/ogg/click_12.ogg"},
    };
    for (const Case& c : cases) EXPECT_EQ(sound->getNameForEffectName(c.name, c.variant), c.file) << c.name;
}

TEST_F(SoundManagerTest, SwitchesDefaultOnAndAreStoredAtOnce) {
    EXPECT_TRUE(sound->getSoundOn());
    EXPECT_TRUE(sound->getMusicOn());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
    sound->setSoundState(false);
    sound->setMusicState(false);
    // Flushed at once: a restart of the settings reads them back.
    engine::UserDefault::resetForTests();
    // The default passed here is true, so a key that was never written would fail the check.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("PENNIVOSoundKey", true));
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("PENNIVOMusicKey", true));
}

TEST_F(SoundManagerTest, LoadDataTakesTheStoredSwitches) {
    struct Case {
        bool sound;
        bool music;
    };
    // The two mixed cases would expose swapped keys. The last one has to turn both switches on
    // again after the round before turned them off.
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setBoolForKey("PENNIVOSoundKey", c.sound);
        settings->setBoolForKey("PENNIVOMusicKey", c.music);
        sound->loadData();
        EXPECT_EQ(sound->getSoundOn(), c.sound);
        EXPECT_EQ(sound->getMusicOn(), c.music);
        // Loading alone has to set the volume; setMusicState is not called here.
        EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), c.music ? 1.f : 0.f);
    }
}

TEST_F(SoundManagerTest, PlaysAnEffectOnceAtPlainParametersAndLogsIt) {
    // Has to exist before the effect is played, or it would miss the line.
    engine::LogCapture log;
    sound->playEffect("hit_coin");
    auto plays = calls("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "audio/ogg/hit_coin.ogg");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.f);
    EXPECT_FLOAT_EQ(plays[0].pan, 0.f);
    EXPECT_FLOAT_EQ(plays[0].gain, 1.f);
    EXPECT_TRUE(log.contains("Playing sound: hit_coin"));
}

// Two plays of a name get two sound ids, and the manager remembers the later one. The first play
// can no longer be reached by name and runs on.
TEST_F(SoundManagerTest, StopStopsOnlyTheLastPlayOfAName) {
    sound->playEffect("coin_slide");
    sound->playEffect("coin_slide");
    auto plays = calls("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    sound->stopEffect("coin_slide");
    auto stops = calls("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].soundId, plays[1].soundId);
    // Once stopped the name holds -1: a second stop does nothing.
    sound->stopEffect("coin_slide");
    EXPECT_EQ(calls("stopEffect").size(), 1u);
    // Never played by name: nothing to stop.
    sound->stopEffect("poof");
    EXPECT_EQ(calls("stopEffect").size(), 1u);
}

TEST_F(SoundManagerTest, AFailedPlayIsNeverStopped) {
    // With a file that can't be decoded the play fails and the name must count as not playing, or
    // the stop would hand the backend an id that stands for no sound.
    audio->markUndecodable("audio/ogg/bounce.ogg");
    sound->playEffect("bounce");
    sound->stopEffect("bounce");
    EXPECT_TRUE(calls("stopEffect").empty());
}

TEST_F(SoundManagerTest, WithSoundOffNothingPlaysLoadsUnloadsOrStops) {
    sound->playEffect("schoolbell");  // started while sound was on
    sound->setSoundState(false);
    // Removes the start of the bell from the record, so that an empty list means that none of the
    // six calls below got through.
    audio->clearCalls();
    sound->playEffect("hit_can");
    sound->playRandomEffect("click", 1, 3);
    sound->playButtonEffect();
    sound->preloadEffect("star_collect");
    sound->unloadEffect("star_collect");
    // Ignored while sound is off, but the remembered id must survive: the same stop reaches the
    // backend once sound is on again.
    sound->stopEffect("schoolbell");
    EXPECT_TRUE(audio->calls().empty());
    // Sound back on: the effects work again.
    sound->setSoundState(true);
    sound->preloadEffect("star_collect");
    sound->stopEffect("schoolbell");
    EXPECT_EQ(calls("preloadEffect").size(), 1u);
    EXPECT_EQ(calls("stopEffect").size(), 1u);
}

TEST_F(SoundManagerTest, TheButtonClickIsOneOfTheThreeVariantsDrawnFromTheSharedStream) {
    // Seeding twice with the same number replays the same stream: the first pass computes the
    // expected variants, the second lets the manager draw them. It works only while a click takes
    // exactly one number from the stream. A draw of 7 gives 1 + 7 % 3 = 2, so click_2.ogg.
    engine::Random::seed(20261226);
    std::vector<long> expected;
    for (int i = 0; i < 60; ++i) expected.push_back(1 + engine::Random::next() % 3);
    engine::Random::seed(20261226);
    for (int i = 0; i < 60; ++i) sound->playButtonEffect();

    auto plays = calls("playEffect");
    ASSERT_EQ(plays.size(), 60u);
    std::set<std::string> seen;
    for (size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].path, "audio/ogg/click_" + std::to_string(expected[i]) + ".ogg") << i;
        seen.insert(plays[i].path);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"audio/ogg/click_1.ogg", "audio/ogg/click_2.ogg", "audio/ogg/click_3.ogg"}));
}

TEST_F(SoundManagerTest, ARandomEffectStaysInItsRangeAndAnEmptyRangeIsSafe) {
    for (int i = 0; i < 40; ++i) sound->playRandomEffect("click", 2, 3);
    for (const engine::AudioCall& call : calls("playEffect")) {
        EXPECT_TRUE(call.path == "audio/ogg/click_2.ogg" || call.path == "audio/ogg/click_3.ogg") << call.path;
    }
    audio->clearCalls();
    // From 3 to 1 there is nothing to draw from, as 1 - 3 + 1 is negative. One effect still plays,
    // with the first bound as its variant.
    sound->playRandomEffect("click", 3, 1);
    auto plays = calls("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "audio/ogg/click_3.ogg");
}

TEST_F(SoundManagerTest, MusicOffKeepsTheTrackRunningSilently) {
    sound->setMusicState(false);
    engine::AudioEngine* engineAudio = engine::AudioEngine::getInstance();
    EXPECT_FLOAT_EQ(engineAudio->getBackgroundMusicVolume(), 0.f);
    // The track starts even though it is muted, so turning music on later only has to raise the
    // volume.
    sound->playBackgroundMusic();
    EXPECT_TRUE(engineAudio->isBackgroundMusicPlaying());
    auto starts = calls("playBackgroundMusic");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].path, "audio/background.mp3");
    EXPECT_TRUE(starts[0].loop);

    // On again: audible where it is, not restarted.
    sound->setMusicState(true);
    EXPECT_FLOAT_EQ(engineAudio->getBackgroundMusicVolume(), 1.f);
    sound->playBackgroundMusic();
    EXPECT_EQ(calls("playBackgroundMusic").size(), 1u);
}

// Entering a screen leaves playing music alone, and carries on music that a full-screen ad
// paused and never gave back.
TEST_F(SoundManagerTest, EnteringAScreenResumesPausedMusicAndLeavesPlayingMusic) {
    sound->preloadBackgroundMusic();
    EXPECT_EQ(calls("preloadBackgroundMusic").size(), 1u);
    sound->playBackgroundMusic();
    sound->playBackgroundMusic();
    EXPECT_EQ(calls("playBackgroundMusic").size(), 1u);
    EXPECT_TRUE(calls("resumeBackgroundMusic").empty());
    sound->pauseBackgroundMusic();
    sound->playBackgroundMusic();  // the next screen's entry while an ad holds the music
    EXPECT_EQ(calls("playBackgroundMusic").size(), 1u) << "the track goes on, not from the start";
    EXPECT_EQ(calls("resumeBackgroundMusic").size(), 1u);
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPaused());
    // The music is playing again by now, so one more entry must neither resume nor start it.
    sound->playBackgroundMusic();
    EXPECT_EQ(calls("resumeBackgroundMusic").size(), 1u);
}

TEST_F(SoundManagerTest, PauseWithoutMusicDoesNothing) {
    // Nothing was started, so the pause must end in the manager and not reach the backend.
    sound->pauseBackgroundMusic();
    EXPECT_TRUE(calls("pauseBackgroundMusic").empty());
}

}  // namespace
