// The precompiled headers that every unit test program reuses are built with this target's
// flags; the target itself holds nothing.
