// Replaced by the program core.
