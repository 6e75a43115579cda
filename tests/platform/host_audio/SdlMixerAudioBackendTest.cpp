// The SDL2_mixer backend decoding and playing the game's own sound files on SDL's dummy
// audio driver (no sound card needed).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "host/audio/SdlMixerAudioBackend.h"

namespace {

using host::SdlMixerAudioBackend;

// PENNIVO_RESOURCE_DIR comes from the build and has to expand to a string, without a trailing
// slash.
std::string resource(const std::string& name) { return std::string(PENNIVO_RESOURCE_DIR) + "/" + name; }

// Gives each test a fresh backend. Without SDL2_mixer in the build, SetUp skips the test before
// its body runs, so the bodies may use the backend without a null check.
class SdlMixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef PENNIVO_HAVE_SDL_MIXER
        GTEST_SKIP() << "this build has no SDL2_mixer";
#endif
        // Must come before create, since SDL reads the variable when its audio starts. The last
        // argument replaces a value already set in the environment, so a developer's own setting
        // cannot send the tests to a real device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = SdlMixerAudioBackend::create();
        ASSERT_NE(backend, nullptr);
    }

    // Owned by the test, except where it is moved into the AudioEngine.
    std::unique_ptr<SdlMixerAudioBackend> backend;
    const std::string click = resource("audio/ogg/click.ogg");
    const std::string bounce = resource("audio/ogg/bounce.ogg");
    const std::string music = resource("audio/background.mp3");
};

TEST_F(SdlMixerAudioBackendTest, EffectPlaysGetDistinctIdsAndStopOneByOne) {
    const unsigned int first = backend->playEffect("click", click, true, 1.f, 0.f, 1.f);
    const unsigned int second = backend->playEffect("click", click, true, 1.f, -1.f, 0.5f);
    // An id of 0 means that the play failed, so real ids start above it.
    ASSERT_GT(first, 0u);
    ASSERT_GT(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(backend->isEffectPlaying(first));
    EXPECT_TRUE(backend->isEffectPlaying(second));
    backend->stopEffect(first);
    EXPECT_FALSE(backend->isEffectPlaying(first));
    EXPECT_TRUE(backend->isEffectPlaying(second));
    // Stopping an old id again, or an unknown one, touches nothing else.
    backend->stopEffect(first);
    backend->stopEffect(9999);
    EXPECT_TRUE(backend->isEffectPlaying(second));
    // One decode per file, however often it is played.
    EXPECT_EQ(backend->getLoadedEffectCount(), 1u);
}

TEST_F(SdlMixerAudioBackendTest, UndecodableFilesFailWithoutCrashing) {
    // Must be in place before the calls below, whose messages it collects.
    engine::LogCapture capture;
    // A shader source is an existing, readable file, so what fails is the decoding and not the
    // lookup.
    const std::string notSound = resource("shaders/blur.fsh");
    EXPECT_FALSE(backend->preloadEffect("blur", notSound));
    EXPECT_EQ(backend->playEffect("blur", notSound, false, 1.f, 0.f, 1.f), 0u);
    EXPECT_FALSE(backend->preloadBackgroundMusic("blur", notSound));
    EXPECT_TRUE(capture.contains("audio:")) << capture.text();
}

TEST_F(SdlMixerAudioBackendTest, UnloadStopsThePlaysOfThatEffectOnly) {
    const unsigned int clickPlay = backend->playEffect("click", click, true, 1.f, 0.f, 1.f);
    const unsigned int bouncePlay = backend->playEffect("bounce", bounce, true, 1.f, 0.f, 1.f);
    ASSERT_GT(clickPlay, 0u);
    ASSERT_GT(bouncePlay, 0u);
    backend->unloadEffect("click", click);
    EXPECT_FALSE(backend->isEffectPlaying(clickPlay));
    EXPECT_TRUE(backend->isEffectPlaying(bouncePlay));
    // Two effects were loaded and one was unloaded. Stopping the plays alone would leave the count
    // at 2.
    EXPECT_EQ(backend->getLoadedEffectCount(), 1u);
    // It decodes again when played again.
    EXPECT_GT(backend->playEffect("click", click, false, 1.f, 0.f, 1.f), 0u);
}

TEST_F(SdlMixerAudioBackendTest, MusicPausesResumesStopsAndABadTrackKeepsTheCurrentOne) {
    ASSERT_TRUE(backend->playBackgroundMusic("background", music, true));
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->pauseBackgroundMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    backend->resumeBackgroundMusic();
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->setBackgroundMusicVolume(0.f);
    // Silent music still counts as playing; only pause and stop change that.
    EXPECT_TRUE(backend->isMusicPlaying());
    // The new track has to be decoded before the current one is given up, or this failed call
    // would leave silence.
    EXPECT_FALSE(backend->playBackgroundMusic("blur", resource("shaders/blur.fsh"), true));
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->stopBackgroundMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
}

TEST_F(SdlMixerAudioBackendTest, AudioEnginePlaysResourceNamesThroughIt) {
    // Lets the engine turn short names such as audio/ogg/click.ogg into full paths; the other
    // tests pass full paths themselves.
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Ownership moves to the engine and the fixture's pointer is null from here on, which is why
    // the mixer is fetched back through getBackend.
    audio->setBackend(std::move(backend));
    const unsigned int id = audio->playEffect("audio/ogg/click.ogg");
    EXPECT_GT(id, 0u);
    audio->playBackgroundMusic("audio/background.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    auto* mixer = dynamic_cast<SdlMixerAudioBackend*>(audio->getBackend());
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->isMusicPlaying());
    // The engine is a singleton, so it is destroyed to keep this backend from reaching a later
    // test.
    engine::AudioEngine::destroyInstance();
}

}  // namespace

