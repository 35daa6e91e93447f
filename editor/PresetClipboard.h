#pragma once

#include "TorvexProcessor.h"

/** Copying the processor's whole setting to the system clipboard as the text of a preset file,
    and pasting it back. Message thread only. */
namespace PresetClipboard
{
    /** Puts the state document on the clipboard, replacing what was there. */
    void copyStateToClipboard (VennacordeTorvex::TorvexProcessor& processor);

    /** Applies the clipboard's text with locks ignored ("Bypass" included); text that is not a
        state tree of this product, or an empty clipboard, changes nothing. The current preset
        stays. Returns whether a state was applied. */
    bool pasteStateFromClipboard (VennacordeTorvex::TorvexProcessor& processor);
}
