#include "core/settings/QRVGlobalInfo.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVXmlHelpers.h"
#include "core/logging/QRVLogger.h"
#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "platform/QRVFileAccessHelpers.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace
{
    const juce::Identifier& _globalInfoType()
    {
        static const juce::Identifier type { "GLOBAL_INFO" };
        return type;
    }

    /** The frame-rate index stored in the tree when it is 0, 1 or 2 (as a number or as the text
        of one); anything else gives the default. */
    int _validFrameRateIndex (const juce::var& stored)
    {
        const auto text = stored.toString().trim();
        const bool isNumber = stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool()
                              || (stored.isString() && text.isNotEmpty() && text.containsOnly ("0123456789"));
        const int index = isNumber ? (int) stored : -1;

        if (isNumber && juce::isPositiveAndBelow (index, (int) QRVGlobalInfoDefines::FRAME_RATES.size())
            && (double) stored == (double) index)
            return index;

        QRVLogger::writeToLogStatic ("FRAME_RATE_INDEX \"" + stored.toString() + "\" is not 0, 1 or 2; using "
                                         + juce::String (QRVGlobalInfo::defaultFrameRateIndex),
                                     QRVLogLevel::Warn);
        return QRVGlobalInfo::defaultFrameRateIndex;
    }
}

//==============================================================================
namespace
{
    /** The last settings tree this process parsed, with the identity of the file it came from
        (device, inode, size, change times): an instance built while the file is the same copies
        the tree instead of reading and parsing the file again. Any save, by an instance or by
        another writer, gives the file another identity, and the next load reads it anew. Only a
        settings tree is kept: a refused or foreign file is read, and logged, every time. */
    struct ParsedSettings
    {
        std::mutex lock;
        std::string path;
        struct stat identity {};
        juce::ValueTree tree;
        std::atomic<int> numFileReads { 0 };

        static bool sameFile (const struct stat& a, const struct stat& b) noexcept
        {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
                   && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
                   && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
        }
    };

    ParsedSettings& _parsedSettings()
    {
        static ParsedSettings parsed;
        return parsed;
    }

    /** A copy of the cached tree when the file at the path is still the one it came from. */
    juce::ValueTree _findParsedSettings (const std::string& path, const struct stat& identity)
    {
        auto& parsed = _parsedSettings();
        const std::lock_guard<std::mutex> lock (parsed.lock);
        if (parsed.tree.isValid() && parsed.path == path && ParsedSettings::sameFile (parsed.identity, identity))
            return parsed.tree.createCopy();
        return {};
    }

    void _storeParsedSettings (const std::string& path, const struct stat& identity, const juce::ValueTree& tree)
    {
        auto& parsed = _parsedSettings();
        const std::lock_guard<std::mutex> lock (parsed.lock);
        parsed.path = path;
        parsed.identity = identity;
        parsed.tree = tree.createCopy();
    }
}

//==============================================================================
QRVGlobalInfo::QRVGlobalInfo (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mGlobalValueTree (_globalInfoType())
{
    mGlobalValueTree.addListener (this);
    loadFromDisk();

    setDefaultSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, true);
    setDefaultSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, defaultFrameRateIndex);
    setDefaultSetting (QRVGlobalInfoDefines::CRASH_LOG, false);
    setDefaultSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, false);
}

QRVGlobalInfo::~QRVGlobalInfo()
{
    mGlobalValueTree.removeListener (this);
}

