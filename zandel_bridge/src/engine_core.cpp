// The engine's internals; the exported entry points sit in entry_points.cpp.
