#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace VennacordeTorvex
{

/*  Reading XML that comes from outside: preset files, clipboard text, host state blobs,
    settings files and server replies.

    juce::XmlDocument recurses once per nesting level without a limit, follows DTD entities
    (to local files when parsing from a File) and walks past the end of invalid UTF-8. These
    functions therefore read the bytes themselves with a size cap, refuse invalid UTF-8,
    declarations (DOCTYPE, ENTITY and every other "<!" that is neither a comment nor CDATA),
    malformed entity references and nesting deeper than maxXmlDepth, and only then hand the
    text, as a String, to juce::XmlDocument.

    Refused input gives nullptr, exactly like input that does not parse.
*/

/** The largest document accepted, in bytes. A preset or a state is a few kilobytes. */
constexpr std::size_t maxXmlBytes = 1024 * 1024;

/** The deepest nesting accepted, in levels of the parsed tree: the root element is level 1,
    and the text (or CDATA) inside an element is a text element one level below it, as a child
    element would be. */
constexpr int maxXmlDepth = 32;

/** Parses a document held in a String; nullptr when it is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** Parses a document given as UTF-8 bytes (an optional byte order mark is skipped; the text
    ends at the first zero byte or at the end of the data). */
std::unique_ptr<juce::XmlElement> parseXmlBytesSafely (const void* data, std::size_t numBytes);

/** Reads and parses a regular file of at most maxXmlBytes; nullptr when the file is missing,
    not a regular file, too large, unreadable, refused or malformed. */
std::unique_ptr<juce::XmlElement> readXmlFileSafely (const juce::File& file);

/** True when the text would be handed to the XML parser: valid UTF-8, no declarations, well
    formed entity references and nesting within maxXmlDepth. Whether it then parses is another
    matter. */
bool isXmlTextAcceptable (const juce::String& text);

/** juce::String::getDoubleValue for text from outside: JUCE's reader overflows a signed
    integer on an exponent of ten or more digits, so a number whose exponent has more than six
    significant digits reads as not-a-number instead. */
double getDoubleValueSafely (const juce::String& text);

} // namespace VennacordeTorvex