//==============================================================================
void QRVGlobalInfo::loadFromDisk()
{
    const auto file = getGlobalSettingsFile();

    const auto path = file.getFullPathName().toStdString();

    const bool existed = QRVFileAccessHelpers::exists (path);

    if (existed)
    {
        struct stat identity {};
        const bool identified = ::stat (path.c_str(), &identity) == 0 && S_ISREG (identity.st_mode);
        auto loaded = identified ? _findParsedSettings (path, identity) : juce::ValueTree();

        if (! loaded.isValid())
        {
            ++_parsedSettings().numFileReads;
            juce::String refusal;
            if (const auto xml = QRVXmlHelpers::parseUntrusted (file, refusal))
                loaded = juce::ValueTree::fromXml (*xml);
            else
                QRVLogger::writeToLogStatic ("global.settings is refused: " + refusal + ". path=" + file.getFullPathName(), QRVLogLevel::Warn);

            if (identified && loaded.isValid() && loaded.hasType (_globalInfoType()))
                _storeParsedSettings (path, identity, loaded);
        }

        // Only a settings tree replaces the settings: another document at this path would
        // otherwise wipe them and be saved over with whatever it holds.
        if (loaded.isValid() && loaded.hasType (_globalInfoType()))
            mGlobalValueTree = loaded;
        else
            QRVLogger::writeToLogStatic ("Failed to parse global.settings file. path=" + file.getFullPathName(), QRVLogLevel::Error);
    }

    // The copy first: built off the message thread (as hosts build instances), the frame rate
    // below reads the setting through it.
    _copySettingsForOtherThreads();

    if (existed && mGlobalValueTree.hasProperty (QRVGlobalInfoDefines::FRAME_RATE_INDEX))
        _updateFrameRate();

    mDevFeaturesModeOn = mGlobalValueTree.hasProperty (QRVGlobalInfoDefines::DEV_FEATURES_MODE)
                         && (bool) mGlobalValueTree.getProperty (QRVGlobalInfoDefines::DEV_FEATURES_MODE);

    if (mDevFeaturesModeOn && ! mGlobalValueTree.getChildWithName (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE).isValid())
        mGlobalValueTree.appendChild (juce::ValueTree (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE), nullptr);
}

int QRVGlobalInfo::getNumSettingsFileReads()
{
    return _parsedSettings().numFileReads.load();
}

bool QRVGlobalInfo::saveToDisk()
{
    // The application folder may not exist yet on a first start; the settings file lies in it.
    QRVFolderManager::getAppFolder();

    const auto file = getGlobalSettingsFile();

    // A path that readers refuse whatever it holds (a device, a pipe, a file too large or
    // unreadable) is left as it is; a file whose text was refused is written over as usual, and
    // no write replaces a folder.
    std::string refusal;
    const auto path = file.getFullPathName().toStdString();
    if (QRVFileAccessHelpers::exists (path) && ! QRVFileAccessHelpers::isDirectory (path)
        && ! QRVFileAccessHelpers::isReadableRegularFile (path, QRVXmlHelpers::maximumDocumentBytes, refusal))
    {
        QRVLogger::writeToLogStatic ("Could not save global.settings: " + juce::String (refusal) + "; it is left as it is. path="
                                         + file.getFullPathName(),
                                     QRVLogLevel::Error);
        return false;
    }

    if (! QRVFolderManager::verifyReadWriteAccess (file))
    {
        QRVLogger::writeToLogStatic ("Could not save global.settings: no read and write access. path=" + file.getFullPathName(),
                                     QRVLogLevel::Error);
        return false;
    }

    // The text as File::replaceWithText wrote it (UTF-8, CR LF line ends), written whole beside
    // the file and renamed over it: a full disk leaves the old settings, never part of the new.
    juce::MemoryOutputStream text;
    if (const auto xml = mGlobalValueTree.createXml())
    {
        QRVXmlHelpers::dropCharactersXmlCannotCarry (*xml);
        text.writeText (xml->toString(), false, false, "\r\n");
    }

    std::string failure;
    if (! QRVFileAccessHelpers::replaceFileWithBytes (path, text.getData(), text.getDataSize(), failure))
    {
        QRVLogger::writeToLogStatic ("Could not save global.settings: the write failed. path=" + file.getFullPathName() + " ("
                                         + juce::String (failure) + ")",
                                     QRVLogLevel::Error);
        return false;
    }
    return true;
}

