"""Sound effects and music synthesised with sox, encoded with oggenc and lame.

Each effect is a short sox `synth` recipe (mono, 22.05 kHz). Encoders get a
fixed stream serial so that re-running the generator rewrites identical files.
"""
import os
import shutil
import subprocess
import tempfile
import zlib

RATE = "22050"

# name -> list of sox effect chains; several chains are mixed together.
EFFECTS = {
    "click_1": [["synth", "0.035", "sine", "1900", "fade", "0", "0.035", "0.03", "gain", "-3"]],
    "click_2": [["synth", "0.035", "sine", "1600", "fade", "0", "0.035", "0.03", "gain", "-3"]],
    "click_3": [["synth", "0.035", "sine", "2200", "fade", "0", "0.035", "0.03", "gain", "-3"]],
    "arrow_stretch": [["synth", "0.35", "sine", "220-640", "tremolo", "28", "60",
                       "fade", "0.03", "0.35", "0.08", "gain", "-6"]],
    "arrow_release": [["synth", "0.14", "sine", "1100-260", "fade", "0", "0.14", "0.1",
                       "gain", "-4"]],
    "bounce": [["synth", "0.32", "sine", "420-150", "tremolo", "9", "40",
                "fade", "0", "0.32", "0.25", "gain", "-4"]],
    "hit_coin": [["synth", "0.3", "sine", "3150", "fade", "0", "0.3", "0.29", "gain", "-8"],
                 ["synth", "0.3", "sine", "4480", "fade", "0", "0.3", "0.27", "gain", "-11"]],
    "coin_slide": [["synth", "0.45", "brownnoise", "highpass", "900", "lowpass", "3200",
                    "fade", "0.02", "0.45", "0.3", "gain", "-2"]],
    "hit_side": [["synth", "0.16", "pluck", "170", "fade", "0", "0.16", "0.14", "gain", "-2"]],
    "hit_can": [["synth", "0.26", "square", "880", "fade", "0", "0.26", "0.25", "gain", "-16"],
                ["synth", "0.26", "sine", "1320", "fade", "0", "0.26", "0.24", "gain", "-10"]],
    "hit_painttube": [["synth", "0.18", "pinknoise", "lowpass", "700",
                       "fade", "0", "0.18", "0.16", "gain", "-2"]],
    "hit_sticky": [["synth", "0.22", "sine", "380-110", "fade", "0", "0.22", "0.2", "gain", "-4"],
                   ["synth", "0.22", "pinknoise", "lowpass", "500", "fade", "0", "0.22", "0.2",
                    "gain", "-10"]],
    "hit_testtube": [["synth", "0.6", "sine", "2640", "fade", "0", "0.6", "0.58", "gain", "-8"],
                     ["synth", "0.6", "sine", "5280", "fade", "0", "0.6", "0.5", "gain", "-16"]],
    "hit_magnet": [["synth", "0.22", "square", "220", "lowpass", "1800",
                    "fade", "0", "0.22", "0.2", "gain", "-10"],
                   ["synth", "0.22", "pluck", "330", "fade", "0", "0.22", "0.2", "gain", "-4"]],
    "magnet_attract": [["synth", "0.7", "sine", "110", "tremolo", "7", "70",
                        "fade", "0.1", "0.7", "0.2", "gain", "-3"],
                       ["synth", "0.7", "sine", "220", "fade", "0.1", "0.7", "0.2", "gain", "-12"]],
    "star_collect": [["synth", "0.12", "sine", "1320", "pad", "0", "0.3", "fade", "0", "0.42", "0.3",
                      "gain", "-8"],
                     ["synth", "0.12", "sine", "1760", "pad", "0.1", "0.2", "fade", "0", "0.42", "0.2",
                      "gain", "-8"],
                     ["synth", "0.22", "sine", "2640", "pad", "0.2", "0", "fade", "0", "0.42", "0.2",
                      "gain", "-8"]],
    "water_paint": [["synth", "0.38", "pinknoise", "bandpass", "900", "600",
                     "fade", "0", "0.38", "0.34", "gain", "2"]],
    "win_sound": [["synth", "0.3", "pluck", "C5", "pad", "0", "0.9", "gain", "-4"],
                  ["synth", "0.3", "pluck", "E5", "pad", "0.2", "0.7", "gain", "-4"],
                  ["synth", "0.3", "pluck", "G5", "pad", "0.4", "0.5", "gain", "-4"],
                  ["synth", "0.8", "pluck", "C6", "pad", "0.6", "0", "fade", "0", "1.4", "0.6",
                   "gain", "-4"]],
    "scorescreen_points": [["synth", "0.06", "square", "1500", "lowpass", "4000",
                            "fade", "0", "0.06", "0.05", "gain", "-16"]],
    "schoolbell": [["synth", "1.2", "sine", "1046", "tremolo", "18", "80",
                    "fade", "0", "1.2", "0.5", "gain", "-6"],
                   ["synth", "1.2", "sine", "2510", "tremolo", "18", "80",
                    "fade", "0", "1.2", "0.6", "gain", "-14"]],
    "poof": [["synth", "0.42", "whitenoise", "lowpass", "1400", "fade", "0.02", "0.42", "0.36",
              "gain", "-4"]],
}
EFFECTS["click"] = EFFECTS["click_1"]

