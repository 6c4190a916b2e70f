#include "editor/CasmiraAudioProcessorEditor.h"

#include "editor/AboutBox.h"
#include "editor/ControlParameters.h"
#include "editor/DisplayLanguage.h"
#include "editor/FaceLayout.h"
#include "editor/FacePainting.h"
#include "editor/FacePictures.h"
#include "editor/InterfaceTypeface.h"
#include "editor/UpdateCheck.h"
#include "processor/ParameterIds.h"

namespace casmira
{

namespace
{
    constexpr int tickIntervalMs = 50;

    void showParameterWarning (const juce::String& parameterId)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "ParamError",
                                                "paramID : " + parameterId,
                                                {});
    }
}

//==============================================================================
CasmiraAudioProcessorEditor::CasmiraAudioProcessorEditor (CasmiraAudioProcessor& owner)
    : AudioProcessorEditor (owner),
      ownerProcessor (owner),
      updateAvailable (std::make_shared<UpdateFlag>())
{
    InterfaceTypeface::applyFor (DisplayLanguage::current());

    sliderLookAndFeel = std::make_unique<CustomLookAndFeel>();

    const auto parameters = ownerProcessor.getParameters();

    for (auto* parameter : parameters)
        createControlFor (*parameter);

    levelDb = levelToDecibels ((double) ownerProcessor.levelParameter->get());

    addAndMakeVisible (logoButton);
    makeClickable (logoButton);
    giveLogoPictures (logoButton);

    // The badge's look draws a disc instead of the logo, but an image button without a
    // valid image draws nothing at all.
    addAndMakeVisible (notificationButton);
    notificationLookAndFeel = std::make_unique<CustomLookAndFeel_NoticationBtn>();
    notificationButton.setLookAndFeel (notificationLookAndFeel.get());
    makeClickable (notificationButton);
    notificationButton.setVisible (false);
    giveLogoPictures (notificationButton);

    setSize (FaceLayout::width, FaceLayout::height);
    startTimer (tickIntervalMs);

    UpdateCheck::startInBackground (updateAvailable);
}

CasmiraAudioProcessorEditor::~CasmiraAudioProcessorEditor()
{
    stopTimer();

#if JUCE_LINUX || JUCE_BSD
    // The VST wrapper holds the editor in a window of its own, and between deleting the editor
    // and taking that window down it hands the message loop back to its own thread, which may
    // then paint the window while the host's thread destroys it. Taken down now, while the
    // host's thread still runs the message loop, there is nothing left to race.
    if (windowHolder != nullptr && windowHolder->isOnDesktop())
        windowHolder->removeFromDesktop();
#endif

    // The members go in reverse order of declaration: the controls first, then their looks.
}

void CasmiraAudioProcessorEditor::parentHierarchyChanged()
{
    // The holder has already let go of the editor by the time it deletes it.
    if (auto* parent = getParentComponent())
        windowHolder = parent;
}

//==============================================================================
void CasmiraAudioProcessorEditor::createControlFor (juce::AudioProcessorParameter& parameter)
{
    if (auto* onOff = dynamic_cast<juce::AudioParameterBool*> (&parameter))
    {
        if (onOff->paramID == ParameterIds::enable)
            enableButton = createToggle (*onOff);
        else if (onOff->paramID == ParameterIds::vocalMode)
            vocalButton = createToggle (*onOff);
        else
            showParameterWarning (onOff->paramID);
    }

    if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
    {
        if (continuous->paramID == ParameterIds::level)
            levelSlider = createLevelSlider (*continuous);
        else
            showParameterWarning (continuous->paramID);
    }
}

std::unique_ptr<juce::ToggleButton> CasmiraAudioProcessorEditor::createToggle (const juce::AudioParameterBool& parameter)
{
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setName (parameter.name);
    toggle->setToggleState (ControlParameters::isOn (parameter), juce::dontSendNotification);
    toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // A focused toggle would get the framework's focus outline (juce::FocusOutline) over the
    // strip's transparent corners; only the toggle state may change the switch's picture.
    toggle->setWantsKeyboardFocus (false);
    toggle->addListener (this);
    addAndMakeVisible (*toggle);

    // A look is made once and kept, so a control it already serves can never outlive it.
    if (parameter.paramID == ParameterIds::enable)
    {
        if (enableLookAndFeel == nullptr)
            enableLookAndFeel = std::make_unique<CustomLookAndFeel_EnableBtn>();

        toggle->setLookAndFeel (enableLookAndFeel.get());
    }
    else
    {
        if (vocalLookAndFeel == nullptr)
            vocalLookAndFeel = std::make_unique<CustomLookAndFeel_VocalBtn>();

        toggle->setLookAndFeel (vocalLookAndFeel.get());
    }

    return toggle;
}

