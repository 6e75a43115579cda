/*
 * Stands in for a sound device by appending one record per call to a list and answering as a real
 * backend might. Loads and plays succeed unless the path was marked undecodable, and effects and
 * music share that set of marks. Each method gets its record from add and then fills in the fields
 * that apply to it.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

bool NullAudioBackend::preloadEffect(const std::string& path, const std::string&) {
    AudioCall& call = add("preloadEffect", path);
    // Matched against the path as passed by the caller, not the full path, so another spelling of
    // the same file is not affected.
    call.succeeded = _undecodable.count(path) == 0;
    return call.succeeded;
}

void NullAudioBackend::unloadEffect(const std::string& path, const std::string&) {
    add("unloadEffect", path);
}

unsigned int NullAudioBackend::playEffect(const std::string& path, const std::string&, bool loop, float pitch,
                                          float pan, float gain) {
    AudioCall& call = add("playEffect", path);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.succeeded = _undecodable.count(path) == 0;
    // A failed play uses up no id: success, failure, success returns 1, 0, 2.
    call.soundId = call.succeeded ? _nextId++ : 0;
    return call.soundId;
}

void NullAudioBackend::stopEffect(unsigned int soundId) {
    add("stopEffect", "").soundId = soundId;
}

bool NullAudioBackend::preloadBackgroundMusic(const std::string& path, const std::string&) {
    AudioCall& call = add("preloadBackgroundMusic", path);
    call.succeeded = _undecodable.count(path) == 0;
    return call.succeeded;
}

bool NullAudioBackend::playBackgroundMusic(const std::string& path, const std::string&, bool loop) {
    AudioCall& call = add("playBackgroundMusic", path);
    call.loop = loop;
    call.succeeded = _undecodable.count(path) == 0;
    return call.succeeded;
}

void NullAudioBackend::pauseBackgroundMusic() {
    add("pauseBackgroundMusic", "");
}

void NullAudioBackend::resumeBackgroundMusic() {
    add("resumeBackgroundMusic", "");
}

void NullAudioBackend::stopBackgroundMusic() {
    add("stopBackgroundMusic", "");
}

void NullAudioBackend::setBackgroundMusicVolume(float volume) {
    add("setBackgroundMusicVolume", "").volume = volume;
}

std::vector<std::string> NullAudioBackend::callNames() const {
    std::vector<std::string> names;
    names.reserve(_calls.size());
    for (const AudioCall& call : _calls) names.push_back(call.name);
    return names;
}

AudioCall& NullAudioBackend::add(const std::string& name, const std::string& path) {
    _calls.push_back(AudioCall());
    // The reference points into the vector and holds only until the next add, which may
    // reallocate. Callers finish filling the record before anything else is recorded.
    AudioCall& call = _calls.back();
    call.name = name;
    call.path = path;
    return call;
}

}  // namespace engine
