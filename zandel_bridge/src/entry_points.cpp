// Exported entry points of the engine library.
