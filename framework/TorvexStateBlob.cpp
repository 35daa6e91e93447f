/*
 * Writes a state tree as an eight-byte header, then single-line XML, then a zero byte, and reads
 * such a blob back. writeStateBlob leaves the length slot at zero while streaming and patches it
 * afterwards, because the text length is known only once the text is written. getStateBlobText
 * bounds the text by both the stored length and the bytes actually present, and readStateBlob
 * passes that span to the safe parser.
 */
#include "TorvexStateBlob.h"

#include "TorvexSafeXml.h"

#include <cstring>

namespace VennacordeTorvex
{

namespace
{
    constexpr juce::uint32 blobMagic = 0x21324356;
    constexpr int headerSize = 8;
}

void writeStateBlob (const juce::XmlElement& stateTree, juce::MemoryBlock& destination)
{
    destination.reset();

    {
        // The stream is scoped so that its destructor trims the block to the bytes written before
        // getSize is read below.
        juce::MemoryOutputStream out (destination, false);
        out.writeInt ((int) blobMagic);
        out.writeInt (0);
        stateTree.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // Example: 50 bytes of text give a block of 8 + 50 + 1 = 59 bytes, and 59 - 8 - 1 = 50.
    const auto textLength = (juce::uint32) (destination.getSize() - headerSize - 1);
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (textLength);
    // The patched value keeps the same little-endian order that writeInt used for the magic
    // number.
    std::memcpy (static_cast<char*> (destination.getData()) + 4, &littleEndian, sizeof (littleEndian));
}

bool getStateBlobText (const void* data, int sizeInBytes, const char*& text, std::size_t& numBytes)
{
    text = nullptr;
    numBytes = 0;

    if (data == nullptr || sizeInBytes < headerSize)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto available = sizeInBytes - headerSize;
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    // Example: a stored length of 1000 with only 20 bytes present gives 20. A field with its top
    // bit set reads as negative, and the minimum then stays negative.
    const auto length = juce::jmin (available, storedLength);

    text = bytes + headerSize;

    if (length < 0)
    {
        // No usable length: the text ends at the first zero byte, and at the blob's end at the
        // latest.
        const auto* zero = static_cast<const char*> (std::memchr (text, 0, (std::size_t) available));
        numBytes = zero != nullptr ? (std::size_t) (zero - text) : (std::size_t) available;
    }
    else
    {
        numBytes = (std::size_t) length;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    const char* text = nullptr;
    std::size_t numBytes = 0;

    if (! getStateBlobText (data, sizeInBytes, text, numBytes))
        return {};

    // parseXmlBytesSafely stops at a zero byte, so a document that starts with one is empty.
    return parseXmlBytesSafely (text, numBytes);
}

} // namespace VennacordeTorvex
