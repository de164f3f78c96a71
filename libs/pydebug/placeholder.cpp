// Placeholder until Crandle is built.
