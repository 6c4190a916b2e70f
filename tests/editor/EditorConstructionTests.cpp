// What the editor builds: its controls, their settings, layout and stacking, and its looks.
#include "EditorTestSupport.h"
#include "editor/InterfaceTypeface.h"

#include <cstdlib>

namespace casmira::test
{

namespace
{

    /** Sets locale variables for one scope and restores what was there. */
    struct ScopedLocale
    {
        // Each listed variable is saved and then cleared before LC_ALL is set, so a LANGUAGE or
        // LANG from the caller's environment cannot outrank the locale a case asks for.
        explicit ScopedLocale (const char* lcAll)
        {
            for (auto* name : names)
            {
                auto* value = std::getenv (name);
                // The flag keeps "not set" apart from "set to empty", which getenv reports as null
                // and as an empty string; the destructor puts back whichever it was.
                saved.emplace_back (value != nullptr, value != nullptr ? value : "");
                ::unsetenv (name);
            }

            ::setenv ("LC_ALL", lcAll, 1);
        }

        // Runs through names in the constructor's order, so saved[i] belongs to names[i]; LC_ALL
        // gets its own saved value back, undoing the constructor's setenv.
        ~ScopedLocale()
        {
            for (size_t i = 0; i < std::size (names); ++i)
            {
                if (saved[i].first)
                    ::setenv (names[i], saved[i].second.c_str(), 1);
                else
                    ::unsetenv (names[i]);
            }
        }

        static constexpr const char* names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
        // One entry per name, at the same index as in names.
        std::vector<std::pair<bool, std::string>> saved;
    };
}

//==============================================================================
TEST (EditorConstruction, CreateEditorGivesTheFaceWithThreeControlsAndTwoImageButtons)
{
    EditorOnProcessor face;
    face.open();

    ASSERT_NE (dynamic_cast<CasmiraAudioProcessorEditor*> (face.editor.get()), nullptr);
    // Five children: the three controls, the logo and the badge.
    ASSERT_EQ (face.editor->getNumChildComponents(), 5);

    // Bottom to top: the controls in parameter order, then the logo, then the badge.
    struct Child
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // Listed by child index, which is stacking order from bottom to top; only the badge, in the
    // logo's top-right corner, is hidden at opening.
    const Child expected[] = {
        { "Enable", { 12, 12, 44, 44 }, true },
        { "Level", { 180, 62, 55, 275 }, true },
        { "Vocal Mode", { 130, 425, 109, 39 }, true },
        { "", { 85, 11, 164, 49 }, true },
        { "", { 226, 6, 24, 24 }, false },
    };

    for (int i = 0; i < 5; ++i)
    {
        auto* child = face.child (i);
        SCOPED_TRACE ("child " + std::to_string (i));
        EXPECT_EQ (child->getName(), expected[i].name);
        EXPECT_EQ (child->getBounds(), expected[i].bounds);
        EXPECT_EQ (child->isVisible(), expected[i].visible);
        // Every child but the slider at index 1 shows the pointing hand.
        EXPECT_EQ (child->getMouseCursor() == juce::MouseCursor::PointingHandCursor, i != 1);
    }

    EXPECT_NE (face.enableButton(), nullptr);
    EXPECT_NE (face.vocalButton(), nullptr);
    EXPECT_NE (face.levelSlider(), nullptr);
    EXPECT_NE (face.logoButton(), nullptr);
    EXPECT_NE (face.notificationButton(), nullptr);
}

TEST (EditorConstruction, EachCustomDrawnControlHasItsOwnLook)
{
    EditorOnProcessor face;
    face.open();

    auto& enableLook = face.enableButton()->getLookAndFeel();
    auto& vocalLook = face.vocalButton()->getLookAndFeel();
    auto& sliderLook = face.levelSlider()->getLookAndFeel();
    auto& badgeLook = face.notificationButton()->getLookAndFeel();

    EXPECT_NE (dynamic_cast<CustomLookAndFeel_EnableBtn*> (&enableLook), nullptr);
    EXPECT_NE (dynamic_cast<CustomLookAndFeel_VocalBtn*> (&vocalLook), nullptr);
    EXPECT_NE (dynamic_cast<CustomLookAndFeel_NoticationBtn*> (&badgeLook), nullptr);
    // typeid asks for exactly the base CustomLookAndFeel, where the dynamic_casts above would
    // accept a subclass too.
    EXPECT_EQ (typeid (sliderLook), typeid (CustomLookAndFeel));

    // The logo and the editor itself keep the framework's default look.
    EXPECT_EQ (&face.logoButton()->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&face.editor->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // The looks live in the editor, not in some shared place: a second editor has its own.
    EditorOnProcessor other;
    other.open();
    // Different addresses show each editor builds its own look objects.
    EXPECT_NE (&other.enableButton()->getLookAndFeel(), &enableLook);
}

TEST (EditorConstruction, LevelSliderIsSetUpForFineDragsAndAResetToTheMiddle)
{
    EditorOnProcessor face;
    face.open();
    auto* slider = face.levelSlider();

    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider->getMinimum(), 0.0);
    EXPECT_EQ (slider->getMaximum(), 1.0);
    // A 0.001 interval with 500 pixels of drag for the whole range gives the fine steps the
    // binding tests drag through.
    EXPECT_EQ (slider->getInterval(), 0.001);
    EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider->getMouseDragSensitivity(), 500);
    EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
    EXPECT_EQ (slider->getDoubleClickReturnValue(), 0.5);
    EXPECT_FALSE (slider->getSliderSnapsToMousePosition());

