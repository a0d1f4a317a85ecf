#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** Style 22: a preset list row. On, a pill filled top to bottom PURPS_200 to BLUE_300 with a
    PURPS_200 rim; off and hovered, a MONO_800 pill with a MONO_400 to MONO_600 rim; off, no pill.
    The name in MONO_100, INTERTEXT_BASE, in the fixed area (14, 7, 200, 14). */
class QRVBS_PresetBrowserRow : public QRVButtonStyleBase
{
public:
    explicit QRVBS_PresetBrowserRow (QRVButton* owner);
    ~QRVBS_PresetBrowserRow() override;

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
