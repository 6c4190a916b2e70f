#include "editor/CasmiraAudioProcessorEditor.h"

// The controls start following the parameters, and sending to them, once the binding
// between the two is in place; until then these hooks only exist.

void CasmiraAudioProcessorEditor::sliderValueChanged (juce::Slider*) {}
void CasmiraAudioProcessorEditor::sliderDragStarted (juce::Slider*) {}
void CasmiraAudioProcessorEditor::sliderDragEnded (juce::Slider*) {}

void CasmiraAudioProcessorEditor::timerCallback() {}

void CasmiraAudioProcessorEditor::buttonClicked (juce::Button*) {}
