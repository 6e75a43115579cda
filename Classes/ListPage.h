#pragma once

#include <string>

#include "engine/base/Value.h"

/// What the client takes from one 200 answer of a paged list (purchases, leaderboard, products,
/// games), read on the list's worker thread.
struct ListPage {
    /// The body is a JSON object with a "data" array.
    bool hasData = false;
    /// The elements of "data", each converted as STValueMapFromJSON converts a value.
    engine::ValueVector entries;
    /// No next page: "_links" is not an object with a member "next".
    bool isLast = true;
    /// A 401 whose first error is "invalid_grant" (set by the worker, not by readListPage).
    bool invalidGrant = false;
};

/// Reads a list answer's body: its "data" entries and whether a next page exists. A body that
/// is not JSON, not an object or without a "data" array gives a page without data. Thread-safe.
ListPage readListPage(const std::string& body);
