#include "QuillmereEQ.h"

// Start-up services run during construction.

void QuillmereEQ::loadWindowScale()
{
    windowScale = 1.0;
}

void QuillmereEQ::loadStartupPreset()
{
    setBuiltInDefaults();
}
