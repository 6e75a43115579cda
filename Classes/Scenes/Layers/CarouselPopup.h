#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Helpers/PopupLayer.h"
#include "Scenes/Layers/Carousel.h"
#include "engine/base/Geometry.h"
#include "rapidjson/document.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Ref;
}  // namespace engine

/// What the world and level selection popups share: a header and a title over a turning
/// carousel of pictures with arrows, swipes, PLAY, the back button and the back key, and the
/// hand-over to the next selection popup, which takes the blurred picture of the screen below.
class CarouselPopup : public PopupLayer {
public:
    /// Names of the nodes a player sees (and tests find).
    static const char* const kTitleName;
    /// The share of the screen width the title may take; a longer title is scaled down.
    static constexpr float kTitleWidthShare = 0.94f;
    static const char* const kPlayButtonName;
    static const char* const kLeftArrowName;
    static const char* const kRightArrowName;
    static const char* const kBackButtonName;
    /// Name of the blurred picture of the screen below, moved on to the next popup.
    static const char* const kBlurName;

    /// Removes this popup's event listeners, then the node's exit step.
    void onExit() override;

    /// The ring's neighbour of `index`: the previous one when `back`, else the next one.
    int getNewIndex(int index, bool back) const;
    /// Turns the carousel one picture forward (next one from the right) or back.
    virtual void moveButtons(bool forward, bool animated) = 0;

    void didClickLeft();
    void didClickRight();
    /// `sender` is the recognised Swipe; a swipe to the left turns forward, to the right back.
    void didSwipe(engine::Ref* sender);
    /// PLAY and a tap on the centred picture.
    virtual void didClickPlay() = 0;
    /// The back button and the back key.
    virtual void didClickBack() = 0;

    int getCurrentIndex() const { return _carousel.getCurrentIndex(); }
    bool isInputEnabled() const { return _carousel.isInputEnabled(); }

protected:
    CarouselPopup() = default;
    ~CarouselPopup() override = default;

    /// A centred label with the menus' shadow, `box` its size (zero: as large as the text).
    static engine::Label* shadowedLabel(const std::string& text, const char* font, float size,
                                        const engine::Size& box = engine::Size::ZERO);
    /// The menu item showing `thumbPicture` on the background of the world in `folder` (an
    /// empty picture, and a log line starting with `logName`, when the background is missing),
    /// fading with its picture.
    static engine::MenuItemSprite* createPictureButton(const char* logName, const std::string& folder,
                                                       const std::string& thumbPicture);

    /// Counts the page view, dims the popup to `opacity`, takes the window size and adds the
    /// HUD, the `header` line and the (empty) title.
    void initFrame(const char* pageName, uint8_t opacity, const char* header);
    /// Adds the arrows menu.
    void addArrows();
    /// Makes PLAY, fading with its parent and calling `didClickPlay`; the caller places it.
    void createPlayButton();
    /// Puts the carousel's pictures in a new menu named `menuName` at the arrows' height,
    /// each calling `onTap`; the menu, or null when none can be made.
    engine::Menu* placeButtons(const char* menuName, const std::function<void(engine::Ref*)>& onTap);
    /// Adds the swipes, the back button and the back key (which logs each key when `logKeys`).
    void addBackControls(bool logKeys);
    /// Shows `name` as the title, scaled down when it is wider than its share of the screen.
    void showTitle(const std::string& name);
    /// Puts `next` in this popup's place with the blurred picture of the screen below.
    void handOverTo(PopupLayer* next);

    /// The pictures, in list order, and the turning state.
    Carousel _carousel;
    engine::Size _size;
    engine::Label* _titleLabel = nullptr;
    engine::Menu* _arrowsMenu = nullptr;
    rapidjson::Document _document;
    engine::MenuItemSprite* _playButton = nullptr;
};
