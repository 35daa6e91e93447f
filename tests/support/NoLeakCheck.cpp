// Linked into the AddressSanitizer build of suites that open the X display. JUCE loads the X
// libraries with dlopen and unloads them at exit, so their own allocations would show up as
// leaks from an unknown module; leak checking stays on for every other suite.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
