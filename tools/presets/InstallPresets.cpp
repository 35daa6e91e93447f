#include "TorvexPresetLibrary.h"
#include "TorvexSettings.h"

#include <iostream>

// Installs the factory presets into the user's presets folder (the maker's folder in the
// documents folder). A file that is already there, edited by the user or not, is kept.
int main (int argc, char** argv)
{
    using namespace VennacordeTorvex;

    // The installed presets lie at a fixed place relative to this program, in the build folder
    // as in any install prefix. The real path of the running program, not argv[0], which may
    // name no folder at all.
    const auto factoryFolder = juce::File::getSpecialLocation (juce::File::hostApplicationPath)
                                   .getParentDirectory()
                                   .getChildFile (QM_PRESETS_FROM_BIN);

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--help" || argument == "-h")
        {
            std::cout << "Usage: quillmere-install-presets\n"
                         "Copies the factory presets from " << factoryFolder.getFullPathName() << "\n"
                         "into your presets folder; a preset you already have under the same name is kept.\n";
            return 0;
        }

        std::cerr << "quillmere-install-presets: unknown argument '" << argument << "' (try --help)\n";
        return 2;
    }

    auto factoryPresets = factoryFolder.findChildFiles (juce::File::findFiles, true, "*.vcp");

    if (factoryPresets.isEmpty())
    {
        std::cerr << "quillmere-install-presets: no factory presets in " << factoryFolder.getFullPathName() << "\n";
        return 1;
    }

    factoryPresets.sort();

    const TorvexSettings settings;
    const auto presetsFolder = settings.getPresetsFolder();

    if (! presetsFolder.isDirectory())
    {
        std::cerr << "quillmere-install-presets: cannot create the presets folder " << presetsFolder.getFullPathName() << "\n";
        return 1;
    }

    int installed = 0, kept = 0, failed = 0;

    for (const auto& preset : factoryPresets)
    {
        const auto relativePath = preset.getRelativePathFrom (factoryFolder);
        juce::MemoryBlock content;

        const auto result = preset.loadFileAsData (content)
                              ? TorvexPresetLibrary::installPreset (presetsFolder, relativePath, content)
                              : TorvexPresetLibrary::InstallResult::failed;

        switch (result)
        {
            case TorvexPresetLibrary::InstallResult::installed:     ++installed; break;
            case TorvexPresetLibrary::InstallResult::keptExisting:  ++kept; break;
            case TorvexPresetLibrary::InstallResult::failed:
                ++failed;
                std::cerr << "quillmere-install-presets: could not install " << relativePath << "\n";
                break;
        }
    }

    std::cout << "Presets folder: " << presetsFolder.getFullPathName() << "\n"
              << installed << " preset(s) installed, " << kept << " kept as they were";

    if (failed > 0)
        std::cout << ", " << failed << " failed";

    std::cout << "\n";
    return failed > 0 ? 1 : 0;
}
