#pragma once

#include <juce_core/juce_core.h>

namespace VennacordeTorvex
{

/** One item of the news reply, as the server sent it. */
struct NewsItem
{
    juce::String head; // title
    juce::String message; // text
    juce::String url; // link; empty or "#" for none
    juce::String uid; // identifier; contains "update" for an update notice

    bool operator== (const NewsItem& other) const
    {
        return head == other.head && message == other.message && url == other.url && uid == other.uid;
    }

    bool operator!= (const NewsItem& other) const { return ! operator== (other); }
};

} // namespace VennacordeTorvex
