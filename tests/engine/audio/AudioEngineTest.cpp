// The audio engine over the recording null backend, with real files in a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

using namespace engine;

namespace {

const char* const kMusic = "audio/background.mp3";
const char* const kClick = "audio/ogg/click_1.ogg";
const char* const kPoof = "audio/ogg/poof.ogg";
// SetUp writes the three names above into the temporary folder but not this one, so a lookup of it
// finds nothing there.
const char* const kMissing = "audio/ogg/missing.ogg";

// Gives each test a new AudioEngine whose backend only records calls. The sound names are relative
// and resolve through a search path that SetUp adds and TearDown takes away again, so the
// process-wide FileUtils is left as it was found.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_dir.path().empty());
        // The content is plain text, yet plays of these files are expected to succeed: with the
        // null backend a file has to exist, not decode, unless a test names it to markUndecodable.
        for (const char* name : {kMusic, kClick, kPoof}) _dir.write(name, "not really audio");
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(_dir.path(), true);

        // Drops an engine that an earlier test may have left, so getInstance below starts with
        // fresh state.
        AudioEngine::destroyInstance();
        auto backend = std::make_unique<NullAudioBackend>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        recorder = backend.get();
        audio = AudioEngine::getInstance();
        audio->setBackend(std::move(backend));
    }

    void TearDown() override {
        // The engine owns the recorder, so both fixture pointers are stale after this call.
        AudioEngine::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
    }

    AudioEngine* audio = nullptr;
    // Not owned. It is only good while the engine keeps the backend from SetUp; a test that calls
    // setBackend must ask the engine for the new one.
    NullAudioBackend* recorder = nullptr;
    testsupport::TempDir _dir{"audio"};
    std::vector<std::string> _searchPaths;
};

// Counts lines, not occurrences: a line that holds the text twice still adds one, because the
// comparison yields 0 or 1.
size_t countLinesContaining(const LogCapture& logs, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : logs.lines()) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace

