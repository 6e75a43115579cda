#pragma once

// The fixture of the log-in screen's and chip counter's tests: the game fixture with the
// offline plug-ins (Facebook agent included), a store with the chips currency whose balance
// changes reach the game as its event, and a loopback test back end the client logs in
// against. Frames are 1/60 s.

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

    /// Turns the store's balance changes into the game's "onCurrencyBalanceChanged" event.
    IAPEventHandler storeBridge;
};

}  // namespace logintest
