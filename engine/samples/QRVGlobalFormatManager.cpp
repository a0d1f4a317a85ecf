/*
 * Registers JUCE's basic formats before the two added ones, which the manager owns; neither
 * becomes the default.
 */
#include "engine/samples/QRVGlobalFormatManager.h"

#include "engine/dsp/samples/QRVVarnelMP3Format.h"
#include "engine/dsp/samples/QRVVarnelWavFormat.h"

QRVGlobalFormatManager::QRVGlobalFormatManager()
{
    registerBasicFormats();
    registerFormat (new QRVVarnelWavFormat(), false);
    registerFormat (new QRVVarnelMP3Format(), false);
}