// Makes one call of each kind and compares the recording with it. callNames() and calls() share
// their order, so index 3 is the first playEffect and index 7 the volume change.
TEST_F(AudioEngineTest, RecorderSeesEveryCallInOrderWithItsArguments) {
    audio->preloadBackgroundMusic(kMusic);
    audio->preloadEffect(kClick);
    audio->playBackgroundMusic(kMusic, true);
    unsigned int first = audio->playEffect(kPoof);
    unsigned int second = audio->playEffect(kClick, true, 1.5f, -0.5f, 0.25f);
    audio->stopEffect(first);
    audio->unloadEffect(kClick);
    audio->setBackgroundMusicVolume(0.0f);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic();

    EXPECT_GT(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_EQ(recorder->callNames(),
              (std::vector<std::string>{"preloadBackgroundMusic", "preloadEffect", "playBackgroundMusic", "playEffect",
                                        "playEffect", "stopEffect", "unloadEffect", "setBackgroundMusicVolume",
                                        "pauseBackgroundMusic", "resumeBackgroundMusic", "stopBackgroundMusic"}));
    const auto& calls = recorder->calls();
    // The recorded path is the name the caller gave, not the full path of the file that was found.
    EXPECT_EQ(calls[0].path, kMusic);
    EXPECT_EQ(calls[1].path, kClick);
    EXPECT_EQ(calls[2].path, kMusic);
    EXPECT_TRUE(calls[2].loop);
    // The game's defaults: once, pitch 1, centre, full gain.
    EXPECT_EQ(calls[3].path, kPoof);
    EXPECT_FALSE(calls[3].loop);
    EXPECT_FLOAT_EQ(calls[3].pitch, 1.0f);
    EXPECT_FLOAT_EQ(calls[3].pan, 0.0f);
    EXPECT_FLOAT_EQ(calls[3].gain, 1.0f);
    EXPECT_EQ(calls[3].soundId, first);
    EXPECT_TRUE(calls[4].loop);
    EXPECT_FLOAT_EQ(calls[4].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[4].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[4].gain, 0.25f);
    EXPECT_EQ(calls[4].soundId, second);
    // A stop is recorded with the id that playEffect returned, which ties it to one play and not
    // to a file.
    EXPECT_EQ(calls[5].soundId, first);
    EXPECT_EQ(calls[6].path, kClick);
    EXPECT_FLOAT_EQ(calls[7].volume, 0.0f);
}

// Each play is stopped before the next begins, so an engine that handed out freed ids again would
// repeat one here. Strictly rising ids rule that out.
TEST_F(AudioEngineTest, PlayIdsAreNeverReused) {
    std::vector<unsigned int> ids;
    for (int i = 0; i < 5; ++i) {
        unsigned int id = audio->playEffect(kClick);
        audio->stopEffect(id);
        ids.push_back(id);
    }
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
    EXPECT_GT(ids.front(), 0u);
}

TEST_F(AudioEngineTest, AbsolutePathsAreUsedAsTheyAre) {
    std::string absolute = _dir / kPoof;
    EXPECT_GT(audio->playEffect(absolute), 0u);
    // Stops the test if nothing was recorded, since the next line indexes the first call.
    ASSERT_EQ(recorder->calls().size(), 1u);
    EXPECT_EQ(recorder->calls()[0].path, absolute);
}

// Five failing calls use three different names: kMissing three times, the empty name once and
// nothing.ogg once. That gives three log lines, one per name, and preloadEffect shares the record
// of reported names with playEffect.
TEST_F(AudioEngineTest, MissingFilesFailWithZeroAndAreLoggedOnce) {
    LogCapture logs;
    EXPECT_EQ(audio->playEffect(kMissing), 0u);
    EXPECT_EQ(audio->playEffect(kMissing), 0u);
    audio->preloadEffect(kMissing);
    EXPECT_EQ(audio->playEffect(""), 0u);
    EXPECT_EQ(audio->playEffect(_dir / "nothing.ogg"), 0u);

    EXPECT_TRUE(recorder->calls().empty()) << "a missing file reached the backend";
    EXPECT_EQ(countLinesContaining(logs, kMissing), 1u);
    EXPECT_EQ(countLinesContaining(logs, "AUDIO:"), 3u);

    // A missing track leaves the music that plays alone.
    audio->playBackgroundMusic(kMusic);
    audio->playBackgroundMusic("audio/none.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The failed request adds no call at all, not even a stop of the current track.
    EXPECT_EQ(recorder->callNames(), (std::vector<std::string>{"playBackgroundMusic"}));
}

// Unlike a missing file, an undecodable one does reach the backend on every attempt, so all three
// plays are recorded and the first is marked as failed. The log still names the file once.
TEST_F(AudioEngineTest, FilesTheBackendCannotPlayFailWithZero) {
    recorder->markUndecodable(kPoof);
    LogCapture logs;
    EXPECT_EQ(audio->playEffect(kPoof), 0u);
    EXPECT_EQ(audio->playEffect(kPoof), 0u);
    EXPECT_GT(audio->playEffect(kClick), 0u);
    EXPECT_EQ(countLinesContaining(logs, kPoof), 1u);
    ASSERT_EQ(recorder->calls().size(), 3u);
    EXPECT_FALSE(recorder->calls()[0].succeeded);
    EXPECT_TRUE(recorder->calls()[2].succeeded);
}

// Zero is what a failed playEffect returns, so a caller can pass any result to stopEffect without
// checking it first.
TEST_F(AudioEngineTest, StoppingIdZeroDoesNothing) {
    audio->stopEffect(0);
    EXPECT_TRUE(recorder->calls().empty());
}

// The steps run in order on one engine, so each expected value depends on those before it;
// inserting or moving a step can change later results. "Playing" here means that a track is
// current, which a paused or silent one still is.
TEST_F(AudioEngineTest, MusicStateFollowsPlayPauseResumeAndStop) {
    struct Step {
        const char* name;
        std::function<void()> action;
        bool playing;
    };
    NullAudioBackend* backend = recorder;
    const std::vector<Step> steps = {
        {"pause before any play", [&] { audio->pauseBackgroundMusic(); }, false},
        {"resume before any play", [&] { audio->resumeBackgroundMusic(); }, false},
        {"play", [&] { audio->playBackgroundMusic(kMusic, true); }, true},
        {"pause keeps the track current", [&] { audio->pauseBackgroundMusic(); }, true},
        {"pause twice", [&] { audio->pauseBackgroundMusic(); }, true},
        {"resume", [&] { audio->resumeBackgroundMusic(); }, true},
        {"silent music still plays", [&] { audio->setBackgroundMusicVolume(0.f); }, true},
        {"stop", [&] { audio->stopBackgroundMusic(); }, false},
        {"resume after stop", [&] { audio->resumeBackgroundMusic(); }, false},
        {"an unplayable track does not start",
         [&] {
             // The mark stays on the recorder, so the later step that plays kPoof over a current
             // track fails as well.
             backend->markUndecodable(kPoof);
             audio->playBackgroundMusic(kPoof);
         },
         false},
        {"play again", [&] { audio->playBackgroundMusic(kMusic); }, true},
        {"an unplayable track leaves the current one", [&] { audio->playBackgroundMusic(kPoof); }, true},
        {"pause after the failed play", [&] { audio->pauseBackgroundMusic(); }, true},
        {"stop at the end", [&] { audio->stopBackgroundMusic(); }, false},
    };
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), step.playing) << step.name;
    }
}