# Background music: eight bars of two seconds, a plucked chord arpeggio per bar.
PROGRESSION = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4"),
               ("C4", "E4", "G4"), ("A3", "C4", "E4"), ("D4", "F4", "A4"), ("G3", "B3", "D4")]
BAR = 2.0


def _run(args):
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), done.stderr.strip()))


def _effect_wav(chains, path, tmp):
    layers = []
    for i, chain in enumerate(chains):
        layer = os.path.join(tmp, "layer%d.wav" % i)
        _run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", layer] + chain)
        layers.append(layer)
    if len(layers) == 1:
        shutil.copy(layers[0], path)
    else:
        _run(["sox", "-R", "-m"] + layers + [path, "norm", "-3"])


def _music_wav(path, tmp):
    bars = []
    for b, chord in enumerate(PROGRESSION):
        notes = []
        for k, note in enumerate(chord * 2):
            start = k * BAR / 6.0
            n = os.path.join(tmp, "n%d_%d.wav" % (b, k))
            _run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", n, "synth", "0.6", "pluck", note,
                  "pad", "%.3f" % start, "%.3f" % BAR, "trim", "0", "%.3f" % BAR, "gain", "-9"])
            notes.append(n)
        bass = os.path.join(tmp, "b%d.wav" % b)
        _run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", bass, "synth", "%.3f" % BAR, "sine",
              chord[0].replace("4", "2").replace("3", "2"), "fade", "0.05", "%.3f" % BAR, "0.4",
              "gain", "-14"])
        bar = os.path.join(tmp, "bar%d.wav" % b)
        _run(["sox", "-R", "-m"] + notes + [bass, bar])
        bars.append(bar)
    _run(["sox", "-R"] + bars + [path, "norm", "-4"])


def _serial(name):
    return str(zlib.crc32(name.encode("ascii")) & 0x7FFFFFFF)


def generate(out_root):
    ogg_dir = os.path.join(out_root, "audio", "ogg")
    os.makedirs(ogg_dir, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="pennivo-sound-")
    try:
        for name, chains in sorted(EFFECTS.items()):
            wav = os.path.join(tmp, name + ".wav")
            _effect_wav(chains, wav, tmp)
            _run(["oggenc", "-Q", "-q", "3", "--serial", _serial(name), "-o",
                  os.path.join(ogg_dir, name + ".ogg"), wav])
        wav = os.path.join(tmp, "background.wav")
        _music_wav(wav, tmp)
        _run(["lame", "--quiet", "-b", "96", "--noreplaygain", wav,
              os.path.join(out_root, "audio", "background.mp3")])
    finally:
        shutil.rmtree(tmp)
    return sorted(EFFECTS)
