#pragma once

// Textures belong to the render module (engine/render/TextureCache.h); this name stays until
// every file that includes it has moved too.
#include "engine/render/TextureCache.h"
