#pragma once

/** The skin of a parameter knob, by number. Only 3 to 13 have a skin; a knob given another number
    keeps the skin it has. */
enum QRVParameterKnobStyle : int
{
    RotaryGear = 3,
    RotaryLightSteelMini = 4,
    RotaryDarkSteelMini = 5,
    SliderHorizontalSmall = 6,
    SliderVerticalSmall = 7,
    SliderVerticalMini = 8,
    SliderHorizontalLarge = 9,
    SliderHorizontalMeterLarge = 10,
    SliderVerticalMeterLarge = 11,
    SliderHorizontalTiny = 12,
    SliderHorizontalDryWet = 13
};
