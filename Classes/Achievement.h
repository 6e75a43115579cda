#pragma once

#include <string>

/// One of the game's five achievements, identified by its id text (kAchievSuperStar …).
/// Name, description, chip reward and icon come from a fixed table; an unknown id gets
/// "", "", 0 and the shop placeholder picture. The achieved flag is the stored bool whose
/// key is the id itself. A plain value; main thread only.
class Achievement {
public:
    /// Keeps a copy of `achievementId` (null is taken as "").
    explicit Achievement(const char* achievementId);

    const std::string& getId() const { return _id; }
    std::string getName() const;
    std::string getInfo() const;
    /// Chips the achievement is worth; achieve() grants none by itself.
    int getChipsValue() const;
    std::string getIconFileName() const;

    static std::string getAchievementName(const char* achievementId);
    static std::string getAchievementInfo(const char* achievementId);
    static int getAchievementChips(const char* achievementId);
    static std::string getAchievementIcon(const char* achievementId);

    /// The stored flag under the id (false when never achieved).
    bool isAchieved() const;
    /// Stores the flag as true and flushes the stored settings at once.
    void achieve();

private:
    std::string _id;
};
