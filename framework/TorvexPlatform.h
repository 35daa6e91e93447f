#pragma once

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/*  The few places where the framework asks the operating system directly. */

/** The folder under which the maker's shared folder lives: the shared documents folder on
    macOS and Windows; on Linux the user's documents folder as the desktop defines it
    (XDG_DOCUMENTS_DIR from user-dirs.dirs, then the environment, then ~/Documents), so that
    presets are easy to find and a test can redirect it through HOME and the XDG variables. */
juce::File getDocumentsRoot();

/** Moves a file to the desktop's Trash so that the file manager can restore it (on Linux the
    freedesktop.org Trash with its .trashinfo record). Returns false, leaving the file where it
    is, when no Trash can be used. */
bool moveFileToTrash (const juce::File& file);

} // namespace VennacordeTorvex
