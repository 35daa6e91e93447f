#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VennacordeTorvex
{

/** Where the maker's shared folders lie, and the two settings files kept there: the global file
    shared by every plug-in of the maker and the product's own file.

    Every owner makes its own instance; instances share nothing in memory and meet only through
    the files. Callers read the loaded elements directly and change a file in one go: load,
    set, save (storeGlobalSetting and storeProductSetting do exactly that), because another
    instance or another plug-in may have written it since the last load.

    Message thread only.
*/
class TorvexSettings
{
public:
    TorvexSettings();

    /** The maker's folder in the documents folder (see getDocumentsRoot); created when missing. */
    juce::File getBaseFolder() const;

    /** The base folder + "/Presets/" + productId; created when missing. */
    juce::File getPresetsFolder() const;

    /** The base folder + "/Settings"; created when missing. */
    juce::File getSettingsFolder() const;

    /** The files inside the settings folder; neither is created here. */
    juce::File getGlobalSettingsFile() const;
    juce::File getProductSettingsFile() const;

    /** (Re)reads a file into its element: a missing file is created empty, an empty, refused or
        malformed one gives an element with no attributes, child elements and text are dropped,
        and the attributes come back sorted by name without regard to case. */
    void loadGlobalSettings();
    void loadProductSettings();

    /** Writes the element (loading it first when there is none) atomically through a temporary
        file, so a failed write leaves the old file as it was. Returns whether it was written. */
    bool saveGlobalSettings();
    bool saveProductSettings();

    /** Sets a product setting to the text of the number in memory (loading first when nothing
        is loaded yet); does not save. */
    void setProductSetting (const juce::String& name, double value);

    /** Load, set, save in one call: the way to change a setting without losing another
        writer's keys. Return whether the file was written. */
    bool storeGlobalSetting (const juce::String& name, const juce::String& value);
    bool storeProductSetting (const juce::String& name, const juce::String& value);

    /** ROT13 on the letters a-z and A-Z; everything else passes unchanged. Its own inverse. */
    juce::String rotateLetters (const juce::String& text) const;

    const juce::String plainAlphabet   { "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" };
    const juce::String rotatedAlphabet { "nopqrstuvwxyzabcdefghijklmNOPQRSTUVWXYZABCDEFGHIJKLM" };

    /** The product's display name without spaces ("QuillmereEQ"). */
    const juce::String productId;

    /** The maker's name without spaces ("Vennacorde"). */
    const juce::String makerFolderName;

    /** The loaded files; null until first loaded. */
    std::unique_ptr<juce::XmlElement> productSettings;
    std::unique_ptr<juce::XmlElement> globalSettings;

    /** The product identifier of this build, for code that has no instance at hand. */
    static juce::String getBuildProductId();

private:
    JUCE_LEAK_DETECTOR (TorvexSettings)
};

} // namespace VennacordeTorvex
