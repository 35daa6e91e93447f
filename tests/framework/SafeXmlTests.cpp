#include "TorvexSafeXml.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace VennacordeTorvex;

namespace
{
    juce::String repeat (const juce::String& piece, int times)
    {
        std::string result;
        const auto bytes = piece.toStdString();

        for (int i = 0; i < times; ++i)
            result += bytes;

        return juce::String::fromUTF8 (result.data(), (int) result.size());
    }

    juce::String nested (int depth)
    {
        return repeat ("<a>", depth) + repeat ("</a>", depth);
    }
}

TEST (SafeXml, OrdinaryDocumentsParse)
{
    struct Case { const char* text; const char* root; int children; };

    const Case cases[] =
    {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuillmereEQ_SETTINGS LowGain=\"0.5\" Version=\"1.0.0\"/>\r\n", "QuillmereEQ_SETTINGS", 0 },
        // A server reply: items with markup characters inside attribute values.
        { "<pluginnotification><news head=\"a &gt; b\" message=\"x/>y\" url='http://e.example/?a=1&amp;b=2' uid=\"1\"/>"
          "<notification uid=\"update-2\" message=\"&#x41;&#66;&lt;\"></notification></pluginnotification>", "pluginnotification", 2 },
        { "<!-- a comment --><?pi data?><root><![CDATA[<not><an><element>]]><!-- <b> --><c/></root>", "root", 2 },
        { "\xef\xbb\xbf<r t=\"caf\xc3\xa9\"/>", "r", 0 },
    };

    for (const auto& c : cases)
    {
        const auto bytes = std::string (c.text);
        const auto tree = parseXmlBytesSafely (bytes.data(), bytes.size());
        ASSERT_NE (tree, nullptr) << c.text;
        EXPECT_EQ (tree->getTagName(), c.root);
        EXPECT_EQ (tree->getNumChildElements(), c.children) << c.text;
    }
}

TEST (SafeXml, NestingIsBoundedWhateverTheDisguise)
{
    EXPECT_NE (parseXmlSafely (nested (maxXmlDepth)), nullptr);
    EXPECT_EQ (parseXmlSafely (nested (maxXmlDepth + 1)), nullptr);

    // Deep enough to overflow the parser's stack, inside the size cap.
    EXPECT_EQ (parseXmlSafely (repeat ("<a>", 300000)), nullptr);

    // "/>" and ">" inside attribute values, comments inside tags and text, whitespace before
    // the name, and an unterminated element after a self-closing one must not hide levels.
    for (const auto* level : { "<a t=\"/>\">", "<a t='>'>", "<a <!-- c --> t=\"1\">", "< a>", "<a/><a>", "x<!-- y -->z<a>" })
        EXPECT_EQ (parseXmlSafely ("<r>" + repeat (level, 5000)), nullptr) << level;
}

// Text and CDATA are text elements in the parsed tree, one level below their element. A fuzzer
// found the first case: 32 levels of elements, within the bound, whose deepest holds the text
// "a>", a 33rd level that tree walkers recurse into.
TEST (SafeXml, NoNodeOfAnAcceptedTreeLiesDeeperThanTheBound)
{
    const auto fuzzerFinding = "<QuillmereEQ_SETTINGS>" + repeat ("<a x=\"/>\">", 13) + "<a x=\"/QuillmereEQ_SETTINGS>\">"
                                 + repeat ("<a x=\"/>\">", 17) + "a>" + repeat ("</a>", 36) + "</QuillmereEQ_SETTINGS>";

    const auto deepest = [] (int levels, const juce::String& content)
    {
        return repeat ("<a>", levels) + content + repeat ("</a>", levels);
    };

    struct Case { juce::String text; int treeDepth; };   // 0: refused
    const Case cases[] =
    {
        { fuzzerFinding, 0 },
        { deepest (maxXmlDepth, "a>"), 0 },
        { deepest (maxXmlDepth, "<![CDATA[x]]>"), 0 },
        { deepest (maxXmlDepth, "&amp;"), 0 },
        { deepest (maxXmlDepth, " <!-- no node --> "), maxXmlDepth },
        { deepest (maxXmlDepth - 1, "a>"), maxXmlDepth },
        { deepest (maxXmlDepth - 1, "<![CDATA[x]]>"), maxXmlDepth },
    };

    std::function<int (const juce::XmlElement&)> depthOf = [&depthOf] (const juce::XmlElement& node)
    {
        int below = 0;

        for (auto* child : node.getChildIterator())
            below = juce::jmax (below, depthOf (*child));

        return below + 1;
    };

    for (const auto& c : cases)
    {
        const auto bytes = c.text.toStdString();
        const auto tree = parseXmlBytesSafely (bytes.data(), bytes.size());
        EXPECT_EQ (tree != nullptr ? depthOf (*tree) : 0, c.treeDepth) << c.text;
    }
}

