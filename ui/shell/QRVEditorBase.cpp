#include "ui/shell/QRVEditorBase.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVFileManagerHelpers.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr double minimumScaleFactor = QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS.front();
    constexpr double maximumScaleFactor = QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS.back();
    /** The share of the display's user area that the editor may take. */
    constexpr double usableWidthShare = 0.99;
    constexpr double usableHeightShare = 0.95;
    /** The window's limits, as multiples of the base size: the range a stored factor is read in,
        so the content always fills the window a user drags to. */
    constexpr double smallestWindowScale = minimumScaleFactor;
    constexpr double largestWindowScale = maximumScaleFactor;

    juce::DropShadow tooltipShadow()
    {
        return juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), 10, { 0, 2 });
    }

    /** To the nearest integer, halves up (JUCE's roundToInt rounds halves to even). */
    int roundHalfUp (double value)
    {
        return (int) std::floor (value + 0.5);
    }

    void revealInFileManager (const juce::File& file)
    {
        QRVFileManagerHelpers::revealInFileManager (file.getFullPathName().toStdString());
    }
}

QRVEditorBase::QRVEditorBase (juce::AudioProcessor& processor, QRVProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (processor),
      QRVProcessorAccess (processorInterface),
      QRVMessageListener (processorInterface),
      mTooltipShadower (tooltipShadow()),
      mFileRevealer (revealInFileManager)
{
    mTooltipWindow.setOpaque (false);

    if (auto* settings = mProcessorInterface->getGlobalInfo())
        settings->loadFromDisk();

    setOpaque (true);
    setResizable (true, true);

    mLookAndFeel->addEditorLocator (mProcessorInterface);
    juce::LookAndFeel::setDefaultLookAndFeel (&mLookAndFeel.get());

    for (const auto& name : { tooltipStateChangedMessage, presetLoadFinishedMessage, scaleFactorChangedMessage,
                              openGLChangedMessage, takeScreenshotMessage })
        listenToMessage (name);

    mTooltipShadower.setOwner (&mTooltipWindow);
    _verifyTooltipState();
}

QRVEditorBase::~QRVEditorBase()
{
    _letGoOfHeldPointer();

    if (auto* issues = mProcessorInterface->getActionableIssueManager())
        issues->editorDestroyed();

    mOpenGLContext.detach();
    // The look outlives this editor when another is open: it must not keep this instance's
    // locator, which may go before that editor does.
    mLookAndFeel->removeEditorLocator (mProcessorInterface);
}

void QRVEditorBase::_letGoOfHeldPointer()
{
    // A host may close the editor while a button holds one of its views: the release then reaches
    // no window of the plug-in, and JUCE, whose pointer state the whole plug-in shares, would
    // take the button as held, so that the first press in any editor opened later only ended that
    // drag. The window the editor still stands in hands JUCE the release instead.
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isDragging())
            continue;

        // A press on a view of another editor goes on; one on a view that has gone is let go.
        auto* held = source.getComponentUnderMouse();
        if (held != nullptr && held != this && ! isParentOf (held))
            continue;

        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        peer->handleMouseEvent (source.getType(), peer->globalToLocal (source.getScreenPosition()),
                                juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
}

//==============================================================================
double QRVEditorBase::getScaleFactor() const
{
    auto* settings = mProcessorInterface->getGlobalInfo();
    if (settings == nullptr)
        return 1.0;

    const auto& key = QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR;
    if (! settings->getGlobalValueTree().hasProperty (key))
        settings->setSetting (key, _snapToDefinedScaleFactorForDisplay (1.0));

    // The file may hold anything: text, "nan", a factor from a window far too large or small.
    const auto stored = (double) settings->getSetting (key, 1.0);
    if (! std::isfinite (stored))
        return _snapToDefinedScaleFactorForDisplay (1.0);

    return juce::jlimit (minimumScaleFactor, maximumScaleFactor, stored);
}

double QRVEditorBase::_snapToDefinedScaleFactorForDisplay (double wanted) const
{
    const auto* display = _findEditorDisplay();
    auto bestDistance = std::numeric_limits<double>::max();
    auto chosen = QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS.front();

    // Ascending candidates and a strictly smaller distance: on a tie the smaller factor stays.
    for (const auto factor : QRVGlobalInfoDefines::EDITOR_SCALE_FACTORS)
    {
        const auto distance = std::abs (wanted - factor);
        if (distance < bestDistance && (display == nullptr || _fitsDisplay (factor, *display)))
        {
            chosen = factor;
            bestDistance = distance;
        }
    }

    return chosen;
}

const juce::Displays::Display* QRVEditorBase::_findEditorDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return nullptr;

    const auto area = localAreaToGlobal (getLocalBounds());
    const juce::Point<int> centre (area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2);

    for (const auto& display : displays)
        if (display.totalArea.contains (centre))
            return &display;

    const juce::Displays::Display* nearest = nullptr;
    auto nearestDistance = std::numeric_limits<int>::max();
    for (const auto& display : displays)
    {
        const auto distance = (int) display.totalArea.getCentre().getDistanceFrom (centre);
        if (distance <= nearestDistance)   // the later display wins a tie
        {
            nearestDistance = distance;
            nearest = &display;
        }
    }

    return nearest;
}

