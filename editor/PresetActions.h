#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ComboboxSubmenu.h"
#include "TorvexProcessor.h"

/** What the preset buttons of the window do: step to the previous or next preset, save the
    current setting under a name, delete the current preset, and load whatever the preset menu
    selects.

    A plug-in must not block the host's message thread, so the save dialog and the delete
    confirmation are asynchronous. Both belong to this object: destroying it (closing the
    window) closes an open dialog, and an answer that arrives afterwards does nothing.
*/
class PresetActions
{
public:
    PresetActions (VennacordeTorvex::TorvexProcessor& processor, VennacordeTorvex::ComboboxSubmenu& presetMenu,
                   VennacordeTorvex::TorvexSettings& settings);
    ~PresetActions();

    void selectPreviousPreset();
    void selectNextPreset();

    /** Asks for a file (starting from the current preset, or from the "User" folder for a
        factory preset) and writes the current setting to it; ".vcp" is added to a name
        without it, so the preset shows in the menu. */
    void savePresetAs();

    /** Asks "Are you sure you want to delete <name>?" and moves the current item's file to
        the Trash; the menu then forgets its current item and rescans a second later. */
    void deleteCurrentPreset();

    /** Loads the menu's current item (nothing when no item is current). */
    void loadSelectedPreset();

    /** The path of the menu's current item, or empty. */
    juce::String getCurrentItemPath() const;

    //==============================================================================
    /** A request to the user for a file to save to. */
    struct FileRequest
    {
        juce::String title;
        juce::File startFile;
        juce::String filter;
        int flags = 0;
    };

    /** A question with a confirming button (OK unless it says otherwise) and Cancel. */
    struct Question
    {
        juce::String title;
        juce::String message;
        juce::String confirmText = "OK";
    };

    using FileAnswer = std::function<void (const juce::File&)>;   // an empty file for Cancel
    using QuestionAnswer = std::function<void (bool)>;            // true for OK

    /** How the dialogs are shown. By default a file chooser (the desktop's own where JUCE can
        drive one without a shell, JUCE's own otherwise) and an OK/Cancel alert window, both
        owned here; tests put themselves in and answer instead of the user. An answer may come
        at any later time, also after this object is gone. */
    std::function<void (const FileRequest&, FileAnswer)> chooseFile;
    std::function<void (const Question&, QuestionAnswer)> askQuestion;

    static FileRequest makeSaveRequest (const juce::File& startFile);

    /** Asked before a save replaces `file` when the dialog could not warn about it: the name
        typed had no ".vcp", so the dialog checked another file than the one written. */
    static Question makeOverwriteQuestion (const juce::File& file);

    /** The file a chosen save name is written to: ".vcp" added unless the name already ends in
        it (in any case). */
    static juce::File withPresetExtension (const juce::File& chosen);

private:
    void showFileChooser (const FileRequest&, FileAnswer);
    void showQuestion (const Question&, QuestionAnswer);
    void selectItem (int itemId);
    void saveTo (const juce::File& chosen);
    void writePreset (const juce::File& file);
    void deleteFile (const juce::String& path);

    VennacordeTorvex::TorvexProcessor& processor;
    VennacordeTorvex::ComboboxSubmenu& presetMenu;
    VennacordeTorvex::TorvexSettings& settings;

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::AlertWindow> questionWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetActions)
    JUCE_DECLARE_NON_COPYABLE (PresetActions)
};
