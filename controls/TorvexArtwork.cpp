/*
 * Looks up embedded resources by file name, turning the name into the generated resource
 * identifier first. Pictures are decoded into images through JUCE's image cache, and SVGs into new
 * drawables. The padlock getters are fixed names on top of getImage, and makeMenuIcon wraps an
 * image so it draws at half its pixel size.
 */
#include "TorvexArtwork.h"

#include <QuillmereResources.h>

namespace VennacordeTorvex
{

namespace
{
    // For example, "knob master.png" becomes "knob_master_png", and "lock-menu.png" becomes
    // "lockmenu_png".
    juce::String resourceName (const juce::String& fileName)
    {
        // juceaide's naming: anything but letters, digits and '_' dropped, '.' and ' ' as '_'
        return fileName.replaceCharacters (" .", "__")
                       .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
    }
}

juce::Image TorvexArtwork::getImage (const juce::String& fileName)
{
    int size = 0;

    // Going through the image cache lets repeated calls for one name share the decoded image.
    if (const auto* data = QuillmereResources::getNamedResource (resourceName (fileName).toRawUTF8(), size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}

std::unique_ptr<juce::Drawable> TorvexArtwork::getDrawable (const juce::String& fileName)
{
    int size = 0;

    // Unlike getImage, each call parses the data into a new drawable owned by the caller.
    if (const auto* data = QuillmereResources::getNamedResource (resourceName (fileName).toRawUTF8(), size))
        return juce::Drawable::createFromImageData (data, (size_t) size);

    return {};
}

juce::Image TorvexArtwork::getLockImage()           { return getImage ("lock.png"); }
juce::Image TorvexArtwork::getLockedMenuIcon()      { return getImage ("lock_menu_closed.png"); }
juce::Image TorvexArtwork::getUnlockedMenuIcon()    { return getImage ("lock_menu_open.png"); }

std::unique_ptr<juce::Drawable> TorvexArtwork::makeMenuIcon (const juce::Image& image)
{
    // A null image, such as a missing resource, gives no icon.
    if (! image.isValid())
        return {};

    // the composite reports its child's transformed bounds, so menus fit the half size
    auto picture = std::make_unique<juce::DrawableImage> (image);
    // A 24 x 24 picture gets a 12 x 12 box at the origin, so it draws at half size.
    picture->setBoundingBox (juce::Rectangle<float> ((float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f));

    auto drawable = std::make_unique<juce::DrawableComposite>();
    drawable->addAndMakeVisible (picture.release());
    return drawable;
}

} // namespace VennacordeTorvex