namespace {

// Without any sound output SDL is never asked (its ALSA probe would print errors): the
// caller keeps the null backend after one line.
TEST(SoundOutputProbe, FindsServersDevicesOrANamedDriverAndNothingElse) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("pennivo-sound-" + std::to_string(::getpid()));
    fs::create_directories(root / "snd");
    fs::create_directories(root / "run");
    // The baseline: both folders exist but are empty. The later cases copy it and so share these
    // folders, which is why each device or socket must be removed again before the next case.
    SdlMixerAudioBackend::SoundOutputs none;
    none.alsaDeviceDir = (root / "snd").string();
    none.runtimeDir = (root / "run").string();
    EXPECT_FALSE(SdlMixerAudioBackend::hasSoundOutput(none));
    // A temporary ofstream creates an empty file and closes it at once; the probe goes by names,
    // not contents. A control device alone is not an output.
    std::ofstream(root / "snd" / "controlC0");
    std::ofstream(root / "snd" / "pcmC0D0c");  // a capture device plays nothing
    EXPECT_FALSE(SdlMixerAudioBackend::hasSoundOutput(none));

    SdlMixerAudioBackend::SoundOutputs alsa = none;
    // Differs from the capture device only in its last letter, p for playback, and that alone
    // turns the answer to true.
    std::ofstream(root / "snd" / "pcmC0D0p");
    EXPECT_TRUE(SdlMixerAudioBackend::hasSoundOutput(alsa));
    fs::remove(root / "snd" / "pcmC0D0p");

    SdlMixerAudioBackend::SoundOutputs server = none;
    fs::create_directories(root / "run" / "pulse");
    // An ordinary file stands in for the sound server's socket.
    std::ofstream(root / "run" / "pulse" / "native");
    EXPECT_TRUE(SdlMixerAudioBackend::hasSoundOutput(server));
    fs::remove_all(root / "run" / "pulse");

    // The folders offer no output again, so only the named driver can make this true.
    SdlMixerAudioBackend::SoundOutputs named = none;
    named.driverOverride = "dummy";
    EXPECT_TRUE(SdlMixerAudioBackend::hasSoundOutput(named));
    SdlMixerAudioBackend::SoundOutputs missingFolders;
    // A folder that does not exist must count as no device instead of raising an error.
    missingFolders.alsaDeviceDir = (root / "absent").string();
    EXPECT_FALSE(SdlMixerAudioBackend::hasSoundOutput(missingFolders));
    fs::remove_all(root);
}

}  // namespace
