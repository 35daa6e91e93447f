/*
 * Keeps two attribute-only XML settings documents, one for the maker and one per product, in
 * <documents>/<maker>/Settings beside <documents>/<maker>/Presets/<product>. The folder getters
 * create missing folders on each call. set calls change only the cached element until a save
 * writes it, while store calls reload from disk, set one attribute and save at once.
 */
#include "TorvexSettings.h"

#include "TorvexPlatform.h"
#include "TorvexSafeXml.h"

#include <algorithm>
#include <vector>

namespace VennacordeTorvex
{

namespace
{
    /** Follows a symbolic link and creates the folder (with its parents) when nothing is
        there; failures are left for the readers and writers to meet. */
    juce::File resolveFolder (const juce::String& path)
    {
        // A relative path yields an empty File; settings files built on it are empty too, so
        // loading gives a fresh root and saving returns false.
        if (! juce::File::isAbsolutePath (path))
            return {};

        juce::File folder (path);

        if (folder.isSymbolicLink())
            folder = folder.getLinkedTarget();

        if (! folder.exists())
            folder.createDirectory();

        return folder;
    }

    std::unique_ptr<juce::XmlElement> loadSettingsFile (const juce::File& file, const juce::String& rootName)
    {
        // A missing file is created empty, so the first load makes it appear on disk; an empty
        // file reads as nullptr and gives a new root named rootName.
        if (file != juce::File() && (! file.exists() || file.isDirectory()))
            file.create();

        auto parsed = readXmlFileSafely (file);

        // An existing file keeps its own root tag even when it differs from rootName.
        auto result = std::make_unique<juce::XmlElement> (parsed != nullptr ? parsed->getTagName() : rootName);

        if (parsed == nullptr)
            return result;

        struct Attribute
        {
            juce::String name, value;
        };

        // Only the root's attributes are carried over; the file's child elements and text are
        // dropped.
        std::vector<Attribute> attributes;

        for (int i = 0; i < parsed->getNumAttributes(); ++i)
            attributes.push_back ({ parsed->getAttributeName (i), parsed->getAttributeValue (i) });

        // Each load orders attributes alphabetically ignoring case; the stable sort keeps names
        // equal apart from case in file order.
        std::stable_sort (attributes.begin(), attributes.end(), [] (const Attribute& a, const Attribute& b)
        {
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        for (const auto& attribute : attributes)
            result->setAttribute (attribute.name, attribute.value);

        return result;
    }

    bool saveSettingsFile (const juce::XmlElement& element, const juce::File& file)
    {
        // writeTo (File) writes a temporary file and renames it over the old one.
        return file != juce::File() && element.writeTo (file);
    }
}

// Spaces are removed from both names, e.g. "Ab Cd" gives "AbCd"; makerFolderName names the base
// folder and the global settings file.
TorvexSettings::TorvexSettings()
    : productId (getBuildProductId()),
      makerFolderName (juce::String (TORVEX_MAKER_NAME).removeCharacters (" "))
{
}

juce::String TorvexSettings::getBuildProductId()
{
    return juce::String (TORVEX_PRODUCT_NAME).removeCharacters (" ");
}

juce::File TorvexSettings::getBaseFolder() const
{
    return resolveFolder (getDocumentsRoot().getFullPathName() + "/" + makerFolderName);
}

juce::File TorvexSettings::getPresetsFolder() const
{
    return resolveFolder (getBaseFolder().getFullPathName() + "/Presets/" + productId);
}

juce::File TorvexSettings::getSettingsFolder() const
{
    return resolveFolder (getBaseFolder().getFullPathName() + "/Settings");
}

juce::File TorvexSettings::getGlobalSettingsFile() const
{
    const auto folder = getSettingsFolder();
    return folder == juce::File() ? juce::File() : juce::File (folder.getFullPathName() + "/" + makerFolderName + ".vcs");
}

juce::File TorvexSettings::getProductSettingsFile() const
{
    const auto folder = getSettingsFolder();
    return folder == juce::File() ? juce::File() : juce::File (folder.getFullPathName() + "/" + productId + ".vcs");
}

void TorvexSettings::loadGlobalSettings()
{
    globalSettings = loadSettingsFile (getGlobalSettingsFile(), makerFolderName.toUpperCase() + "_GLOBAL_SETTINGS");
}

void TorvexSettings::loadProductSettings()
{
    productSettings = loadSettingsFile (getProductSettingsFile(), productId + "_GLOBAL_SETTINGS");
}

bool TorvexSettings::saveGlobalSettings()
{
    if (globalSettings == nullptr)
        loadGlobalSettings();

    return saveSettingsFile (*globalSettings, getGlobalSettingsFile());
}

bool TorvexSettings::saveProductSettings()
{
    if (productSettings == nullptr)
        loadProductSettings();

    return saveSettingsFile (*productSettings, getProductSettingsFile());
}

// Nothing is written until saveProductSettings.
void TorvexSettings::setProductSetting (const juce::String& name, double value)
{
    if (productSettings == nullptr)
        loadProductSettings();

    productSettings->setAttribute (name, juce::String (value));
}

bool TorvexSettings::storeGlobalSetting (const juce::String& name, const juce::String& value)
{
    // Reloading first adds the value to what is on disk now and discards any unsaved change in the
    // cached element.
    loadGlobalSettings();
    globalSettings->setAttribute (name, value);
    return saveGlobalSettings();
}

bool TorvexSettings::storeProductSetting (const juce::String& name, const juce::String& value)
{
    loadProductSettings();
    productSettings->setAttribute (name, value);
    return saveProductSettings();
}

juce::String TorvexSettings::rotateLetters (const juce::String& text) const
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // A character found in plainAlphabet becomes the character at the same index of
        // rotatedAlphabet; any other is copied unchanged.
        const auto index = plainAlphabet.indexOfChar (c);
        result += index >= 0 ? rotatedAlphabet[index] : c;
    }

    return result;
}

} // namespace VennacordeTorvex