bool QRVEditorBase::_fitsDisplay (double factor, const juce::Displays::Display& display) const
{
    if (mBaseWidth <= 0 || mBaseHeight <= 0)
        return true;

    const auto onScreen = factor * _scaleOnScreen();
    return onScreen <= usableWidthShare * display.userArea.getWidth() / mBaseWidth
        && onScreen <= usableHeightShare * display.userArea.getHeight() / mBaseHeight;
}

double QRVEditorBase::_scaleOnScreen() const
{
    const auto scale = (double) juce::Component::getApproximateScaleFactorForComponent (this);
    return std::isfinite (scale) && scale > 0.0 ? scale : 1.0;
}

void QRVEditorBase::ensureAcceptableDimensionsForScreen()
{
    const auto* display = _findEditorDisplay();
    if (display == nullptr)
        return;

    const auto user = display->userArea;
    const auto scale = _scaleOnScreen();
    if (getWidth() * scale <= usableWidthShare * user.getWidth() && getHeight() * scale <= usableHeightShare * user.getHeight())
        return;

    const auto factor = _snapToDefinedScaleFactorForDisplay (getScaleFactor());
    setSize (roundHalfUp (mBaseWidth * factor), roundHalfUp (mBaseHeight * factor));
}

void QRVEditorBase::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    ensureAcceptableDimensionsForScreen();
}

void QRVEditorBase::setBaseSize (int width, int height)
{
    // Read before the limits go in: they constrain the editor's present (empty) size, and that
    // resize must not become the stored factor.
    const auto factor = getScaleFactor();

    mBaseWidth = width;
    mBaseHeight = height;
    {
        const juce::ScopedValueSetter<bool> hold (mHoldsScaleFactor, true);
        setResizeLimits (roundHalfUp (width * smallestWindowScale), roundHalfUp (height * smallestWindowScale),
                         roundHalfUp (width * largestWindowScale), roundHalfUp (height * largestWindowScale));
        getConstrainer()->setFixedAspectRatio ((double) width / (double) height);
    }

    // Rounded, not truncated: a stored width / base width times the base width gives that width
    // back, so reopening never shrinks the window.
    setSize (roundHalfUp (width * factor), roundHalfUp (height * factor));
    ensureAcceptableDimensionsForScreen();
}

void QRVEditorBase::_resizeToScaleFactor()
{
    const auto factor = getScaleFactor();
    setSize (roundHalfUp (mBaseWidth * factor), roundHalfUp (mBaseHeight * factor));
}

void QRVEditorBase::_storeScaleFactorOfSize()
{
    if (mHoldsScaleFactor || mBaseWidth <= 0)
        return;

    // A host may set any size, the constrainer notwithstanding: one outside the limits is not the
    // user's choice of scale.
    if (auto* limits = getConstrainer())
        if (getWidth() < limits->getMinimumWidth() || getHeight() < limits->getMinimumHeight()
            || getWidth() > limits->getMaximumWidth() || getHeight() > limits->getMaximumHeight())
            return;

    if (auto* settings = mProcessorInterface->getGlobalInfo())
        settings->setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, (double) getWidth() / (double) mBaseWidth);
}

