#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace casmira
{

//==============================================================================
/**
    An alert window of the plug-in's own dialogs: shown on its own, never in the modal state
    of juce::ModalComponentManager, and dismissed with the plug-in.

    The plug-in format wrapper will not delete an editor while any component is modal: it
    cancels that component and leaves the editor to a timer that runs only while the host
    drives the editor, so a modal dialog would freeze as the editor closes and later be torn
    down on the wrong thread. These windows keep working after the editor has gone, and those
    still open when JUCE shuts down (the last plug-in instance going) are deleted
    there, before the desktop they live on.
*/
class PluginAlertWindow : public juce::AlertWindow
{
public:
    /** Called once with the chosen button's return value, or 0 for Escape. */
    using ResultCallback = std::function<void (int result)>;

    PluginAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType);

    /** Adds a button that closes the window with this result. */
    void addResultButton (const juce::String& buttonText, int result);

    /** Puts the window on top of the screen; it deletes itself once a button or Escape ends it. */
    void show (ResultCallback);

    /** Brings an open plug-in alert to the front; false when none is open. */
    static bool bringOpenOneToFront();

    /** Escape ends the window with 0; Return presses the only button. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The title bar's close button ends the window with 0, as Escape does. */
    void userTriedToCloseWindow() override;

private:
    void finish (int result);

    juce::Array<juce::TextButton*> buttons;
    ResultCallback onResult;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAlertWindow)
};

} // namespace casmira
