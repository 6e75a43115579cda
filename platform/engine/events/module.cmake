# events: the dispatcher, listeners, touches, keys, custom events, notifications.
engine_module(events USES base)
