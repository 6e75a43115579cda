# actions: the action manager and the actions that run on nodes.
engine_module(actions USES base scene)
