// The LV2 entry points the host sees. They wrap JUCE's LV2 client (whose entry points the build
// renames to juceLv2Descriptor and juceLv2UiDescriptor) for two things it leaves out: describing
// the parameters beyond plain floats when the build writes the .ttl files (Lv2Description.h),
// and telling the host the parameters' values. JUCE's client reports a parameter only when it
// changes after the instance exists, and ignores patch:Get, so a generic host shows every
// parameter at 0 until it is moved, even though the plug-in holds and renders the right values.
//
// Here every parameter's value is announced (patch:Set on the notify port, written by JUCE's own
// client) in the first run after instantiation, in the first run after a state restore, and
// whenever the host asks with patch:Get (for one property or, without one, for all).

#undef lv2_descriptor
#undef lv2ui_descriptor

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "CreatedProcessor.h"
#include "Lv2Description.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2UiDescriptor (uint32_t index);

namespace
{
    const LV2_Descriptor& juceDescriptor()      { return *juceLv2Descriptor (0); }
    const LV2UI_Descriptor& juceUiDescriptor()  { return *juceLv2UiDescriptor (0); }

    const LV2_State_Interface* juceStateInterface()
    {
        return static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    }

    const void* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return (*feature)->data;

        return nullptr;
    }

    /** One plug-in instance: JUCE's, and what is needed to announce its parameters. */
    struct Instance
    {
        Instance (LV2_Handle handleIn, juce::AudioProcessor* processorIn, const LV2_URID_Map& map)
            : handle (handleIn), processor (processorIn)
        {
            const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };

            atomObject = urid (LV2_ATOM__Object);
            atomBlank = urid (LV2_ATOM__Blank);
            atomUrid = urid (LV2_ATOM__URID);
            patchGet = urid (LV2_PATCH__Get);
            patchSubject = urid (LV2_PATCH__subject);
            patchProperty = urid (LV2_PATCH__property);
            plugin = urid (JucePlugin_LV2URI);

            if (processor == nullptr)
                return;

            // JUCE's client names a parameter <plug-in URI>:<escaped parameter ID>, in the
            // processor's parameter order, and puts its control input after the audio ports.
            for (auto* parameter : processor->getParameters())
            {
                const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
                const auto id = withId != nullptr ? withId->paramID : juce::String (parameter->getParameterIndex());
                const auto uri = juce::String (JucePlugin_LV2URI) + ":" + juce::URL::addEscapeChars (id, true);
                parameterUrids.push_back (urid (uri.toRawUTF8()));
            }

            controlPort = (uint32_t) (processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
        }

        void connect (uint32_t port, void* data)
        {
            if (port == controlPort)
                control = static_cast<const LV2_Atom_Sequence*> (data);

            juceDescriptor().connect_port (handle, port, data);
        }

        void run (uint32_t numSamples)
        {
            if (processor != nullptr)
            {
                if (control != nullptr)
                    answerRequests();

                if (announceAll.exchange (false))
                    for (auto* parameter : processor->getParameters())
                        announce (*parameter);
            }

            juceDescriptor().run (handle, numSamples);
        }

        /** Reports a parameter's value as if it had just changed: JUCE's client then writes a
            patch:Set for it in this run. Nothing about the parameter itself changes. */
        static void announce (juce::AudioProcessorParameter& parameter)
        {
            parameter.sendValueChangedMessageToListeners (parameter.getValue());
        }

        void answerRequests()
        {
            LV2_ATOM_SEQUENCE_FOREACH (control, event)
            {
                if (event->body.type != atomObject && event->body.type != atomBlank)
                    continue;

                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != patchGet)
                    continue;

                const LV2_Atom* subject = nullptr;
                const LV2_Atom* property = nullptr;
                lv2_atom_object_get (object, patchSubject, &subject, patchProperty, &property, 0);

                if (subject != nullptr && ! isUrid (subject, plugin))
                    continue;

                if (property == nullptr)
                {
                    announceAll = true;
                    continue;
                }

                for (size_t i = 0; i < parameterUrids.size(); ++i)
                    if (isUrid (property, parameterUrids[i]))
                        announce (*processor->getParameters()[(int) i]);
            }
        }

        bool isUrid (const LV2_Atom* atom, LV2_URID urid) const noexcept
        {
            return atom->type == atomUrid && reinterpret_cast<const LV2_Atom_URID*> (atom)->body == urid;
        }

        const LV2_Handle handle;
        juce::AudioProcessor* const processor;
        uint32_t controlPort = 0;
        const LV2_Atom_Sequence* control = nullptr;
        std::vector<LV2_URID> parameterUrids;

        /** Set on instantiation and by a state restore (any thread), taken by the next run. */
        std::atomic<bool> announceAll { true };

        LV2_URID atomObject = 0, atomBlank = 0, atomUrid = 0, patchGet = 0, patchSubject = 0, patchProperty = 0, plugin = 0;
    };

    Instance& instanceOf (LV2_Handle handle)    { return *static_cast<Instance*> (handle); }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
    {
        const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));

        if (map == nullptr)
            return nullptr;

        const ScopedProcessorCatcher catcher;
        auto* handle = juceDescriptor().instantiate (&juceDescriptor(), sampleRate, bundlePath, features);

        if (handle == nullptr)
            return nullptr;

        return new Instance (handle, catcher.get(), *map);
    }

    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                                uint32_t flags, const LV2_Feature* const* features)
    {
        return juceStateInterface()->save (instanceOf (handle).handle, store, state, flags, features);
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                   uint32_t flags, const LV2_Feature* const* features)
    {
        auto& instance = instanceOf (handle);
        const auto result = juceStateInterface()->restore (instance.handle, retrieve, state, flags, features);
        instance.announceAll = true;
        return result;
    }

    /*  At build time JUCE's juce_lv2_helper asks the plug-in for this extension and calls it to
        write the .ttl files beside the library at the given path (0 for success). The layout is
        the one JUCE's helper and client share. */
    constexpr auto turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

    struct RecallFeature
    {
        int (*doRecall) (const char* libraryPath);
    };

    /** JUCE's client writes the files; the parameter table then completes its description. */
    int writeTurtleFiles (const char* libraryPath)
    {
        const auto* juceRecall = static_cast<const RecallFeature*> (juceDescriptor().extension_data (turtleRecallUri));

        if (juceRecall == nullptr || juceRecall->doRecall == nullptr)
            return 1;

        {
            const ScopedDescriptionOnly describing;

            if (const auto written = juceRecall->doRecall (libraryPath); written != 0)
                return written;
        }

        const auto library = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (libraryPath));
        const auto completed = Lv2Description::completeFileBeside (library);

        if (completed.failed())
        {
            std::fprintf (stderr, "%s\n", completed.getErrorMessage().toRawUTF8());
            return 1;
        }

        return 0;
    }

    const void* extensionData (const char* uri)
    {
        static const LV2_State_Interface stateInterface { saveState, restoreState };
        static const RecallFeature recallFeature { writeTurtleFiles };

        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &stateInterface;

        if (std::strcmp (uri, turtleRecallUri) == 0)
            return &recallFeature;

        return juceDescriptor().extension_data (uri);
    }

    /** JUCE's editor reaches its processor through instance-access, which the host fills with
        the handle it got from instantiate: ours, so JUCE's is put back in its place. */
    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
    {
        std::vector<LV2_Feature> copies;

        for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
            copies.push_back (**feature);

        for (auto& feature : copies)
            if (std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0 && feature.data != nullptr)
                feature.data = instanceOf (feature.data).handle;

        std::vector<const LV2_Feature*> list;

        for (auto& feature : copies)
            list.push_back (&feature);

        list.push_back (nullptr);

        return juceUiDescriptor().instantiate (&juceUiDescriptor(), pluginUri, bundlePath, write, controller, widget, list.data());
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor {
        juceDescriptor().URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
        [] (LV2_Handle handle) { juceDescriptor().activate (instanceOf (handle).handle); },
        [] (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); },
        [] (LV2_Handle handle) { juceDescriptor().deactivate (instanceOf (handle).handle); },
        [] (LV2_Handle handle)
        {
            juceDescriptor().cleanup (instanceOf (handle).handle);
            delete &instanceOf (handle);
        },
        extensionData
    };

    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        juceUiDescriptor().URI,
        instantiateUi,
        juceUiDescriptor().cleanup,
        juceUiDescriptor().port_event,
        juceUiDescriptor().extension_data
    };

    return index == 0 ? &descriptor : nullptr;
}
