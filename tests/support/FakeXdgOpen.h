#pragma once

#include "TestFolders.h"

#include <cstdlib>

/** Puts a fake xdg-open first on the PATH, in a folder of its own, that appends its argument
    count and arguments to a log file; restores the PATH afterwards. What a link opener hands
    the desktop arrives there exactly as a program would receive it, so a shell that got in the
    way would show. */
struct FakeXdgOpen
{
    FakeXdgOpen()
    {
        auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } >> '"
                                    + log.getFullPathName() + "'\n",
                                false,
                                false,
                                "\n");
        script.setExecutePermission (true);

        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeXdgOpen()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** Waits (generously) until the log reads `expected`, then returns the log. */
    juce::String waitForLog (const juce::String& expected) const
    {
        for (int waited = 0; waited < 20000 && log.loadFileAsString() != expected; waited += 10)
            juce::Thread::sleep (10);

        return log.loadFileAsString();
    }

    const juce::File folder = TestFolders::createUniqueFolder ("fake-xdg-open");
    const juce::File log = folder.getChildFile ("opened.log");
    juce::String oldPath;
};
