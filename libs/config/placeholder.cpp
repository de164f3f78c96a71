// Placeholder until CordaneTest is built.
