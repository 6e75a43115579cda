// A page of the games list as the back end sends it, shared by the lists benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace benchlists {

/// `rows` games, the newest created at `newest` (Unix seconds) and each next one a minute
/// older; every other game's opponent is `opponentId`, the rest are other players. "_links"
/// holds "next" when `hasNext`.
inline std::string gamesPage(int rows, long long newest, int opponentId, bool hasNext) {
    std::string json = R"({"data": [)";
    char row[640];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(row, sizeof row,
                      R"(%s{"id": %d, "status": "%s", "creation_date_unix": %lld, "bet": %d, "world": "Art", )"
                      R"("level": %d, "challenger": {"id": %d, "username": "player_%d", "avatar": )"
                      R"("https://example.org/avatars/%d.png", "country": "ES"}, "opponent": {"id": %d, )"
                      R"("username": "rival_%d", "avatar": null, "country": "FR"}, "challenger_score": %d, )"
                      R"("opponent_score": %.2f, "accepted": %s})",
                      i ? ", " : "", 1000 + i, i % 3 == 0 ? "created" : (i % 3 == 1 ? "completed" : "rejected"),
                      newest - 60LL * i, 10 * (i % 7), i % 12, 50 + i, i, i, i % 2 ? opponentId : 70 + i, i, i % 5,
                      1.5 * i, i % 2 ? "true" : "false");
        json += row;
    }
    json += hasNext ? R"(], "_links": {"self": {"href": "/api/users/5/games?p=1"}, "next": {"href": "/api/users/5/games?p=2"}}})"
                    : R"(], "_links": {"self": {"href": "/api/users/5/games?p=1"}}})";
    return json;
}

}  // namespace benchlists