    // It takes the level only at the first timer tick.
    EXPECT_EQ (slider->getValue(), 0.0);
}

TEST (EditorConstruction, LogoAndBadgeHoldTheLogoPictureAndClickEverywhere)
{
    EditorOnProcessor face;
    face.open();

    for (auto* button : { face.logoButton(), face.notificationButton() })
    {
        EXPECT_TRUE (button->getName().isEmpty());
        // Both image buttons start toggled on.
        EXPECT_TRUE (button->getToggleState());

        // Normal, over and down images all have the logo's 164×49 size, so the badge also holds
        // pictures larger than its 24×24 bounds.
        for (auto image : { button->getNormalImage(), button->getOverImage(), button->getDownImage() })
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 164, 49));
    }

    // Alpha threshold 0: even the logo's transparent corner takes the click.
    EXPECT_TRUE (static_cast<juce::Component*> (face.logoButton())->hitTest (0, 0));
}

TEST (EditorConstruction, StartsItsFiftyMillisecondTimer)
{
    EditorOnProcessor face;
    face.open();

    // The editor is itself the Timer, so the cast must succeed.
    auto* timer = dynamic_cast<juce::Timer*> (face.editor.get());
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (timer->isTimerRunning());
    EXPECT_EQ (timer->getTimerInterval(), 50);
}

TEST (EditorConstruction, DisplayLanguageSetsTheDefaultTypefaceZhBeforeJa)
{
    // Puts the default sans-serif family back after the test.
    ScopedDefaultSansSerif restorer;
    const auto installed = InterfaceTypeface::installedFamilies();

    // Each locale goes with the language tag chooseFor is asked about; German is there for a
    // language that may have no family of its own.
    const std::pair<const char*, const char*> cases[] = {
        { "zh_CN.UTF-8", "zh-CN" },
        { "zh_TW.UTF-8", "zh-TW" },
        { "ja_JP.UTF-8", "ja-JP" },
        { "de_DE.UTF-8", "de-DE" },
    };

    for (const auto& [locale, language] : cases)
    {
        // Reset for every case, so a family chosen for the last locale cannot pass for this one's
        // result.
        ScopedDefaultSansSerif::set ("DejaVu Sans");
        ScopedLocale scope (locale);

        // Declared after scope, so the editor is destroyed before the locale variables are
        // restored.
        EditorOnProcessor face;
        face.open();

        auto expected = InterfaceTypeface::chooseFor (language, installed);

        // When chooseFor finds nothing, the editor must leave the family as the case set it.
        if (expected.isEmpty())
            expected = "DejaVu Sans";

        EXPECT_EQ (defaultSansSerifFamily(), expected) << locale;
    }
}

} // namespace casmira::test
