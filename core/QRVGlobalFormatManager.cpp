/*
 * Registers JUCE's basic formats first, then two product formats, neither as the default.
 */
#include "core/QRVGlobalFormatManager.h"

#include "engine/dsp/QRVVarnelMP3Format.h"
#include "engine/dsp/QRVVarnelWavFormat.h"

QRVGlobalFormatManager::QRVGlobalFormatManager()
{
    registerBasicFormats();
    registerFormat (new QRVVarnelWavFormat(), false);
    registerFormat (new QRVVarnelMP3Format(), false);
}
