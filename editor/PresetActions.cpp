#include "PresetActions.h"

#include "TorvexPresetLibrary.h"

using namespace VennacordeTorvex;

PresetActions::PresetActions (TorvexProcessor& p, ComboboxSubmenu& menu, TorvexSettings& s)
    : processor (p), presetMenu (menu), settings (s)
{
    chooseFile = [this] (const FileRequest& request, FileAnswer answer) { showFileChooser (request, std::move (answer)); };
    askQuestion = [this] (const Question& question, QuestionAnswer answer) { showQuestion (question, std::move (answer)); };
}

PresetActions::~PresetActions()
{
    // Closing a dialog may answer it (a killed file chooser at once, a modal alert window
    // later, as "Cancel"): clear the weak references first so no answer reaches this object.
    masterReference.clear();
    questionWindow.reset();
    fileChooser.reset();
}

juce::String PresetActions::getCurrentItemPath() const
{
    const auto id = presetMenu.currentItemId;
    return id >= 1 && id < presetMenu.nextItemId ? presetMenu.presetPaths[id - 1] : juce::String();
}

//==============================================================================
void PresetActions::selectItem (int itemId)
{
    // The menu announces the selection, and the window answers with loadSelectedPreset.
    presetMenu.currentItemId = itemId;
    presetMenu.selectItem (itemId);
}

void PresetActions::selectPreviousPreset()
{
    selectItem (TorvexPresetLibrary::getPreviousPresetId (presetMenu.currentItemId, presetMenu.nextItemId));
}

void PresetActions::selectNextPreset()
{
    selectItem (TorvexPresetLibrary::getNextPresetId (presetMenu.currentItemId, presetMenu.nextItemId));
}

void PresetActions::loadSelectedPreset()
{
    processor.loadPresetFile (getCurrentItemPath());
}

//==============================================================================
PresetActions::FileRequest PresetActions::makeSaveRequest (const juce::File& startFile)
{
    return { TorvexPresetLibrary::saveDialogTitle, startFile, TorvexPresetLibrary::fileFilter,
             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting };
}

PresetActions::Question PresetActions::makeOverwriteQuestion (const juce::File& file)
{
    // the words of the warning JUCE's own file browser gives for a name typed in full
    return { "File already exists",
             "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
             "Overwrite" };
}

juce::File PresetActions::withPresetExtension (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (TorvexPresetLibrary::fileExtension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + TorvexPresetLibrary::fileExtension);
}

void PresetActions::savePresetAs()
{
    // The dialog starts in the user folder, which a fresh install may not have yet; a folder
    // that does not exist would be offered as the name to save under.
    const auto presetsFolder = settings.getPresetsFolder();
    presetsFolder.getChildFile (TorvexPresetLibrary::userFolderName).createDirectory();

    const auto startFile = TorvexPresetLibrary::getSaveStartFile (presetsFolder, getCurrentItemPath());

    chooseFile (makeSaveRequest (startFile), [weakThis = juce::WeakReference<PresetActions> (this)] (const juce::File& chosen)
    {
        if (weakThis != nullptr && chosen != juce::File())
            weakThis->saveTo (chosen);
    });
}

void PresetActions::saveTo (const juce::File& chosen)
{
    const auto file = withPresetExtension (chosen);

    if (file == chosen || ! file.exists())
    {
        writePreset (file);
        return;
    }

    askQuestion (makeOverwriteQuestion (file), [weakThis = juce::WeakReference<PresetActions> (this), file] (bool confirmed)
    {
        if (weakThis != nullptr && confirmed)
            weakThis->writePreset (file);
    });
}

void PresetActions::writePreset (const juce::File& file)
{
    processor.savePresetFile (file);

    // The box shows the processor's current preset: the new file after a save, the one before
    // when the write failed.
    presetMenu.rescan (false);
    presetMenu.showPreset (processor.currentPreset.get(), false);
}

void PresetActions::deleteCurrentPreset()
{
    const auto path = getCurrentItemPath();
    const Question question { TorvexPresetLibrary::deleteDialogTitle, TorvexPresetLibrary::getDeleteQuestion (path) };

    askQuestion (question, [weakThis = juce::WeakReference<PresetActions> (this), path] (bool confirmed)
    {
        if (weakThis != nullptr && confirmed)
            weakThis->deleteFile (path);
    });
}

void PresetActions::deleteFile (const juce::String& path)
{
    if (path.isNotEmpty())
        TorvexPresetLibrary::movePresetToTrash (juce::File (path));

    // The menu keeps showing the deleted preset's name until another one is chosen.
    presetMenu.rescanSoon();
}

//==============================================================================
void PresetActions::showFileChooser (const FileRequest& request, FileAnswer answer)
{
    // On Linux JUCE drives zenity or kdialog as a child process with an argument list (no
    // shell) when one is installed, and shows its own browser otherwise.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.startFile, request.filter,
                                                       juce::FileChooser::isPlatformDialogAvailable());

    fileChooser->launchAsync (request.flags, [answer = std::move (answer)] (const juce::FileChooser& chooser)
    {
        answer (chooser.getResult());
    });
}

void PresetActions::showQuestion (const Question& question, QuestionAnswer answer)
{
    // centred over the plug-in's window
    questionWindow = std::make_unique<juce::AlertWindow> (question.title, question.message,
                                                          juce::MessageBoxIconType::QuestionIcon,
                                                          presetMenu.getTopLevelComponent());
    questionWindow->addButton (question.confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    questionWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto closeBox = [weakThis = juce::WeakReference<PresetActions> (this),
                     box = juce::Component::SafePointer<juce::AlertWindow> (questionWindow.get())]
    {
        // Leaving the modal state does not take a window off the screen: the answered box is
        // released here, unless a newer question has replaced it already.
        if (weakThis != nullptr && box != nullptr && weakThis->questionWindow.get() == box.getComponent())
            weakThis->questionWindow.reset();
    };

    questionWindow->enterModalState (true, juce::ModalCallbackFunction::create ([closeBox, answer = std::move (answer)] (int result)
    {
        closeBox();
        answer (result == 1);
    }), false);
}
