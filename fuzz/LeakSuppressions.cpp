// The leak checker's settings travel with every fuzz target: Qt keeps some allocations for the
// life of the process, which are no leak of ours.

// NOLINTBEGIN(bugprone-reserved-identifier): the sanitizers look for this name.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
// NOLINTEND(bugprone-reserved-identifier)
