#pragma once

#include <string>

#include "engine/scene/MenuItemSprite.h"

namespace engine {

/// A sprite menu item made from picture files ("" = no such look).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    /// Null when the normal picture is missing; a missing selected or disabled picture is left out.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

protected:
    MenuItemImage() = default;
};

}  // namespace engine
