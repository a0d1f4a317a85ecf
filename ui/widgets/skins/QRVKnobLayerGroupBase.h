#pragma once

#include "definitions/QRVInterfaceDefines.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob skin: a stack of paint layers over the knob, and the geometry of the knob container
    that holds the knob. The group takes no mouse clicks, so every press reaches the knob.

    Subclasses own their layers and add them as visible children, the lowest first. Message
    thread. */
class QRVKnobLayerGroupBase : public juce::Component
{
public:
    QRVKnobLayerGroupBase();
    ~QRVKnobLayerGroupBase() override = default;

    /** Repaints the layers that follow the live (modulated) value. */
    virtual void repaintAnimatedLayers() = 0;
    virtual void repaintAllLayers() = 0;
    /** The juce::Slider::SliderStyle the knob is dragged with. */
    virtual int getDragType() { return juce::Slider::LinearVertical; }
    /** Size of the whole knob container. */
    virtual juce::Rectangle<int> getKnobContainerSize() = 0;
    /** The knob's bounds inside the container. */
    virtual juce::Rectangle<int> getParameterKnobBounds() = 0;
    virtual juce::Rectangle<int> getModSliderBounds() = 0;
    virtual juce::Rectangle<int> getModDropdownBounds() = 0;
    virtual juce::Colour getLabelColorDark() const { return QRVInterfaceDefines::Colors::MONO_600; }
    virtual juce::Colour getLabelColorLight() const { return QRVInterfaceDefines::Colors::MONO_100; }
    virtual bool hasFixedSize() { return true; }
    virtual bool shouldBufferToImage() { return true; }
    virtual bool hasLabel() { return true; }
    /** The label's width as a fraction of the container's. */
    virtual float getLabelWidth() { return 0.8f; }
    /** The label's top; 0 puts it on the container's default label row. */
    virtual int getLabelY() { return 0; }
    virtual juce::Font getLabelFont() { return QRVInterfaceDefines::Fonts::INTERTEXT_SM(); }
    /** juce::Justification flags. */
    virtual int getLabelJustification() { return juce::Justification::centredBottom; }
    /** 0 centres the label in the container, 1 under the knob. */
    virtual int getLabelLayout() { return 0; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVKnobLayerGroupBase)
};
