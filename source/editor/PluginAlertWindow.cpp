#include "editor/PluginAlertWindow.h"

namespace casmira
{

namespace
{
    /** The plug-in alerts on the screen. Deleted with JUCE's other singletons (juce::DeletedAtShutdown) when the
        last plug-in instance goes, by then with no message thread running, and it takes the
        windows with it while the desktop still stands.
    */
    struct OpenAlerts : private juce::DeletedAtShutdown
    {
        ~OpenAlerts() override
        {
            for (auto& window : windows)
                window.deleteAndZero();

            clearSingletonInstance();
        }

        void add (juce::Component& window)
        {
            windows.removeIf ([] (auto& w) { return w == nullptr; });
            windows.add (&window);
        }

        void remove (juce::Component& window)
        {
            windows.removeIf ([&window] (auto& w) { return w == nullptr || w == &window; });
        }

        juce::Component* firstOpen() const
        {
            for (auto& window : windows)
                if (window != nullptr)
                    return window.getComponent();

            return nullptr;
        }

        juce::Array<juce::Component::SafePointer<juce::Component>> windows;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (OpenAlerts)
    };

    JUCE_IMPLEMENT_SINGLETON (OpenAlerts)
}

//==============================================================================
PluginAlertWindow::PluginAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
    : juce::AlertWindow (title, message, icon, nullptr)
{
}

void PluginAlertWindow::addResultButton (const juce::String& buttonText, int result)
{
    addButton (buttonText, result);

    // The framework's buttons end a modal state, which this window never enters.
    for (auto* child : getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            if (! buttons.contains (button))
            {
                button->onClick = [this, result] { finish (result); };
                buttons.add (button);
            }
        }
    }
}

void PluginAlertWindow::show (ResultCallback callback)
{
    onResult = std::move (callback);
    OpenAlerts::getInstance()->add (*this);

    setVisible (true);
    toFront (true);
}

bool PluginAlertWindow::bringOpenOneToFront()
{
    if (auto* alerts = OpenAlerts::getInstanceWithoutCreating())
    {
        if (auto* open = alerts->firstOpen())
        {
            open->toFront (true);
            return true;
        }
    }

    return false;
}

bool PluginAlertWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        finish (0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && buttons.size() == 1)
    {
        buttons.getFirst()->triggerClick();
        return true;
    }

    return false;
}

void PluginAlertWindow::userTriedToCloseWindow()
{
    // The framework's own answer ends a modal state, which this window never enters.
    finish (0);
}

void PluginAlertWindow::finish (int result)
{
    if (finished)
        return;

    finished = true;
    setVisible (false);

    if (auto* alerts = OpenAlerts::getInstanceWithoutCreating())
        alerts->remove (*this);

    // Deleted from the message loop, never from inside its own button's click.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<juce::Component> (this)]() mutable {
        window.deleteAndZero();
    });

    if (onResult != nullptr)
        onResult (result);
}

} // namespace casmira
