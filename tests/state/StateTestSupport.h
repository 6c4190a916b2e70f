#pragma once

#include "processor/CasmiraAudioProcessor.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace casmira::test
{
using Bytes = std::vector<std::uint8_t>;

inline void appendLittleEndian (Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((std::uint8_t) (value >> shift));
}

/** A block with the given magic and length field around the text; the text is copied
        as it is, so the caller decides whether a zero byte follows it.
    */
inline Bytes blockOf (const std::string& text, std::uint32_t lengthField, std::uint32_t magic = 0x21324356)
{
    Bytes bytes;
    appendLittleEndian (bytes, magic);
    appendLittleEndian (bytes, lengthField);
    bytes.insert (bytes.end(), text.begin(), text.end());
    return bytes;
}

/** A block laid out as the framework writes it: correct length and a final zero byte. */
inline Bytes wellFormedBlock (const std::string& text)
{
    auto bytes = blockOf (text, (std::uint32_t) text.size());
    bytes.push_back (0);
    return bytes;
}

inline Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

inline std::string textOf (const juce::MemoryBlock& block)
{
    return block.getSize() > 9 ? std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9)
                               : std::string();
}

inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** The three values exactly as the parameters hold them (a switch may hold any float). */
struct Values
{
    float enable, level, vocal;

    bool operator== (const Values& other) const
    {
        return bitsOf (enable) == bitsOf (other.enable) && bitsOf (level) == bitsOf (other.level)
               && bitsOf (vocal) == bitsOf (other.vocal);
    }
};

/** A parameter's value as the host reads it. */
inline float hostValueOf (juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue();
}

inline Values valuesOf (CasmiraAudioProcessor& processor)
{
    return { hostValueOf (*processor.enableParameter), processor.levelParameter->get(),
             hostValueOf (*processor.vocalModeParameter) };
}

/** Puts the parameters into a state; the level is snapped by its parameter as usual. */
inline void setValues (CasmiraAudioProcessor& processor, Values values)
{
    processor.enableParameter->setValueNotifyingHost (values.enable);
    processor.levelParameter->setValueNotifyingHost (values.level);
    processor.vocalModeParameter->setValueNotifyingHost (values.vocal);
}

/** What the level parameter stores when given this value. */
inline float levelAsStored (const CasmiraAudioProcessor& processor, float value)
{
    return processor.levelParameter->convertFrom0to1 (value);
}

inline void restore (CasmiraAudioProcessor& processor, const Bytes& bytes)
{
    processor.setStateInformation (bytes.data(), (int) bytes.size());
}

//==============================================================================
/** Everything the processor tells its listeners (the host's route) and its parameters'
        listeners, in order.
    */
class ListenerLog : private juce::AudioProcessorListener,
                    private juce::AudioProcessorParameter::Listener
{
public:
    struct Change
    {
        int index;
        float value;
    };

    explicit ListenerLog (CasmiraAudioProcessor& p) : processor (p)
    {
        processor.addListener (this);

        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ListenerLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);

        processor.removeListener (this);
    }

    void clear()
    {
        hostChanges.clear();
        parameterChanges.clear();
        gestures = 0;
        otherCalls = 0;
    }

    bool isSilent() const
    {
        return hostChanges.empty() && parameterChanges.empty() && gestures == 0 && otherCalls == 0;
    }

    std::vector<Change> hostChanges, parameterChanges;
    int gestures = 0;
    int otherCalls = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        hostChanges.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++otherCalls; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    void parameterValueChanged (int index, float value) override { parameterChanges.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    CasmiraAudioProcessor& processor;
};
}
