#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VennacordeTorvex
{

/*  The host's state blob:

        offset 0   4 bytes      magic number 0x21324356, little-endian ("VC2!")
        offset 4   4 bytes      text length = blob size - 9, unsigned little-endian
        offset 8   length bytes the state document, single-line UTF-8 XML with its declaration
        then       1 byte       0
*/

/** Writes the blob for a state tree, replacing the block's contents. */
void writeStateBlob (const juce::XmlElement& stateTree, juce::MemoryBlock& destination);

/** The document text of a blob, never reading past its end: the length field limited to the
    bytes present, or, when the field reads as negative, the bytes up to the first zero (or to
    the end). The magic number is not checked. Returns false for a blob shorter than its
    eight-byte header. */
bool getStateBlobText (const void* data, int sizeInBytes, const char*& text, std::size_t& numBytes);

/** The root element of a blob's document; nullptr for a short blob or text that is refused or
    does not parse. */
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

} // namespace VennacordeTorvex
