#pragma once

// The fixture of the log-in screen's and chip counter's tests: the game fixture with the
// offline plug-ins (Facebook agent included), a store with the chips currency whose balance
// changes reach the game as its event, and a loopback test back end the client logs in
// against. Frames are 1/60 s.

#include <string>

#include "GameFixture.h"
#include "IAPEventHandler.h"

namespace logintest {

class MenuTest : public testsupport::GameFixture {
protected:
    MenuTest() : GameFixture("login") {}

    void SetUp() override;
    /// Starts the store with the chips currency and the balance bridge listening.
    void startStore() override;
    /// Stops the balance bridge listening, then the store.
    void stopStore() override;
    /// Drops the Facebook agent before queued answers run.
    void releasePlugins() override;
    /// Scripts the Facebook agent's log-in answer: `code` (0 success), the user id (arriving
    /// `userIdDelay` seconds after the log-in when not 0) and the token "fb-token".
    void scriptFacebook(int code, const std::string& userId, float userIdDelay = 0.f);

    /// Turns the store's balance changes into the game's "onCurrencyBalanceChanged" event.
    IAPEventHandler storeBridge;
};

}  // namespace logintest
