#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

/// The animated backdrop behind the menus ("menu") and behind the levels of a world (the
/// world's name in lower case): a gradient covering the window, six swaying waves, five
/// spinning random items and up to four world items drifting left to right forever. It runs
/// on actions alone. Every backdrop reseeds the process-wide random stream (engine::Random)
/// with the wall-clock seconds, so two made within one second look the same.
///
/// Names: "math", "science", "art" use their own pictures; "menu" and "tutorial" are drawn as
/// "math"; any other name uses its own gradient, opaque waves and no world items.
class BackgroundLayer : public engine::Layer {
public:
    /// A new backdrop (autoreleased); null for a null name or when the layer cannot be set up.
    /// The caller adds it first so that it lies behind everything else.
    static BackgroundLayer* create(const char* name);

    /// Seeds the random stream and builds the backdrop for `name`.
    virtual bool init(const char* name);
    using engine::Layer::init;

    /// Wave picture `index` (1–3) running its endless sway, at the name's wave opacity; null
    /// when the picture is missing.
    engine::Sprite* createWave(int index, const char* name);
    /// Random item picture `index` (1–4) at height `y`, spinning and drifting; null when the
    /// picture is missing. `name` is not used.
    engine::Sprite* createRandItem(int index, const char* name, float y);
    /// World item picture `index` of world `name` at height `y`, drifting; null when missing.
    engine::Sprite* createWorldItem(int index, const char* name, float y);

    /// The window size taken when the backdrop was built (points).
    const engine::Size& getSize() const { return _size; }

protected:
    BackgroundLayer() = default;

    /// Draws the start x and crossing time from the random stream, places `sprite` at
    /// (x0, y) and starts its first, partial trip followed by endless crossings.
    void startDrift(engine::Sprite* sprite, float y, bool spins);

    engine::Size _size;
};
