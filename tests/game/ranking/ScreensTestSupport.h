#pragma once

// The fixture of the leaderboard's and the awards' tests: the game fixture (shipped
// resources, temporary writable directory, fresh settings, loopback back end), the chips
// currency in the store and a session for kUserId, whose profile the test writes first.

#include <string>

#include "GameFixture.h"
#include "engine/base/Value.h"

namespace screenstest {

constexpr int kUserId = 42;

/// A leaderboard row; `rank` < 0 leaves "rank" out, an empty `name` leaves "username" out.
engine::ValueMap rankingRow(int id, const std::string& name, int rank, double score, const std::string& country = "");
/// The same row as the back end sends it (JSON object text).
std::string rankingJson(int id, const std::string& name, int rank, double score);

class ScreensTest : public testsupport::GameFixture {
protected:
    ScreensTest();

    /// The game fixture's state, signed in as kUserId with the profile `profile`.
    void SetUp() override;
    void startStore() override;

    /// Writes `profile` as "User.plist" and starts a fresh client that reads it.
    void signInWithProfile(const engine::ValueMap& profile);
    /// Writes "LeaderboardList.plist" with `rows` under "ranking".
    void writeRankingCache(const engine::ValueVector& rows);
    /// The text of the label named `name` directly in `node` ("<none>" when missing).
    static std::string childText(engine::Node* node, const std::string& name);
    /// Expects the next frame to fade through the menus' colour to the home screen, and lets it come.
    void expectTheHomeScreenNext();
    /// Runs `layer` in a scene as the first scene, until its entering is over.
    void show(engine::Node* layer);
};

}  // namespace screenstest
