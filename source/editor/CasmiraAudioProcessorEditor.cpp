#include "editor/CasmiraAudioProcessorEditor.h"

#include "editor/AboutBox.h"
#include "editor/DisplayLanguage.h"
#include "editor/EditorPictures.h"
#include "editor/FaceLayout.h"
#include "editor/InterfaceTypeface.h"
#include "editor/UpdateCheck.h"

namespace casmira
{

namespace
{
    constexpr int tickIntervalMs = 50;

    bool isOn (const juce::AudioProcessorParameter& onOffParameter)
    {
        return onOffParameter.getValue() >= 0.5f;
    }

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

    levelDb = (double) ownerProcessor.levelParameter->get() * 15.0 - 12.0;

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
        if (onOff->paramID == "dbEnable")
            enableButton = createToggle (*onOff);
        else if (onOff->paramID == "dbVocal")
            vocalButton = createToggle (*onOff);
        else
            showParameterWarning (onOff->paramID);
    }

    if (auto* continuous = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
    {
        if (continuous->paramID == "dbMain")
            levelSlider = createLevelSlider (*continuous);
        else
            showParameterWarning (continuous->paramID);
    }
}

std::unique_ptr<juce::ToggleButton> CasmiraAudioProcessorEditor::createToggle (const juce::AudioParameterBool& parameter)
{
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setName (parameter.name);
    toggle->setToggleState (isOn (parameter), juce::dontSendNotification);
    toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // A focused toggle gets an outline from the framework's look, over the strip's transparent
    // corners; only the toggle state may change the switch's picture.
    toggle->setWantsKeyboardFocus (false);
    toggle->addListener (this);
    addAndMakeVisible (*toggle);

    // A look is made once and kept, so a control it already serves can never outlive it.
    if (parameter.paramID == "dbEnable")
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
    const auto logo = EditorPictures::logo();
    button.setImages (false, false, false,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      logo, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

//==============================================================================
void CasmiraAudioProcessorEditor::resized()
{
    const auto enableStrip = EditorPictures::enableTickStrip();
    const auto thumb = EditorPictures::sliderThumb();
    const auto vocalStrip = EditorPictures::vocalTickStrip();
    const auto logo = EditorPictures::logo();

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
void CasmiraAudioProcessorEditor::showAboutBox()
{
    // The language is asked afresh at every click, and the flag read once, now.
    AboutBox::show (updateAvailable->isSet.load(), DisplayLanguage::current(), AboutBox::launchInDefaultBrowser);
}

} // namespace casmira
