// Pages of the games list and of the leaderboard as the back end sends them, shared by the
// lists benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace benchlists {

/// `rows` games numbered from `first`; game i was created `spacing` × i seconds before `newest`
/// (Unix seconds). Every other game's opponent is `opponentId`, the rest are other players; a
/// third are created, a third completed and a third rejected. "_links" holds "next" when
/// `hasNext`.
inline std::string gamesPage(int rows, long long newest, int opponentId, bool hasNext, int first = 0,
                             long long spacing = 60) {
    std::string json = R"({"data": [)";
    char row[640];
    for (int n = 0; n < rows; ++n) {
        const int i = first + n;
        std::snprintf(row, sizeof row,
                      R"(%s{"id": %d, "status": "%s", "creation_date_unix": %lld, "bet": %d, "world": "Art", )"
                      R"("level": %d, "challenger": {"id": %d, "username": "player_%d", "avatar": )"
                      R"("https://example.org/avatars/%d.png", "country": "ES"}, "opponent": {"id": %d, )"
                      R"("username": "rival_%d", "avatar": null, "country": "FR"}, "challenger_score": %d, )"
                      R"("opponent_score": %.2f, "accepted": %s})",
                      n ? ", " : "", 1000 + i, i % 3 == 0 ? "created" : (i % 3 == 1 ? "completed" : "rejected"),
                      newest - spacing * i, 10 * (i % 7), i % 12, 50 + i, i, i, i % 2 ? opponentId : 70 + i, i, i % 5,
                      1.5 * i, i % 2 ? "true" : "false");
        json += row;
    }
    json += hasNext ? R"(], "_links": {"self": {"href": "/api/users/5/games?p=1"}, "next": {"href": "/api/users/5/games?p=2"}}})"
                    : R"(], "_links": {"self": {"href": "/api/users/5/games?p=1"}}})";
    return json;
}

/// `rows` leaderboard rows ranked from `firstRank` on, best first, each with a picture address,
/// a country and a score that falls with the rank. "_links" holds "next" when `hasNext`.
inline std::string rankingPage(int rows, int firstRank, bool hasNext) {
    std::string json = R"({"data": [)";
    char row[320];
    for (int n = 0; n < rows; ++n) {
        const int rank = firstRank + n;
        std::snprintf(row, sizeof row,
                      R"(%s{"rank": %d, "id": %d, "username": "player_%d", "avatar": )"
                      R"("https://example.org/avatars/%d.png", "country": "%d", "score": %d})",
                      n ? ", " : "", rank, 100 + rank, rank, rank, 100 + rank % 150, 5000000 - 7 * rank);
        json += row;
    }
    json += hasNext ? R"(], "_links": {"self": {"href": "/api/leaderboard?p=1"}, "next": {"href": "/api/leaderboard?p=2"}}})"
                    : R"(], "_links": {"self": {"href": "/api/leaderboard?p=1"}}})";
    return json;
}

}  // namespace benchlists
