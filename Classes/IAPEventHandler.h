#pragma once

#include "store/StoreEventHandler.h"

/// The bridge from the store package's events to the engine's events and notices.
///
/// This first version receives the events and passes none on yet (every handler keeps the
/// store's empty default); GameApp owns one and registers it while the store runs.
class IAPEventHandler : public store::StoreEventHandler {
public:
    IAPEventHandler() = default;
    ~IAPEventHandler() override = default;
};
