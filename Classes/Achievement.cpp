/*
 * Looks up the texts, chip value and picture of an achievement in a fixed table and keeps its
 * achieved flag in the user defaults. The member getters pass the stored id to the static getters,
 * which go through rowFor and pick one field of the row it finds. isAchieved and achieve do not
 * consult the table, so an id without a row still goes to the settings as a key.
 */
#include "Achievement.h"

#include <cstring>

#include "Constants.h"
#include "engine/io/UserDefault.h"

namespace {

struct AchievementRow {
    const char* name;
    const char* info;
    int chips;
    const char* icon;
};

const AchievementRow kUnknownAchievement = {"", "", 0, "images/ui/placeholder_shop.png"};

// The table is searched in this order; the first equal id answers.
const AchievementRow& rowFor(const char* achievementId) {
    // Static because rowFor returns a reference into this table, which has to outlive the call.
    static const struct {
        // Holds the address of the id constant, so the id text is read at each comparison and not
        // when the table is set up.
        const char* const* id;
        AchievementRow row;
    } kRows[] = {
        {&kAchievSuperStar,
         {"Pennivo star collector", "Collect all stars 5 times in a row", 10,
          "images/ui/badges/achievement/img_ach_star.png"}},
        {&kAchievNoCoinTouch,
         {"Sharp shooter", "Complete level without touching coins", 2, "images/ui/badges/achievement/img_ach_touch.png"}},
        {&kAchievNoFallOff,
         {"No fall", "Complete level without falling off", 1, "images/ui/badges/achievement/img_ach_fall.png"}},
        {&kAchievWorldNoCoinTouch,
         {"Super sharp shooter", "Complete world without touching coins", 5,
          "images/ui/badges/achievement/img_ach_touch.png"}},
        {&kAchievNoRetry,
         {"No retry", "Complete level without a retry", 5, "images/ui/badges/achievement/img_ach_touch.png"}},
    };
    // strcmp must not be given null, so a null id takes the fallback row before the loop.
    if (!achievementId) return kUnknownAchievement;
    for (const auto& entry : kRows) {
        if (std::strcmp(achievementId, *entry.id) == 0) return entry.row;
    }
    return kUnknownAchievement;
}

}  // namespace

// Building a std::string from null is undefined, so null is replaced before the copy is made.
Achievement::Achievement(const char* achievementId) : _id(achievementId ? achievementId : "") {}

std::string Achievement::getName() const { return getAchievementName(_id.c_str()); }
std::string Achievement::getInfo() const { return getAchievementInfo(_id.c_str()); }
int Achievement::getChipsValue() const { return getAchievementChips(_id.c_str()); }
std::string Achievement::getIconFileName() const { return getAchievementIcon(_id.c_str()); }

std::string Achievement::getAchievementName(const char* achievementId) { return rowFor(achievementId).name; }
std::string Achievement::getAchievementInfo(const char* achievementId) { return rowFor(achievementId).info; }
int Achievement::getAchievementChips(const char* achievementId) { return rowFor(achievementId).chips; }
std::string Achievement::getAchievementIcon(const char* achievementId) { return rowFor(achievementId).icon; }

bool Achievement::isAchieved() const {
    return engine::UserDefault::getInstance()->getBoolForKey(_id, false);
}

void Achievement::achieve() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey(_id, true);
    settings->flush();
}
