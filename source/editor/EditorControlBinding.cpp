#include "editor/CasmiraAudioProcessorEditor.h"

namespace casmira
{

namespace
{
    bool isOn (const juce::AudioProcessorParameter& onOffParameter)
    {
        return onOffParameter.getValue() >= 0.5f;
    }

    /** The first parameter whose name equals the control's; a later one of the right type
        never stands in for a first match of the wrong type.
    */
    template <typename ParameterType>
    ParameterType* findParameterNamedLike (const juce::AudioProcessor& processor, const juce::Component& control)
    {
        const auto parameters = processor.getParameters();

        for (auto* parameter : parameters)
            if (parameter->getName (100) == control.getName())
                return dynamic_cast<ParameterType*> (parameter);

        return nullptr;
    }
}

//==============================================================================
void CasmiraAudioProcessorEditor::timerCallback()
{
    // The controls exist whenever the processor has its three parameters; the checks only
    // keep a processor without them from crashing the window.
    if (enableButton != nullptr)
        enableButton->setToggleState (isOn (*ownerProcessor.enableParameter), juce::dontSendNotification);

    const auto level = (double) ownerProcessor.levelParameter->get();

    if (levelSlider != nullptr)
        levelSlider->setValue (level, juce::dontSendNotification);

    levelDb = level * 15.0 - 12.0;

    if (vocalButton != nullptr)
        vocalButton->setToggleState (isOn (*ownerProcessor.vocalModeParameter), juce::dontSendNotification);

    // A hidden or minimised window keeps its badge and is not redrawn, so its meters stand still.
    if (isShowing())
    {
        notificationButton.setVisible (updateAvailable->isSet.load());
        repaint();
    }
}

//==============================================================================
void CasmiraAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* parameter = findFloatParameterByName (*slider);

    if (parameter == nullptr || slider != levelSlider.get())
        return;

    // Sent on every movement, equal or not: the host sees each step of a drag.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) slider->getValue()));
}

void CasmiraAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = findFloatParameterByName (*slider))
        parameter->beginChangeGesture();
}

void CasmiraAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = findFloatParameterByName (*slider))
        parameter->endChangeGesture();
}

//==============================================================================
void CasmiraAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &logoButton || button == &notificationButton)
    {
        showAboutBox();
        return;
    }

    auto* parameter = findBoolParameterByName (*button);

    if (parameter == nullptr || (button != enableButton.get() && button != vocalButton.get()))
        return;

    // The button has already switched itself, so this is the state the user chose. Assigning
    // an equal state sends nothing, but the gesture pair goes out on every click.
    const auto chosen = button->getToggleState();

    parameter->beginChangeGesture();
    *parameter = chosen;
    parameter->endChangeGesture();
}

//==============================================================================
juce::AudioParameterFloat* CasmiraAudioProcessorEditor::findFloatParameterByName (const juce::Slider& slider) const
{
    return findParameterNamedLike<juce::AudioParameterFloat> (ownerProcessor, slider);
}

juce::AudioParameterBool* CasmiraAudioProcessorEditor::findBoolParameterByName (const juce::Button& button) const
{
    return findParameterNamedLike<juce::AudioParameterBool> (ownerProcessor, button);
}

} // namespace casmira
