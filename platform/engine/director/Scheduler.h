#pragma once

// The scheduler moved to the base module (engine/base/Scheduler.h); this name stays until every
// file that includes it has moved too.
#include "engine/base/Scheduler.h"
