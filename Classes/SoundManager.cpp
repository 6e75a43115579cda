/*
 * Plays effects and one looped track through the engine's audio engine, under two stored switches
 * that work differently. The sound switch is checked at the head of the effect calls, which return
 * at once when it is off, while the music switch only sets a volume, so a track keeps running
 * unheard. getInstance runs loadData before handing out the instance, so both switches are known
 * by the first call. Plain effects leave their play id in a map for stopEffect; random variants,
 * button clicks among them, leave none.
 */
#include "SoundManager.h"

#include "Constants.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/UserDefault.h"

namespace {

// Renaming a key would lose the player's stored choice and bring back the default, which is on.
const char* const kMusicKey = "PENNIVOMusicKey";
const char* const kSoundKey = "PENNIVOSoundKey";

std::string musicFile() { return std::string("audio/") + kSoundBackgroundMusic; }

std::string safeName(const char* name) { return name ? name : ""; }

}  // namespace

SoundManager* SoundManager::getInstance() {
    // loadData must not call getInstance, because it runs while this static is still being
    // initialised.
    static SoundManager* instance = [] {
        auto* created = new SoundManager();
        created->loadData();
        return created;
    }();
    return instance;
}

void SoundManager::loadData() {
    engine::Random::seed(static_cast<long>(engine::Clock::wallSeconds()));
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    _soundOn = settings->getBoolForKey(kSoundKey, true);
    _musicOn = settings->getBoolForKey(kMusicKey, true);
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(_musicOn ? 1.0f : 0.0f);
}

void SoundManager::setMusicState(bool on) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey(kMusicKey, on);
    _musicOn = on;
    settings->flush();
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
}

void SoundManager::setSoundState(bool on) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey(kSoundKey, on);
    _soundOn = on;
    settings->flush();
}

void SoundManager::playEffect(const char* name) {
    if (!_soundOn) return;
    const std::string key = safeName(name);
    unsigned int playId =
        engine::AudioEngine::getInstance()->playEffect(getNameForEffectName(name, 0), false, 1.0f, 0.0f, 1.0f);
    engine::log("Playing sound: %s", key.c_str());
    // A second play under the same name replaces the id: after plays 7 and 8, stopEffect reaches 8
    // and leaves 7 running.
    _effects[key] = engine::Value(static_cast<int>(playId));
}

void SoundManager::stopEffect(const char* name) {
    if (!_soundOn) return;
    auto found = _effects.find(safeName(name));
    if (found == _effects.end()) return;
    int playId = found->second.asInt();
    // Ids of 0 or below are failed plays or stops already made: nothing to stop.
    if (playId > 0) {
        engine::AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(playId));
        // Marks the play as stopped, so a repeated call does not pass the same id to the audio
        // engine again.
        found->second = engine::Value(-1);
    }
}

void SoundManager::playRandomEffect(const char* name, int min, int max) {
    if (!_soundOn) return;
    // Both ends count: 1 to 3 gives a span of 3, and a random number of 7 then picks 1 + 7 % 3 =
    // variant 2.
    int span = max - min + 1;
    // An empty or reversed range plays the lowest variant instead of dividing by zero.
    int variant = span > 0 ? min + static_cast<int>(engine::Random::next() % span) : min;
    engine::AudioEngine::getInstance()->playEffect(getNameForEffectName(name, variant), false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::playButtonEffect() { playRandomEffect(kSoundClick, 1, 3); }

void SoundManager::preloadEffect(const char* name) {
    if (!_soundOn) return;
    // Covers the unnumbered file only; the numbered variants of playRandomEffect are separate
    // files.
    engine::AudioEngine::getInstance()->preloadEffect(getNameForEffectName(name, 0));
}

void SoundManager::unloadEffect(const char* name) {
    if (!_soundOn) return;
    engine::AudioEngine::getInstance()->unloadEffect(getNameForEffectName(name, 0));
}

void SoundManager::preloadBackgroundMusic() {
    engine::AudioEngine::getInstance()->preloadBackgroundMusic(musicFile());
}

void SoundManager::playBackgroundMusic() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // A paused track is not playing: a screen entered while something (a full-screen ad that
    // never answered) still holds the music paused carries it on.
    if (audio->isBackgroundMusicPaused()) {
        audio->resumeBackgroundMusic();
        return;
    }
    if (audio->isBackgroundMusicPlaying()) return;
    // The music switch is not asked here: with music off the track loops at volume 0, and
    // setMusicState(true) makes it heard without a restart.
    audio->playBackgroundMusic(musicFile(), true);
}

void SoundManager::pauseBackgroundMusic() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
}

void SoundManager::resumeBackgroundMusic() { engine::AudioEngine::getInstance()->resumeBackgroundMusic(); }

std::string SoundManager::getNameForEffectName(const char* name, int variant) const {
    std::string file = "audio/ogg/" + safeName(name);
    // A variant of 0 or below adds no suffix, so a random range that includes 0 can pick the plain
    // file.
    if (variant > 0) file += "_" + std::to_string(variant);
    return file + ".ogg";
}
