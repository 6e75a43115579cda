#pragma once

#include "Helpers/PopupLayer.h"

namespace engine {
class Event;
class Label;
class MenuItem;
}  // namespace engine

/// The overlay that ends the tutorial when its level is won: "Well done!", a call to register
/// and the button "Play more!", which marks the tutorial finished and opens the log-in
/// screen. A popup at opacity 170 that, while visible, swallows every touch and every key,
/// so nothing of the level beneath reacts. Main thread only.
class TutorialFinishLayer : public PopupLayer {
public:
    /// Node name of the "Play more!" button.
    static const char* const kPlayButtonName;

    /// A new overlay (autoreleased), its entrance running; null when its initialisation fails.
    static TutorialFinishLayer* create();

    /// The popup at opacity 170, the title, the message and the button, each fading in and
    /// then scaling up (visible from 0.5 s, 0.8 s and 1.1 s); false when the popup fails.
    bool init() override;

    /// "Play more!": click, stores "kUDTutorialFinished" as true and flushes it, then the
    /// log-in screen through a 0.3 s fade. Acts once.
    void didClickPlay();

    engine::MenuItem* getPlayButton() const { return _playButton; }

protected:
    TutorialFinishLayer() = default;

    /// Stops every key while the overlay is visible.
    void onKeyEvent(engine::Event* event);

    engine::MenuItem* _playButton = nullptr;
    bool _leaving = false;
};
