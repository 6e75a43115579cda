/*
 * Holds the installed engine context as a plain pointer; installing another replaces it without
 * deleting the old one.
 */
#include "engine/scene/SceneContext.h"

namespace engine {

namespace {

SceneContext* g_current = nullptr;

}  // namespace

SceneContext* SceneContext::current() { return g_current; }

void SceneContext::install(SceneContext* context) { g_current = context; }

Size SceneContext::currentWinSize() { return g_current ? g_current->getWinSize() : Size::ZERO; }

}  // namespace engine
