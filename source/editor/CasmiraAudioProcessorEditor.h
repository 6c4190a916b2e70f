#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/UpdateFlag.h"
#include "processor/CasmiraAudioProcessor.h"

#include <memory>

namespace casmira
{

//==============================================================================
/**
    The plug-in's window: a fixed 256 x 480 face drawn from the embedded pictures,
    with switches for processing and vocal mode, the level slider, the logo and
    the update badge on top of it.
*/
class CasmiraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Slider::Listener,
                                    public juce::Timer,
                                    public juce::Button::Listener
{
public:
    //==============================================================================
    /** Builds the controls for the processor's parameters, starts the 50 ms timer and, last,
        the background update check.
    */
    explicit CasmiraAudioProcessorEditor (CasmiraAudioProcessor&);

    /** Stops the timer and releases the controls before their look-and-feel objects. */
    ~CasmiraAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Remembers the component that holds the editor, to take its window down with the editor. */
    void parentHierarchyChanged() override;

    //==============================================================================
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void timerCallback() override;

    void buttonClicked (juce::Button*) override;

private:
    //==============================================================================
    void createControlFor (juce::AudioProcessorParameter&);
    std::unique_ptr<juce::ToggleButton> createToggle (const juce::AudioParameterBool&);
    std::unique_ptr<juce::Slider> createLevelSlider (const juce::AudioParameterFloat&);
    void makeClickable (juce::ImageButton&);
    void giveLogoPictures (juce::ImageButton&);

    /** The parameter a control drives: the first one named like the control, or null when
        there is none or that one is of another type.
    */
    juce::AudioParameterFloat* findFloatParameterByName (const juce::Slider&) const;
    juce::AudioParameterBool* findBoolParameterByName (const juce::Button&) const;

    /** The new-version prompt while an update is flagged, then the about box. */
    void showAboutBox();

    //==============================================================================
    CasmiraAudioProcessor& ownerProcessor;

    // Declared before the controls so that each outlives the control that uses it.
    std::unique_ptr<CustomLookAndFeel> sliderLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_EnableBtn> enableLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_VocalBtn> vocalLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_NoticationBtn> notificationLookAndFeel;

    std::unique_ptr<juce::ToggleButton> enableButton;
    std::unique_ptr<juce::ToggleButton> vocalButton;
    juce::ImageButton logoButton;
    std::unique_ptr<juce::Slider> levelSlider;
    double levelDb = 0.0;
    juce::ImageButton notificationButton;
    SharedUpdateFlag updateAvailable;
    juce::Component::SafePointer<juce::Component> windowHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CasmiraAudioProcessorEditor)
};

} // namespace casmira
