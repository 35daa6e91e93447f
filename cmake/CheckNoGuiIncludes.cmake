# cmake -DQM_CHECK_LIST=files.txt -P CheckNoGuiIncludes.cmake
# Fails when one of the listed sources includes a GUI module or a GUI layer directly, or uses
# one of JUCE's GUI classes that juce_audio_processors brings along without an include of its
# own (its generic parameter editor above all).
set(include_pattern "#[ \t]*include[ \t]*[<\"]([^>\"]*/)?(juce_gui_basics|juce_gui_extra|juce_graphics|juce_opengl|JuceHeader|controls/|editor/)[^>\"]*[>\"]")
set(class_pattern "(Generic|Plugin)AudioProcessorEditor|juce::(Component|Graphics|Image|Drawable|LookAndFeel[A-Za-z_0-9]*|Desktop|TopLevelWindow|DocumentWindow)[^A-Za-z_0-9]")
set(pattern "${include_pattern}|${class_pattern}")
file(STRINGS "${QM_CHECK_LIST}" files)
set(failed "")
foreach(file IN LISTS files)
    if(EXISTS "${file}")
        file(STRINGS "${file}" hits REGEX "${pattern}")
        foreach(hit IN LISTS hits)
            string(APPEND failed "  ${file}: ${hit}\n")
        endforeach()
    endif()
endforeach()
if(NOT failed STREQUAL "")
    message(FATAL_ERROR "GUI code included in a layer that must not use it:\n${failed}")
endif()
