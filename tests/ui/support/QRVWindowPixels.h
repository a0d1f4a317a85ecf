#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pixels of a mapped X window as the X server holds them now, its child windows included
    (an embedded plug-in view among them). An invalid image when the window cannot be read. */
juce::Image qrvReadWindowPixels (void* nativeWindowHandle);
