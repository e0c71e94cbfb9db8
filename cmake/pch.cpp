// Only here so that the shared precompiled header has a target that builds it.
