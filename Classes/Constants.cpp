/*
 * Holds the single definitions of the identifiers that Constants.h declares extern. The address
 * pointers can be re-pointed at run time; the save-file names, achievement ids and store item ids
 * are fixed. The header must stay included here, because a const pointer at namespace scope has
 * internal linkage without an earlier extern declaration, and other files using it would not link.
 */
#include "Constants.h"

// The addresses start empty; GameConfig points them at the values of the settings file.
const char* kBaseApiUrl = "";
// Only a pointer is held, so the text it is set to must outlive its use.
const char* kTermsUrl = "";
const char* kPrivacyUrl = "";

const char* const kUserSaveFileName = "User.plist";
const char* const kGameListSaveFileName = "GameList.plist";
const char* const kProductListSaveFileName = "ProductList.plist";
const char* const kRankingSaveFileName = "LeaderboardList.plist";

const char* const kAchievSuperStar = "com.quorvane.superstar";
const char* const kAchievNoRetry = "com.quorvane.noretry";
const char* const kAchievNoCoinTouch = "com.quorvane.nocointouch";
const char* const kAchievWorldNoCoinTouch = "com.quorvane.worldnocointouch";
const char* const kAchievNoFallOff = "com.quorvane.nofalloff";

const char* const kIAPNoAds = "no_ads";
const char* const kIAPPowerUpAttract = "powerup_magnet_shield";
const char* const kIAPPowerUpSticky = "powerup_anti_sticky";
const char* const kIAPPowerUpSlip = "powerup_anti_slip";
// Same text as kIAPCoinPence, so both ids find one catalogue item; initStore resets that item's
// balance to 1.
const char* const kIAPCoinDefault = "coin_pence";
const char* const kIAPCoinDime = "coin_dime";
const char* const kIAPCoinEuro = "coin_euro";
const char* const kIAPCoinFengshui = "coin_fengshui";
const char* const kIAPCoinRupee = "coin_rupee";
const char* const kIAPCoinWon = "coin_won";
const char* const kIAPCoinYen = "coin_yen";
const char* const kIAPCoinPence = "coin_pence";
const char* const kIAPClassScience = "class_science";
const char* const kIAPClassArt = "class_art";
const char* const kIAPChipsTruckload = "com.solvenray.pennivo.truckload";
const char* const kIAPChipVault = "com.solvenray.pennivo.vault";
const char* const kIAPChipsLoot = "com.solvenray.pennivo.loot.pack";
const char* const kIAPChipsSwagBag = "com.solvenray.pennivo.swag.bag";
const char* const kIAPChipsPurse = "com.solvenray.pennivo.purse";
const char* const kIAPChipsLooseChange = "com.solvenray.pennivo.loose.change";