TEST (SafeXml, DeclarationsEntitiesAndBrokenTextAreRefused)
{
    const juce::String refused[] =
    {
        "<!DOCTYPE r [<!ENTITY e \"<a>\">]><r>&e;</r>",
        "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>",
        "<r><!ENTITY e \"x\"></r>",
        "<r>fish & chips</r>",          // a bare ampersand: the parser would skip to the next ';'
        "<r t=\"&#x\"/>",
        "<r>&#x123456789;</r>",
        "<r a=\"&#x110000;\"/>",           // beyond Unicode
        "<r a=\"&#99999999;\"/>",
        "<r>&#;</r>",
        "<r><?pi?>text</r>",            // JUCE's parser never returns from this one
        "<r>\n<?pi x?>\x13</r>",
        "<r a=\"1\"",                  // cut short inside the start tag
        "<r a=\"1\" b",
    };

    for (const auto& text : refused)
    {
        EXPECT_FALSE (isXmlTextAcceptable (text)) << text;
        EXPECT_EQ (parseXmlSafely (text), nullptr) << text;
    }

    // Invalid UTF-8, in particular a lead byte whose continuation is missing at the very end.
    for (const std::string& bytes : { std::string ("<r t=\"\xf0\"/>"), std::string ("<r/>\xe2\x82"), std::string ("<r>\xc0\xaf</r>"),
                                      std::string ("<r><a>\xf0\xf0\xf0\xf0\xf0\xf0\xf0") })
    {
        EXPECT_EQ (parseXmlBytesSafely (bytes.data(), bytes.size()), nullptr);

        // The clipboard hands over whatever bytes it received as a String.
        EXPECT_EQ (parseXmlSafely (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())), nullptr);
    }
}

TEST (SafeXml, SizeCap)
{
    const auto filler = [] (std::size_t totalBytes)
    {
        const juce::String open ("<r>"), close ("</r>");
        return open + juce::String::repeatedString ("x", (int) (totalBytes - 7)) + close;
    };

    EXPECT_NE (parseXmlSafely (filler (maxXmlBytes)), nullptr);
    EXPECT_EQ (parseXmlSafely (filler (maxXmlBytes + 1)), nullptr);

    const auto big = filler (maxXmlBytes + 1).toStdString();
    EXPECT_EQ (parseXmlBytesSafely (big.data(), big.size()), nullptr);
}

TEST (SafeXml, FilesAreReadOnlyWhenSmallRegularAndHarmless)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("xml", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    const auto secret = folder.getChildFile ("secret.txt");
    secret.replaceWithText ("<b>secret</b>");

    const auto good = folder.getChildFile ("good.vcp");
    good.replaceWithText ("<r a=\"1\"/>");
    EXPECT_NE (readXmlFileSafely (good), nullptr);

    // An external entity naming a local file: JUCE would read it when parsing from a File.
    const auto external = folder.getChildFile ("external.vcp");
    external.replaceWithText ("<!DOCTYPE r SYSTEM \"" + secret.getFullPathName() + "\"><r>&b;</r>");
    EXPECT_EQ (readXmlFileSafely (external), nullptr);

    const auto large = folder.getChildFile ("large.vcp");
    large.replaceWithText ("<r>" + juce::String::repeatedString ("x", (int) maxXmlBytes) + "</r>");
    EXPECT_EQ (readXmlFileSafely (large), nullptr);

    // A named pipe would block a plain read for ever.
    const auto fifo = folder.getChildFile ("pipe.vcp");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readXmlFileSafely (fifo), nullptr);

    EXPECT_EQ (readXmlFileSafely (folder), nullptr);
    EXPECT_EQ (readXmlFileSafely (folder.getChildFile ("missing.vcp")), nullptr);
    EXPECT_EQ (readXmlFileSafely (juce::File()), nullptr);

    folder.deleteRecursively();
}