std::unique_ptr<juce::Slider> CasmiraAudioProcessorEditor::createLevelSlider (const juce::AudioParameterFloat& parameter)
{
    auto slider = std::make_unique<juce::Slider>();
    slider->setName (parameter.name);
    addAndMakeVisible (*slider);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->addListener (this);
    slider->setRange (0.0, 1.0, 0.001);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setMouseDragSensitivity (500);
    slider->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    slider->setSliderSnapsToMousePosition (false);
    slider->setLookAndFeel (sliderLookAndFeel.get());
    return slider;
}

void CasmiraAudioProcessorEditor::makeClickable (juce::ImageButton& button)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setToggleState (true, juce::dontSendNotification);
    button.addListener (this);
}

void CasmiraAudioProcessorEditor::giveLogoPictures (juce::ImageButton& button)
{
    // Unscaled, and the whole rectangle takes clicks, transparent pixels included.
    const auto logo = FacePictures::logo();
    button.setImages (false, false, false,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

//==============================================================================
void CasmiraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);

    FacePainting::paintBackground (g, ControlParameters::isOn (*ownerProcessor.vocalModeParameter));
    FacePainting::paintLevelReadout (g, levelDb);
    FacePainting::paintMeter (g, FaceLayout::leftMeterX, ownerProcessor.meterLevelLeft.load (std::memory_order_relaxed));
    FacePainting::paintMeter (g, FaceLayout::rightMeterX, ownerProcessor.meterLevelRight.load (std::memory_order_relaxed));
}

//==============================================================================
void CasmiraAudioProcessorEditor::resized()
{
    const auto enableStrip = FacePictures::enableTickStrip();
    const auto thumb = FacePictures::sliderThumb();
    const auto vocalStrip = FacePictures::vocalTickStrip();
    const auto logo = FacePictures::logo();

    if (enableButton != nullptr)
        enableButton->setBounds (FaceLayout::enableButton.x, FaceLayout::enableButton.y,
                                 enableStrip.getWidth(), enableStrip.getHeight() / 2);

    if (levelSlider != nullptr)
        levelSlider->setBounds (FaceLayout::levelSlider.x, FaceLayout::levelSlider.y,
                                thumb.getWidth(), FaceLayout::levelSliderHeight);

    if (vocalButton != nullptr)
        vocalButton->setBounds (FaceLayout::vocalButton.x, FaceLayout::vocalButton.y,
                                vocalStrip.getWidth(), vocalStrip.getHeight() / 2);

    notificationButton.setBounds (FaceLayout::badge.x, FaceLayout::badge.y, FaceLayout::badgeSize, FaceLayout::badgeSize);
    logoButton.setBounds (FaceLayout::logo.x, FaceLayout::logo.y, logo.getWidth(), logo.getHeight());
}

//==============================================================================
void CasmiraAudioProcessorEditor::timerCallback()
{
    // The controls exist whenever the processor has its three parameters; the checks only
    // keep a processor without them from crashing the window.
    if (enableButton != nullptr)
        enableButton->setToggleState (ControlParameters::isOn (*ownerProcessor.enableParameter), juce::dontSendNotification);

    const auto level = (double) ownerProcessor.levelParameter->get();

    if (levelSlider != nullptr)
        levelSlider->setValue (level, juce::dontSendNotification);

    levelDb = levelToDecibels (level);

    if (vocalButton != nullptr)
        vocalButton->setToggleState (ControlParameters::isOn (*ownerProcessor.vocalModeParameter), juce::dontSendNotification);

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
    return ControlParameters::findNamedLike<juce::AudioParameterFloat> (ownerProcessor, slider);
}

juce::AudioParameterBool* CasmiraAudioProcessorEditor::findBoolParameterByName (const juce::Button& button) const
{
    return ControlParameters::findNamedLike<juce::AudioParameterBool> (ownerProcessor, button);
}

//==============================================================================
void CasmiraAudioProcessorEditor::showAboutBox()
{
    // The language is asked afresh at every click, and the flag read once, now.
    AboutBox::show (updateAvailable->isSet.load(), DisplayLanguage::current(), AboutBox::launchInDefaultBrowser);
}

} // namespace casmira
