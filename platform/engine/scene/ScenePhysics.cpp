/*
 * Holds the registered physics implementation as a plain pointer, which is not deleted here.
 */
#include "engine/scene/ScenePhysics.h"

namespace engine {

namespace {

const ScenePhysics* g_installed = nullptr;

}  // namespace

const ScenePhysics* ScenePhysics::installed() { return g_installed; }

void ScenePhysics::install(const ScenePhysics* physics) { g_installed = physics; }

}  // namespace engine
