#include "QuillmereEQEditor.h"

#include "QuillmereEQPluginWindow.h"

QuillmereEQEditor::QuillmereEQEditor (QuillmereEQ& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    setOpaque (true);

    resizeConstrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, resizeConstrainer.get());
    addAndMakeVisible (*resizer);
    applyLimits();

    // Sizing runs resized(), which stores the scale and starts the save timer: opening the
    // editor writes "WindowSize" two seconds later even if the user does nothing.
    const auto size = sizeForScale (processor.windowScale);
    setBounds (getX(), getY(), size.getWidth(), size.getHeight());

    pluginWindow = std::make_unique<QuillmereEQPluginWindow> (processor, *this);
    addAndMakeVisible (*pluginWindow);
    pluginWindow->setBounds (0, 0, designWidth, designHeight);
}

QuillmereEQEditor::~QuillmereEQEditor()
{
    // A save still pending is dropped: the processor keeps the scale until it goes.
    stopTimer();

    resizeConstrainer.reset();
    resizer.reset();
    pluginWindow.reset();
}

juce::Rectangle<int> QuillmereEQEditor::sizeForScale (double scale)
{
    // A scale read back from a width (width / 720) must give that width again, but for some
    // widths 720 * (w / 720) lands a hair below w and truncation would lose a pixel on every
    // round trip: a dragged window would creep smaller tick by tick. The nudge is far below
    // anything a real scale carries, so 1.25 still gives 900 x 432.
    constexpr double nudge = 1.0e-9;
    return { (int) (designWidth * scale + nudge), (int) (designHeight * scale + nudge) };
}

void QuillmereEQEditor::applyLimits()
{
    resizeConstrainer->setMinimumSize ((int) (designWidth * minimumScale), (int) (designHeight * minimumScale));
    resizeConstrainer->setMaximumSize ((int) (designWidth * maximumScale), (int) (designHeight * maximumScale));
    resizeConstrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // Every resize, a drag included, lays the corner back to its resting look.
    resizer->setAlpha (cornerRestingAlpha);
    resizer->setAlwaysOnTop (true);
    resizer->addMouseListener (this, true);
}

void QuillmereEQEditor::mouseEnter (const juce::MouseEvent& event)
{
    if (event.eventComponent == resizer.get() && resizer->getAlpha() != 1.0f)
        resizer->setAlpha (1.0f);
}

void QuillmereEQEditor::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent == resizer.get() && resizer->getAlpha() != cornerRestingAlpha)
        resizer->setAlpha (cornerRestingAlpha);
}

void QuillmereEQEditor::mouseDown (const juce::MouseEvent& event)
{
    // Back to the standard size; the window's poll resizes the editor within one tick.
    if (event.eventComponent == resizer.get() && event.getNumberOfClicks() >= 2)
        processor.windowScale = 1.0;
}

void QuillmereEQEditor::paint (juce::Graphics& g)
{
    // Only the slivers that rounding leaves between the editor and the scaled window show.
    g.fillAll (juce::Colours::black);
}

void QuillmereEQEditor::resized()
{
    if (resizer == nullptr)
        return;

    applyLimits();
    resizer->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    processor.windowScale = clampScale (getWidth() / (double) designWidth);
    startTimer (saveDelayMilliseconds);
}

void QuillmereEQEditor::saveWindowScale()
{
    auto& settings = processor.settings;
    settings.loadProductSettings();
    settings.setProductSetting ("WindowSize", clampScale (processor.windowScale));
    settings.saveProductSettings();
}

void QuillmereEQEditor::timerCallback()
{
    saveWindowScale();
    stopTimer();
}