//==============================================================================
void QRVEditorBase::checkRenderEngine()
{
    auto* peer = getPeer();
    if (peer == nullptr)
    {
        // Out of any window: nothing to paint into. The setting is applied again once the editor
        // is in one.
        mOpenGLContext.detach();
        return;
    }

    // The platform's native renderer, where the peer offers one beside the software renderer.
    constexpr int nativeRenderingEngine = 1;
    if (nativeRenderingEngine < peer->getAvailableRenderingEngines().size())
        peer->setCurrentRenderingEngine (nativeRenderingEngine);

    if (! _getFlag (QRVGlobalInfoDefines::ENABLE_OPEN_GL))
    {
        mOpenGLContext.detach();
        return;
    }

    mOpenGLContext.setImageCacheSize (openGLImageCacheBytes);
    repaint();
    if (mOpenGLContext.getTargetComponent() != this)
        mOpenGLContext.attachTo (*this);
}

bool QRVEditorBase::isOpenGLAttached() const noexcept
{
    return mOpenGLContext.isAttached();
}

void QRVEditorBase::parentHierarchyChanged()
{
    checkRenderEngine();
}

//==============================================================================
void QRVEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (QRVInterfaceDefines::Colors::MONO_900);
}

void QRVEditorBase::paintOverChildren (juce::Graphics&)
{
}

void QRVEditorBase::resized()
{
    _storeScaleFactorOfSize();
}

//==============================================================================
void QRVEditorBase::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    _postMessage (dragStartedMessage);
}

void QRVEditorBase::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    _postMessage (dragFinishedMessage);
}

void QRVEditorBase::_postMessage (const juce::String& name)
{
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (name);
}

void QRVEditorBase::messageReceived (const QRVMessage* message)
{
    const auto& name = message->mName;
    if (name == tooltipStateChangedMessage)
        _verifyTooltipState();
    else if (name == presetLoadFinishedMessage || name == scaleFactorChangedMessage)
        _resizeToScaleFactor();
    else if (name == openGLChangedMessage)
        checkRenderEngine();
    else if (name == takeScreenshotMessage)
        _takeScreenshot();
}

//==============================================================================
void QRVEditorBase::_verifyTooltipState()
{
    mTooltipWindow.setTooltipsEnabled (_getFlag (QRVGlobalInfoDefines::TOOLTIP_STATE));
}

bool QRVEditorBase::_getFlag (const juce::Identifier& key) const
{
    auto* settings = mProcessorInterface->getGlobalInfo();
    return settings != nullptr && (bool) settings->getSetting (key, false);
}

void QRVEditorBase::setFileRevealer (std::function<void (const juce::File&)> revealer)
{
    mFileRevealer = std::move (revealer);
}

void QRVEditorBase::_takeScreenshot()
{
    const auto image = createComponentSnapshot (getLocalBounds(), true, screenshotScale);

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.createDirectory();
    const auto when = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H.%M.%S");
    const auto file = desktop.getChildFile (getAudioProcessor()->getName() + " " + when + ".png");
    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);
    if (format == nullptr)
        return;

    // Encoded whole, then written beside the file with every byte checked and renamed over it: a
    // full disk leaves no cut picture behind to be shown as the screenshot.
    juce::MemoryOutputStream encoded;
    std::string error = "the picture could not be encoded";
    if (! format->writeImageToStream (image, encoded)
        || ! QRVFileAccessHelpers::replaceFileWithBytes (file.getFullPathName().toStdString(), encoded.getData(), encoded.getDataSize(), error))
    {
        mProcessorInterface->getLogStream() << QRVLog::error << "Could not write the screenshot " << file.getFullPathName() << ": " << error.c_str();
        return;
    }

    if (mFileRevealer)
        mFileRevealer (file);
}
