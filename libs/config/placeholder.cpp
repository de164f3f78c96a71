// Placeholder until the library is built.
