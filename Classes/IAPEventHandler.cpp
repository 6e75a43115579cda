#include "IAPEventHandler.h"

// The relays of the store's events to the engine's custom events and notices come with the
// store catalogue; until then the store's empty handlers apply.
