/*
 * Edits the dsp.ttl text that JUCE writes. It first marks the plug-in type. Then, for each entry
 * of parameterTable, it finds that parameter's statement block by its subject line, rewrites or
 * appends properties inside the block, and splices the block back. Any missing piece fails the
 * whole run with a message, and completeFileBeside rewrites the file only when every edit
 * succeeded.
 */
#include "Lv2Description.h"

#include "QuillmereParameters.h"

namespace Lv2Description
{

namespace
{
    /** Replaces the first `from` in `text` (only that one) by `to`. */
    bool replaceFirst (juce::String& text, const juce::String& from, const juce::String& to)
    {
        const auto at = text.indexOf (from);

        if (at < 0)
            return false;

        // Example: replacing "a" by "x" in "a b a" gives "x b a".
        text = text.substring (0, at) + to + text.substring (at + from.length());
        return true;
    }
}

juce::Result complete (juce::String& dspTtl)
{
    if (! replaceFirst (dspTtl, "a lv2:Plugin ;", "a lv2:Plugin, lv2:EQPlugin ;"))
        return juce::Result::fail ("no lv2:Plugin in the description");

    for (const auto& info : parameterTable)
    {
        // A parameter's statements run from its subject to the " ." that ends them.
        const auto subject = "plug:" + juce::URL::addEscapeChars (info.idString, true) + "\n\ta lv2:Parameter ;";
        const auto start = dspTtl.indexOf (subject);
        // The search starts at the subject, so the " ." found ends this parameter's block. end
        // points at the space, so appended statements land before the terminator.
        const auto end = start < 0 ? -1 : dspTtl.indexOf (start, " .\n");

        if (end < 0)
            return juce::Result::fail ("no parameter " + juce::String (info.idString) + " in the description");

        auto statements = dspTtl.substring (start, end);

        if (info.mapping == ParameterInfo::Mapping::toggle
            && ! replaceFirst (statements, "rdfs:range atom:Float", "rdfs:range atom:Bool"))
            return juce::Result::fail ("no float range for " + juce::String (info.idString));

        // The leading " ;" continues the block's statement list, and the " ." that follows is kept
        // by the splice.
        if (info.mapping == ParameterInfo::Mapping::logarithmic)
            statements << " ;\n\tlv2:portProperty pprop:logarithmic";

        if (info.unit == ParameterInfo::Unit::hertz)
            statements << " ;\n\tunits:unit units:hz";

        dspTtl = dspTtl.substring (0, start) + statements + dspTtl.substring (end);
    }

    return juce::Result::ok();
}

juce::Result completeFileBeside (const juce::File& library)
{
    const auto file = library.getSiblingFile ("dsp.ttl");
    auto text = file.loadFileAsString();

    if (const auto result = complete (text); result.failed())
        return juce::Result::fail (file.getFullPathName() + ": " + result.getErrorMessage());

    // The text is written without a Unicode conversion or byte-order mark, as plain bytes.
    if (! file.replaceWithText (text, false, false, nullptr))
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace Lv2Description
