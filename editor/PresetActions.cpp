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

juce::File PresetActions::withPresetExtension (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (TorvexPresetLibrary::fileExtension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + TorvexPresetLibrary::fileExtension);
}

void PresetActions::savePresetAs()
{
    const auto startFile = TorvexPresetLibrary::getSaveStartFile (settings.getPresetsFolder(), getCurrentItemPath());

    chooseFile (makeSaveRequest (startFile), [weakThis = juce::WeakReference<PresetActions> (this)] (const juce::File& chosen)
    {
        if (weakThis != nullptr && chosen != juce::File())
            weakThis->saveTo (chosen);
    });
}

void PresetActions::saveTo (const juce::File& chosen)
{
    const auto file = withPresetExtension (chosen);

    // A failed write changes nothing but is otherwise treated as a save: the menu rescans.
    processor.savePresetFile (file);
    presetMenu.rescan (false);
    presetMenu.showPreset (file.getFullPathName(), false);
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
    questionWindow = std::make_unique<juce::AlertWindow> (question.title, question.message,
                                                          juce::MessageBoxIconType::QuestionIcon);
    questionWindow->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    questionWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    questionWindow->enterModalState (true, juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result)
    {
        answer (result == 1);
    }), false);
}
