#include "TorvexSafeXml.h"

#include <cstring>
#include <filesystem>
#include <limits>

namespace VennacordeTorvex
{

namespace
{
    /** Strict enough that juce's UTF-8 reader, which skips continuation bytes without looking
        for the terminating zero, can never step past the end of the text. */
    bool isValidUtf8 (const unsigned char* bytes, std::size_t numBytes) noexcept
    {
        for (std::size_t i = 0; i < numBytes;)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            std::size_t extra = 0;

            if (lead >= 0xc2 && lead < 0xe0)       extra = 1;
            else if (lead >= 0xe0 && lead < 0xf0)  extra = 2;
            else if (lead >= 0xf0 && lead < 0xf5)  extra = 3;
            else                                   return false;

            if (extra >= numBytes - i)
                return false;

            for (std::size_t k = 1; k <= extra; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += extra + 1;
        }

        return true;
    }

    /** Walks the text the way juce::XmlDocument does (same tokens, same error paths), but
        keeps only the depth, so that the real parser is never asked to recurse, nor to build
        a tree, deeper than maxXmlDepth. Where the two could disagree the walk errs on the deep
        side.
        Its own recursion is bounded by maxXmlDepth. */
    class StructureCheck
    {
    public:
        explicit StructureCheck (juce::String::CharPointerType text) noexcept : input (text) {}

        bool isAcceptable()
        {
            skipWhitespaceAndComments();

            if (outOfData)
                return true;

            // A DTD is where entities and external files come from: no document needs one.
            if (*input == '<' && input[1] == '!')
                return false;

            readNextElement (1);
            return ! (refused || truncatedTag);
        }

    private:
        using Chars = juce::String::CharPointerType;

        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            // The same set as the parser's: letters, digits, '_', '-', ':' and '.', where the
            // control characters from 128 to 159 are not letters.
            if (c < 160)
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                         || c == '_' || c == '-' || c == ':' || c == '.';

            return juce::CharacterFunctions::isLetterOrDigit (c);
        }

