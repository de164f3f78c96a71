// Placeholder until KelApi is built.
