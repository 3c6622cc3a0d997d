// Placeholder until the player is built.
