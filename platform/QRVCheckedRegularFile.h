#pragma once

#include <juce_core/juce_core.h>

/** A file opened for reading only once it is known to be a regular one, for readers (JUCE's
    streams) that open a path themselves.

    Opening a pipe for reading waits for a writer, and JUCE's streams open what a path names then.
    This opens the path without waiting, checks the descriptor's own type, and keeps it open: the
    path it gives names that descriptor's file (through /proc), so that whatever the original path
    names meanwhile, the reader opens what was checked. Without /proc it gives the checked path. */
class QRVCheckedRegularFile
{
public:
    explicit QRVCheckedRegularFile (const juce::File& file);
    ~QRVCheckedRegularFile();

    /** Whether the file was opened and is a regular file. */
    bool isRegular() const noexcept { return mDescriptor >= 0; }

    /** The file to open for reading while this object lives (only when isRegular). */
    const juce::File& getFileToOpen() const noexcept { return mFileToOpen; }

private:
    int mDescriptor = -1;
    juce::File mFileToOpen;

    QRVCheckedRegularFile (const QRVCheckedRegularFile&) = delete;
    QRVCheckedRegularFile& operator= (const QRVCheckedRegularFile&) = delete;
};
