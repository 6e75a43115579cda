#pragma once

#include "ApiManager.h"
#include "engine/director/Application.h"

class IAPEventHandler;

/// The game's application object: the engine drives it through the application hooks (GL
/// context attributes, launch, background, foreground). At launch it reads the settings file,
/// sets up the window, the resource set and the design resolution, starts the ads, the store,
/// the sounds and the back-end delegate, runs the first screen and asks the back end for its
/// lists. As a back-end delegate it returns to the log-in screen on log-out and hands a fresh
/// product list to the store. One per process, never destroyed by the Android host.
class GameApp : public engine::Application, public ApiManagerDelegate {
public:
    /// The design resolution, in points, fitted to the frame at fixed height.
    static constexpr float kDesignWidth = 384.f;
    static constexpr float kDesignHeight = 512.f;

    /// Creates the store event bridge (registered by initStore).
    GameApp();
    /// Unregisters from the back-end client and the store, then frees the store event bridge.
    ~GameApp() override;

    /// Red, green, blue, alpha 8 bits each, depth 24, stencil 8.
    void initGLContextAttrs() override;
    /// The launch steps; false only when no GL view can be made.
    bool applicationDidFinishLaunching() override;
    /// Saves the back-end session and stops the frame loop (sound goes on).
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop and refreshes the back-end data.
    void applicationWillEnterForeground() override;

    /// Fades to the log-in screen in 0.3 s through the screen-change colour.
    void didLogOut() override;
    /// Hands the store a fresh catalogue (or sets the store up), then asks for the purchases
    /// when signed in.
    void didParseProducts() override;

    /// Sets the store up: secret, online service keys, catalogue, event bridge, the chips
    /// count, and the default coin "coin_pence" at balance 1.
    void initStore();
    /// True once initStore has run.
    bool isStoreReady() const { return storeReady; }
    IAPEventHandler* getStoreEventHandler() const { return storeEventHandler; }

private:
    /// The requests of a launch or a return to the foreground.
    void requestSignedInData();

    IAPEventHandler* storeEventHandler = nullptr;
    bool storeReady = false;
};
