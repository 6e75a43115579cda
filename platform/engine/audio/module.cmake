# audio: the audio engine over a backend it is given; the null backend records every call. The
# desktop's real sound is the host's (platform/host/audio).
engine_module(audio USES base io)
