// Replaced by the highlighter.