//==============================================================================
juce::var QRVGlobalInfo::getSetting (const juce::Identifier& id, const juce::var& defaultValue) const
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return mGlobalValueTree.getProperty (id, defaultValue);

    const std::lock_guard<std::mutex> lock (mCopyLock);
    if (const auto* value = mSettingsCopy.getVarPointer (id))
        return *value;
    return defaultValue;
}

bool QRVGlobalInfo::isPointingToStaging() const
{
    return (bool) getSetting (QRVGlobalInfoDefines::POINT_TO_STAGING, false);
}

void QRVGlobalInfo::setSetting (const juce::Identifier& id, const juce::var& value)
{
    const auto old = mGlobalValueTree.getProperty (id);
    mGlobalValueTree.setProperty (id, value, nullptr);

    if (old.isVoid() || old != value)
        saveToDisk();
}

void QRVGlobalInfo::setDefaultSetting (const juce::Identifier& id, const juce::var& value)
{
    if (! mGlobalValueTree.hasProperty (id))
        setSetting (id, value);
}

juce::ValueTree& QRVGlobalInfo::getGlobalValueTree()
{
    return mGlobalValueTree;
}

//==============================================================================
double QRVGlobalInfo::getFrameRateIntervalMilliseconds() const
{
    return mFrameRateIntervalMs;
}

double QRVGlobalInfo::getFrameRateIntervalHz() const
{
    return mFrameRateHz;
}

void QRVGlobalInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != mGlobalValueTree)
        return;

    _copySettingsForOtherThreads();

    if (property == QRVGlobalInfoDefines::FRAME_RATE_INDEX)
        _updateFrameRate();
}

void QRVGlobalInfo::_copySettingsForOtherThreads()
{
    // A ValueTree is not safe to read while the message thread changes it (its properties move
    // when they grow): the other threads read this copy, made outside the lock.
    juce::NamedValueSet copy;
    for (int i = 0; i < mGlobalValueTree.getNumProperties(); ++i)
    {
        const auto name = mGlobalValueTree.getPropertyName (i);
        copy.set (name, mGlobalValueTree.getProperty (name));
    }

    const std::lock_guard<std::mutex> lock (mCopyLock);
    std::swap (mSettingsCopy, copy);
}

void QRVGlobalInfo::_updateFrameRate()
{
    const int index = _validFrameRateIndex (getSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, juce::String()));
    mFrameRateHz = QRVGlobalInfoDefines::FRAME_RATES[(size_t) index];
    mFrameRateIntervalMs = 1000.0 / mFrameRateHz;
}

//==============================================================================
bool QRVGlobalInfo::isDevFeaturesModeOn() const
{
    return mDevFeaturesModeOn;
}

bool QRVGlobalInfo::hasDevFeature (const juce::Identifier& id) const
{
    if (! mDevFeaturesModeOn)
        return false;

    const auto child = mGlobalValueTree.getChildWithName (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
    return child.isValid() && child.hasProperty (id);
}

bool QRVGlobalInfo::getDevFeatureValue (const juce::Identifier& id) const
{
    if (! mDevFeaturesModeOn)
        return false;

    return (bool) mGlobalValueTree.getChildWithName (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE).getProperty (id, false);
}

void QRVGlobalInfo::setDevFeatureValue (const juce::Identifier& id, bool value)
{
    if (! mDevFeaturesModeOn)
        return;

    auto child = mGlobalValueTree.getChildWithName (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
    if (! child.isValid())
    {
        // A later load replaced the tree with one without the child: make it again.
        child = juce::ValueTree (QRVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
        mGlobalValueTree.appendChild (child, nullptr);
    }

    const auto old = child.getProperty (id);
    child.setProperty (id, value, nullptr);

    if (old.isVoid() || (bool) old != value)
        saveToDisk();
}

//==============================================================================
juce::File QRVGlobalInfo::getGlobalSettingsFile()
{
    const auto root = QRVFolderManager::getRootFolder();
    if (root.getFullPathName().isEmpty())
        return {};
    return root.getChildFile (QRVVersion::PRODUCT_NAME).getChildFile ("global.settings");
}
