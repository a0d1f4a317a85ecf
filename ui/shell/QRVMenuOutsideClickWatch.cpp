#include "ui/shell/QRVMenuOutsideClickWatch.h"

QRVMenuOutsideClickWatch::QRVMenuOutsideClickWatch()
{
    startTimer (intervalMs);
}

QRVMenuOutsideClickWatch::~QRVMenuOutsideClickWatch()
{
    stopTimer();
}

void QRVMenuOutsideClickWatch::timerCallback()
{
    checkNow();
}

bool QRVMenuOutsideClickWatch::checkNow()
{
    // An open menu is modal (modal loops are off: nothing else of the plug-in is); without one
    // the X server is not asked.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
    {
        mButtonsUpSinceMenuOpened = false;
        return false;
    }

    // JUCE's live query also writes the buttons it finds into its own record of the pointer,
    // which a press outside its windows must not leave held: the record is put back.
    const auto recorded = juce::ModifierKeys::currentModifiers;
    const bool buttonDown = juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    juce::ModifierKeys::currentModifiers = recorded;

    if (! buttonDown)
    {
        mButtonsUpSinceMenuOpened = true;
        return false;
    }

    if (! mButtonsUpSinceMenuOpened)
        return false;

    // A press on a window of this JUCE (an editor, a menu) reaches JUCE, which handles it.
    const auto pointer = juce::Desktop::getInstance().getMousePosition();
    if (juce::Desktop::getInstance().findComponentAt (pointer) != nullptr)
        return false;

    mButtonsUpSinceMenuOpened = false;
    return juce::PopupMenu::dismissAllActiveMenus();
}
