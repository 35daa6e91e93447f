#include "WindowArt.h"

#include "TorvexArtwork.h"
#include "WindowLayout.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace WindowArt
{

juce::StringArray getPictureFiles()
{
    using namespace WindowLayout;
    juce::StringArray files { "background.png", "lock.png" };

    // the knobs' film strips first, then the switches' plates
    for (const auto& place : panelControls)
        if (! isSwitch (place.parameter))
            files.addIfNotAlreadyThere (juce::String (place.art) + ".png");

    for (const auto& place : panelControls)
        if (isSwitch (place.parameter))
            for (auto* state : { "_off.png", "_on.png" })
                files.addIfNotAlreadyThere (juce::String (place.art) + state);

    for (const auto& button : { previousPreset, nextPreset, savePreset, deletePreset, randomise, news, more, bypass })
        for (auto* state : { "_off.png", "_on.png" })
            files.add (juce::String (button.icon) + state);

    return files;
}

namespace
{
    /** Decodes the pictures into the image cache and holds them there (the cache keeps an
        image for as long as somebody else holds it too). Its thread and a window that opens
        meanwhile share the work: each takes the next picture nobody has started. */
    class Decoder : private juce::Thread
    {
    public:
        explicit Decoder (Decode decodeToUse)
            : juce::Thread ("Quillmere art"),
              decode (decodeToUse != nullptr ? std::move (decodeToUse) : Decode (VennacordeTorvex::TorvexArtwork::getImage))
        {
            pictures.resize ((size_t) files.size());
            startThread (juce::Thread::Priority::low);
        }

        ~Decoder() override
        {
            stopThread (5000);
        }

        /** Decodes what nobody has started yet, together with the thread. */
        void finish()
        {
            decodeRemaining();
        }

    private:
        void run() override
        {
            decodeRemaining();
        }

        void decodeRemaining()
        {
            for (auto index = next++; index < files.size(); index = next++)
            {
                if (threadShouldExit())
                    return;

                pictures[(size_t) index] = decode (files[index]);
            }
        }

        const juce::StringArray files = getPictureFiles();
        const Decode decode;
        std::vector<juce::Image> pictures;
        std::atomic<int> next { 0 };
    };

    std::mutex decoderLock;
    std::weak_ptr<Decoder> sharedDecoder;

    std::shared_ptr<Decoder> getDecoder()
    {
        const std::lock_guard<std::mutex> lock (decoderLock);
        return sharedDecoder.lock();
    }
}

std::shared_ptr<void> keepDecoded (Decode decode)
{
    const std::lock_guard<std::mutex> lock (decoderLock);
    auto decoder = sharedDecoder.lock();

    if (decoder == nullptr)
    {
        decoder = std::make_shared<Decoder> (std::move (decode));
        sharedDecoder = decoder;
    }

    return decoder;
}

void finishDecoding()
{
    if (auto decoder = getDecoder())
        decoder->finish();
}

} // namespace WindowArt
