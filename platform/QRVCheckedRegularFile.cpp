/*
 * The constructor either keeps a regular file's descriptor for the destructor to close, or closes
 * it at once and leaves mDescriptor at -1.
 */
#include "platform/QRVCheckedRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QRVCheckedRegularFile::QRVCheckedRegularFile (const juce::File& file)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info {};

    if (descriptor >= 0 && ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode))
    {
        mDescriptor = descriptor;
        // Descriptor 7 gives "/proc/self/fd/7", a path that names this file only while the
        // descriptor stays open.
        const juce::File own ("/proc/self/fd/" + juce::String (descriptor));
        mFileToOpen = own.exists() ? own : file;
    }
    else if (descriptor >= 0)
    {
        ::close (descriptor);
    }
}

QRVCheckedRegularFile::~QRVCheckedRegularFile()
{
    if (mDescriptor >= 0)
        ::close (mDescriptor);
}
