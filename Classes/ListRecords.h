#pragma once

#include "engine/base/Value.h"

// The entries of the back end's paged lists, each the back end's JSON object converted into a
// value map (STValueMapFromJSON). Only the keys named here are read; every other key the back
// end sends stays in the entry and reaches the cache files unchanged.

/// One versus game: "id" (number, kept as a double), "status" ("created", "completed",
/// "rejected" or "expired"), "creation_date_unix" (seconds since 1970), "world" (text),
/// "level" (0-based integer), "challenger" and "opponent" (GamePlayer maps).
using GameRecord = engine::ValueMap;

/// One side of a game: "id" (user id), "username", "avatar" (picture URL), "country"
/// (numeric country code text), "score" (integer; negative until that player has played).
using GamePlayer = engine::ValueMap;

/// One leaderboard row: "rank" (position), "id" (user id), "username", "avatar", "country",
/// "score" (number, read as a double).
using RankingEntry = engine::ValueMap;

/// One product of the catalogue: "id", "type_id" (integers), "type" (the store item id it
/// stands for), "name", "category", "description", "sku" (texts), "price" (number),
/// "currency" (1 = priced in chips), "count" (units), "version" (catalogue version).
using ProductRecord = engine::ValueMap;

/// One purchase of the signed-in user: "product" (a ProductRecord, of which "type" is read)
/// and "consumptions" (units of that store item the purchase gives).
using PurchaseRecord = engine::ValueMap;