        static Chars findEndOfToken (Chars p) noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        static bool startsWith (Chars p, const char* ascii) noexcept
        {
            return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii),
                                                          (int) std::strlen (ascii)) == 0;
        }

        static bool startsWithIgnoreCase (Chars p, const char* ascii) noexcept
        {
            return p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
        }

        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        /** Skips white space, comments and processing instructions, as the parser does
            everywhere it expects a new token. */
        void skipWhitespaceAndComments() noexcept
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (close < 0)
                        {
                            outOfData = true;
                            return;
                        }

                        input += close + 3;
                        continue;
                    }

                    if (input[1] == '?')
                    {
                        input += 2;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("?>"));

                        if (close < 0)
                        {
                            outOfData = true;
                            return;
                        }

                        input += close + 2;
                        continue;
                    }
                }

                return;
            }
        }

        /** Steps over an entity reference. Only the forms whose extent the parser agrees on
            are accepted: the five predefined ones, terminated numeric references and names. A
            bare '&' or an unterminated reference makes the parser skip to the next ';' (or
            past the end of the text), so it is refused. */
        bool skipEntity() noexcept
        {
            ++input;

            for (auto* predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (startsWithIgnoreCase (input, predefined))
                {
                    input += (int) std::strlen (predefined);
                    return true;
                }
            }

            if (*input == '#')
            {
                ++input;
                const bool hex = (*input == 'x' || *input == 'X');
                int numDigits = 0;
                juce::int64 code = 0;

                if (hex)
                {
                    ++input;

                    while (juce::CharacterFunctions::getHexDigitValue (*input) >= 0 && numDigits <= 8)
                    {
                        code = code * 16 + juce::CharacterFunctions::getHexDigitValue (*input);
                        ++input;
                        ++numDigits;
                    }

                    if (numDigits > 8)
                        return false;
                }
                else
                {
                    while (*input >= '0' && *input <= '9' && numDigits <= 12)
                    {
                        code = code * 10 + (*input - '0');
                        ++input;
                        ++numDigits;
                    }

                    if (numDigits == 0 || numDigits > 12)
                        return false;
                }

                // Beyond Unicode the parser would store a character that no longer encodes
                // as valid UTF-8, and a state holding it could not be read back.
                if (*input != ';' || code > 0x10ffff)
                    return false;

                ++input;
                return true;
            }

            const auto end = findEndOfToken (input);

            if (end == input || *end != ';')
                return false;

            input = end;
            ++input;
            return true;
        }

        void skipQuotedString() noexcept
        {
            const auto quote = readNextChar();

            for (;;)
            {
                const auto c = *input;

                if (c == 0)
                {
                    outOfData = true;
                    return;
                }

                if (c == quote)
                {
                    ++input;
                    return;
                }

                if (c == '&')
                {
                    if (! skipEntity())
                    {
                        refused = true;
                        return;
                    }

                    continue;
                }

                ++input;
            }
        }

        /** Mirrors XmlDocument::readNextElement; `depth` is the level of this element. Returns
            false where the parser would return no element. */
        bool readNextElement (int depth)
        {
            skipWhitespaceAndComments();

            if (outOfData || *input != '<')
                return false;

            ++input;
            auto endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                skipWhitespaceAndComments();
                endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                    return false;
            }

            input = endOfToken;

            for (;;)
            {
                skipWhitespaceAndComments();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    break;
                }

                if (c == '>')
                {
                    ++input;
                    readChildElements (depth);
                    break;
                }

                if (isIdentifierChar (c))
                {
                    input = findEndOfToken (input);
                    skipWhitespaceAndComments();

                    if (readNextChar() == '=')
                    {
                        skipWhitespaceAndComments();
                        const auto quote = *input;

                        if (quote == '"' || quote == '\'')
                        {
                            skipQuotedString();

                            if (refused)
                                return true;

                            continue;
                        }
                    }
                }

                // The parser stops reading this element here; its parent carries on. When the
                // text simply ends inside a start tag it even reports no error, and would
                // return a document cut short as if it were whole.
                if (outOfData || *input == 0)
                    truncatedTag = true;

                break;
            }

            return true;
        }

        /** Mirrors XmlDocument::readChildElements for the children of an element at `depth`. */
        void readChildElements (int depth)
        {
            for (;;)
            {
                if (refused)
                    return;

                const auto beforeWhitespace = input;
                skipWhitespaceAndComments();

                if (outOfData)
                    return;

                // Whatever comes next, unless it is this element's close tag, becomes a node one
                // level below it: a child element, or a text element holding the CDATA or the
                // character data. Tree walkers recurse into text elements like into any other.
                if (depth >= maxXmlDepth && ! (*input == '<' && input[1] == '/'))
                {
                    refused = true;
                    return;
                }

                if (*input == '<')
                {
                    const auto c1 = input[1];

                    if (c1 == '/')
                    {
                        const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                        if (closeTag >= 0)
                            input += closeTag + 1;

                        return;
                    }

                    if (c1 == '!')
                    {
                        if (! startsWith (input + 2, "[CDATA["))
                        {
                            refused = true;
                            return;
                        }

                        input += 9;

                        for (;;)
                        {
                            const auto c = *input;

                            if (c == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            if (c == ']' && input[1] == ']' && input[2] == '>')
                            {
                                input += 3;
                                break;
                            }

                            ++input;
                        }

                        continue;
                    }

                    if (! readNextElement (depth + 1))
                        return;

                    continue;
                }

                input = beforeWhitespace;

                for (;;)
                {
                    const auto c = *input;

                    if (c == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                            if (close < 0)
                            {
                                outOfData = true;
                                return;
                            }

                            input += close + 3;
                            continue;
                        }

                        break;
                    }

                    if (c == 0)
                    {
                        outOfData = true;
                        return;
                    }

                    if (c == '&')
                    {
                        if (! skipEntity())
                        {
                            refused = true;
                            return;
                        }

                        continue;
                    }

                    ++input;
                }

                // A processing instruction followed by text ("<?x?>y") sends the parser round
                // this loop for ever: the white-space skip steps over the instruction, the text
                // block rolls back to it and stops at its '<' without moving.
                if (input == beforeWhitespace)
                {
                    refused = true;
                    return;
                }
            }
        }

        Chars input;
        bool outOfData = false;
        bool refused = false;
        bool truncatedTag = false;
    };

    std::unique_ptr<juce::XmlElement> parseAcceptedText (const juce::String& text)
    {
        if (! isXmlTextAcceptable (text))
            return {};

        juce::XmlDocument document (text);
        return document.getDocumentElement();
    }
}

bool isXmlTextAcceptable (const juce::String& text)
{
    // Counted in bytes: getNumBytesAsUTF8 decodes characters and miscounts invalid UTF-8,
    // which is exactly what has to be checked here.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);

    if (numBytes > maxXmlBytes)
        return false;

    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (bytes), numBytes))
        return false;

    return StructureCheck (text.getCharPointer()).isAcceptable();
}

double getDoubleValueSafely (const juce::String& text)
{
    // Steps over everything the reader could take as the mantissa (a superset of what it
    // does take), then counts the exponent's significant digits.
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    while (p.isDigit() || *p == '.')
        ++p;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        int significantDigits = 0;

        while (p.isDigit())
        {
            if (++significantDigits > 6)
                return std::numeric_limits<double>::quiet_NaN();

            ++p;
        }
    }

    return text.getDoubleValue();
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    return parseAcceptedText (text);
}

std::unique_ptr<juce::XmlElement> parseXmlBytesSafely (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes > maxXmlBytes)
        return {};

    auto* bytes = static_cast<const unsigned char*> (data);

    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    std::size_t length = 0;

    while (length < numBytes && bytes[length] != 0)
        ++length;

    if (! isValidUtf8 (bytes, length))
        return {};

    return parseAcceptedText (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) length));
}

std::unique_ptr<juce::XmlElement> readXmlFileSafely (const juce::File& file)
{
    // A named pipe or a device would block or never end; only regular files are read.
    std::error_code error;

    if (file == juce::File() || ! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    juce::MemoryBlock bytes;

    // One byte more than allowed tells a file at the limit from a larger one, whatever its
    // reported size.
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) maxXmlBytes + 1) > maxXmlBytes)
        return {};

    return parseXmlBytesSafely (bytes.getData(), bytes.getSize());
}

} // namespace VennacordeTorvex
