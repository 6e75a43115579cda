#pragma once

#include "engine/base/Geometry.h"

// The fixed texts and identifiers that all of the game's code shares: effect names,
// stored-setting keys, fonts, game statuses, store item ids, save-file names, achievement
// ids and the back end's addresses. The addresses come from the settings file
// (GameConfig); everything else is fixed.

// --- Effect names (SoundManager turns them into "audio/ogg/<name>.ogg") --------------------

/// The music file under "audio/".
constexpr const char* kSoundBackgroundMusic = "background.mp3";
constexpr const char* kSoundArrowRelease = "arrow_release";
constexpr const char* kSoundArrowStretch = "arrow_stretch";
constexpr const char* kSoundBounce = "bounce";
/// Played only in its numbered variants 1 to 3 ("click_1" …), see SoundManager::playButtonEffect.
constexpr const char* kSoundClick = "click";
constexpr const char* kSoundHitCoin = "hit_coin";
constexpr const char* kSoundCoinSlide = "coin_slide";
constexpr const char* kSoundHitSide = "hit_side";
constexpr const char* kSoundHitCan = "hit_can";
constexpr const char* kSoundHitPaintTube = "hit_painttube";
constexpr const char* kSoundHitSticky = "hit_sticky";
constexpr const char* kSoundHitTestTube = "hit_testtube";
constexpr const char* kSoundHitMagnet = "hit_magnet";
constexpr const char* kSoundMagnetAttract = "magnet_attract";
constexpr const char* kSoundStarCollect = "star_collect";
constexpr const char* kSoundWaterPaint = "water_paint";
constexpr const char* kSoundWin = "win_sound";
constexpr const char* kSoundScoreScreenPoints = "scorescreen_points";
constexpr const char* kSoundSchoolBell = "schoolbell";
constexpr const char* kSoundPoof = "poof";

// --- Stored-setting keys ---------------------------------------------------------------------

/// Text: the resource folder chosen at start-up ("resources-ipadhd" or "resources-iphonehd").
constexpr const char* kUDResourcePath = "kUDResourcePath";
/// Text: the store item id of the coin skin in use (default kIAPCoinDefault).
constexpr const char* kUDSelectedCoin = "kUDSelectedCoin";
/// Bool, default false: the tutorial was played to its end or skipped.
constexpr const char* kUDTutorialFinished = "kUDTutorialFinished";
/// Bool, default true: ads are shown while true.
constexpr const char* kUDUserHasAds = "kUDUserHasAds";
/// Bool, default false: the player has opened the power-up menu once (the hint stops).
constexpr const char* kTutorialPowerUpKey = "kTutorialPowerUpKey";

// --- Fonts -----------------------------------------------------------------------------------

constexpr const char* kFontTitle = "fonts/Lavanderia-Regular.ttf";
constexpr const char* kFontText = "fonts/LondrinaSolid-Regular.ttf";
constexpr const char* kFontDefault = "fonts/LondrinaSolid-Regular.ttf";
/// The font name input fields are given.
constexpr const char* kFontInputName = "LondrinaSolid-Regular";

// --- Game statuses sent to the back end --------------------------------------------------------

constexpr const char* kGameStatusCompleted = "completed";
constexpr const char* kGameStatusRejected = "rejected";
constexpr const char* kGameStatusExpired = "expired";

// --- Look and services -----------------------------------------------------------------------

/// The colour screens fade through when they change.
constexpr engine::Color3B kTransitionColor(98, 221, 251);
/// Seconds of a screen change.
constexpr float kTransitionDuration = 0.3f;
/// The read permission of the Facebook log-in.
constexpr const char* kFacebookReadPermission = "public_profile";

// --- Resource sets ---------------------------------------------------------------------------

/// A resource set: the frame size (pixels) it is made for and its folder name.
struct Resource {
    engine::Size size;
    char directory[100];
};

constexpr Resource kResourcesIPhoneHD = {engine::Size(640.f, 960.f), "resources-iphonehd"};
/// Carried in the table, never chosen.
constexpr Resource kResourcesIPad = {engine::Size(768.f, 1024.f), "resources-ipad"};
constexpr Resource kResourcesIPadHD = {engine::Size(1536.f, 2048.f), "resources-ipadhd"};

// --- Global identifiers (defined once in Constants.cpp) -----------------------------------------

/// The back end's base address (an https URL whose path is "/api"), from the settings file;
/// "" until the settings are loaded or when the file names none. Requests append "/…".
extern const char* kBaseApiUrl;
/// The terms page address and the privacy page address (the same page), from the settings file.
extern const char* kTermsUrl;
extern const char* kPrivacyUrl;

extern const char* const kUserSaveFileName;
extern const char* const kGameListSaveFileName;
extern const char* const kProductListSaveFileName;
extern const char* const kRankingSaveFileName;

extern const char* const kAchievSuperStar;
extern const char* const kAchievNoRetry;
extern const char* const kAchievNoCoinTouch;
extern const char* const kAchievWorldNoCoinTouch;
extern const char* const kAchievNoFallOff;

extern const char* const kIAPNoAds;
extern const char* const kIAPPowerUpAttract;
extern const char* const kIAPPowerUpSticky;
extern const char* const kIAPPowerUpSlip;
/// The default coin skin, always owned.
extern const char* const kIAPCoinDefault;
extern const char* const kIAPCoinDime;
extern const char* const kIAPCoinEuro;
extern const char* const kIAPCoinFengshui;
extern const char* const kIAPCoinRupee;
extern const char* const kIAPCoinWon;
extern const char* const kIAPCoinYen;
extern const char* const kIAPCoinPence;
extern const char* const kIAPClassScience;
extern const char* const kIAPClassArt;
extern const char* const kIAPChipsTruckload;
extern const char* const kIAPChipVault;
extern const char* const kIAPChipsLoot;
extern const char* const kIAPChipsSwagBag;
extern const char* const kIAPChipsPurse;
extern const char* const kIAPChipsLooseChange;