TEST_F(AudioEngineTest, VolumeAndEffectParametersAreKeptInRange) {
    struct VolumeCase {
        float given;
        float kept;
    };
    // Values outside 0 to 1 are clamped: 2 becomes 1 and -1 becomes 0. The backend is given the
    // clamped value, not the one passed in.
    for (const VolumeCase& c : std::vector<VolumeCase>{{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}}) {
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(recorder->calls().back().volume, c.kept) << c.given;
    }
    // NaN cannot be clamped, so the call is ignored: the volume stays at the 0 left by the last
    // case above and the backend hears nothing.
    size_t before = recorder->calls().size();
    audio->setBackgroundMusicVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(recorder->calls().size(), before);

    struct EffectCase {
        float pitch, pan, gain;
        float keptPitch, keptPan, keptGain;
    };
    // Pan is clamped to -1 to 1 and gain to 0 to 1, so a pan of 5 becomes 1 and a gain of 7
    // becomes 1. A pitch of 0 falls back to 1, and NaN gives each parameter its default: pitch 1,
    // pan 0, gain 1.
    const std::vector<EffectCase> effects = {
        {0.0f, 5.0f, -1.0f, 1.0f, 1.0f, 0.0f},
        {2.0f, -3.0f, 7.0f, 2.0f, -1.0f, 1.0f},
        {std::nanf(""), std::nanf(""), std::nanf(""), 1.0f, 0.0f, 1.0f},
    };
    for (const EffectCase& c : effects) {
        EXPECT_GT(audio->playEffect(kClick, false, c.pitch, c.pan, c.gain), 0u);
        const AudioCall& call = recorder->calls().back();
        EXPECT_FLOAT_EQ(call.pitch, c.keptPitch);
        EXPECT_FLOAT_EQ(call.pan, c.keptPan);
        EXPECT_FLOAT_EQ(call.gain, c.keptGain);
    }
}

TEST_F(AudioEngineTest, ANewBackendStartsWithMusicStoppedAtFullVolume) {
    audio->playBackgroundMusic(kMusic);
    audio->setBackgroundMusicVolume(0.f);
    // A null argument installs a new null backend, so getBackend() still returns an object. From
    // here on the test uses that one and not recorder.
    audio->setBackend(nullptr);
    EXPECT_NE(audio->getBackend(), nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    // The cast is unchecked and holds because a null argument selects this type.
    auto* fresh = static_cast<NullAudioBackend*>(audio->getBackend());
    // The engine resets its own music state without sending the new backend a stop or volume call.
    EXPECT_TRUE(fresh->calls().empty());
    EXPECT_GT(audio->playEffect(kClick), 0u);
    EXPECT_EQ(fresh->calls().size(), 1u);
}
