/*
 * Keeps one session's choices (tempo scale, browser sorting, parameter and property locks) in a
 * value tree that it listens to itself. Property changes and added or removed children lead to a
 * fresh text description of the choices, and the processor is told only when that text differs
 * from the last one seen. A restore filters the saved tree into a separate one, copies it in with
 * reporting muted, then takes the result as the new baseline. The tempo scale is mirrored in an
 * atomic, so reading it needs no access to the tree.
 */
#include "core/settings/QRVSessionInfo.h"

#include "core/helpers/QRVValueTreeHelpers.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVSessionInfoDefines.h"

#include <cmath>

namespace
{
    const juce::String& parameterLockPrefix = QRVSessionInfoDefines::ParameterLockPrefix;
    const juce::String propertyLockPrefix { "LOCKED_PROPS_" };

    /** The scale stored in the tree when it is a finite positive number; texts from a restored
        state must read as a number entirely ("2", "0.5"), not just start with one. */
    double _validScale (const juce::var& stored)
    {
        constexpr double fallback = 1.0;
        double scale = fallback;

        // A bool, a void value or any other type falls through to 1.0, so a missing property is
        // handled here too.
        if (stored.isDouble() || stored.isInt() || stored.isInt64())
            scale = (double) stored;
        else if (stored.isString())
        {
            // The position must reach the end of the text: "0.5" gives 0.5, while "2x" stops at
            // the "x" and gives 1.0, as does an empty text.
            const auto text = stored.toString().trim();
            auto position = text.getCharPointer();
            scale = juce::CharacterFunctions::readDoubleValue (position);
            if (text.isEmpty() || ! position.isEmpty())
                return fallback;
        }
        else
            return fallback;

        return std::isfinite (scale) && scale > 0.0 ? scale : fallback;
    }
}

//==============================================================================
QRVSessionInfo::QRVSessionInfo (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface),
      mSessionValueTree (juce::Identifier (mSessionInfoChunkName))
{
    // The listener is added last, so filling in the defaults reports no user change. The scale
    // must therefore be read by hand, and the baseline taken once the defaults are in.
    _setDefaultValues();
    _updateGlobalBPMScalar();
    mSeenUserChoices = describeUserChoices();
    mSessionValueTree.addListener (this);
}

QRVSessionInfo::~QRVSessionInfo()
{
    mSessionValueTree.removeListener (this);
}

void QRVSessionInfo::_setDefaultValues()
{
    _addDefaultsTo (mSessionValueTree);
}

// Fills gaps only and never overwrites, so it serves both a new tree and a restored one. A saved
// session without an ID gets a fresh one here.
void QRVSessionInfo::_addDefaultsTo (juce::ValueTree& tree)
{
    auto setWhenAbsent = [&tree] (const juce::Identifier& id, const juce::var& value) {
        if (! tree.hasProperty (id))
            tree.setProperty (id, value, nullptr);
    };

    setWhenAbsent (QRVSessionInfoDefines::GlobalBPMScalar, 1.0);
    setWhenAbsent (QRVSessionInfoDefines::_BROWSER_SORT_TYPE_PROP, static_cast<int> (QRVBrowserSortType::Recent));
    setWhenAbsent (QRVSessionInfoDefines::IsNewSession, true);
    setWhenAbsent (QRVSessionInfoDefines::SessionID, juce::Uuid().toString());
}

//==============================================================================
namespace
{
    bool _isSessionProperty (const juce::Identifier& name)
    {
        using namespace QRVSessionInfoDefines;

        if (name == SessionID || name == GlobalBPMScalar || name == IsNewSession || name == _BROWSER_SORT_TYPE_PROP)
            return true;

        const auto text = name.toString();
        return text.startsWith (parameterLockPrefix)
               && QRVParameters::StringID.contains (text.substring (parameterLockPrefix.length()));
    }

    bool _isLockChildType (const juce::Identifier& type)
    {
        const auto text = type.toString();
        const auto nodeId = text.substring (propertyLockPrefix.length());

        // Four digits at most keep the number far from overflow. Comparing it with its own text
        // form rejects leading zeros ("007" reads as 7, which is not "007") and an empty number,
        // which reads as 0.
        return text.startsWith (propertyLockPrefix) && nodeId.containsOnly ("0123456789") && nodeId.length() <= 4
               && QRVNodeDefines::getNodeName (nodeId.getIntValue()) != QRVNodeDefines::UNKNOWN_NODE_NAME
               && nodeId == juce::String (nodeId.getIntValue());
    }
}

void QRVSessionInfo::restoreFrom (const juce::ValueTree& saved)
{
    // An invalid tree leaves the current session as it is.
    if (! saved.isValid())
        return;

    // Built apart from the live tree, so listeners never see a half-filtered session.
    juce::ValueTree kept (mSessionValueTree.getType());
    int droppedProperties = 0, droppedChildren = 0;

    for (int i = 0; i < saved.getNumProperties(); ++i)
    {
        const auto name = saved.getPropertyName (i);
        if (_isSessionProperty (name) && ! kept.hasProperty (name))
            kept.setProperty (name, saved[name], nullptr);
        else
            ++droppedProperties;
    }

    for (const auto& child : saved)
    {
        // The first child for a node wins; a second one of the same type is dropped whole.
        if (! _isLockChildType (child.getType()) || kept.getChildWithName (child.getType()).isValid())
        {
            ++droppedChildren;
            continue;
        }

        juce::ValueTree locks (child.getType());
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            // Property names are not checked against the node; only their number is limited.
            if (locks.getNumProperties() < maxLockedPropertiesPerNode && ! locks.hasProperty (name))
                locks.setProperty (name, child[name], nullptr);
            else
                ++droppedProperties;
        }

        // Lock children are flat: only properties were copied, so anything nested below is left
        // behind and counted.
        droppedChildren += child.getNumChildren();
        kept.appendChild (locks, nullptr);
    }

    if (droppedProperties > 0 || droppedChildren > 0)
        QRVCoreLogSeam::write (mProcessorInterface, 3,
                               "Session data: dropped " + juce::String (droppedProperties) + " unknown properties and "
                               + juce::String (droppedChildren) + " unknown children");

    // Complete before it is copied, in the saved order: the session saved again reads as it was
    // saved.
    _addDefaultsTo (kept);
    {
        // Listener callbacks still run during the copy, but none of them reports a user change.
        const juce::ScopedValueSetter<bool> restoring (mRestoring, true);
        QRVValueTreeHelpers::replaceContent (mSessionValueTree, kept);
    }
    // Without this new baseline, the next unrelated change would report the restored choices as
    // the user's edit.
    mSeenUserChoices = describeUserChoices();
}

//==============================================================================
bool QRVSessionInfo::isParameterLocked (const juce::String& parameterID) const
{
    if (! mSessionValueTree.isValid())
        return false;
    return (bool) mSessionValueTree.getProperty (juce::Identifier (parameterLockPrefix + parameterID), false);
}

void QRVSessionInfo::setPropertyLocked (int nodeID, const juce::Identifier& propertyID, bool isLocked)
{
    auto locks = _getOrCreateLockChild (nodeID);
    // Unlocking removes the property instead of storing false; readers treat both alike.
    if (isLocked)
        locks.setProperty (propertyID, true, nullptr);
    else
        locks.removeProperty (propertyID, nullptr);
}

// Not a pure read: asking about a node without a lock child appends an empty one. That adds no
// line to the described choices, so nothing is reported.
bool QRVSessionInfo::isPropertyLocked (int nodeID, const juce::Identifier& propertyID)
{
    return (bool) _getOrCreateLockChild (nodeID).getProperty (propertyID, false);
}

void QRVSessionInfo::clearNewSessionFlag()
{
    mSessionValueTree.setProperty (QRVSessionInfoDefines::IsNewSession, false, nullptr);
}

// The session ID and the new-session flag are left out, so changing them never counts as a user
// change. A property lock on node 12 reads "LOCKED_PROPS_12." plus the property name.
juce::String QRVSessionInfo::describeUserChoices() const
{
    using namespace QRVSessionInfoDefines;

    juce::StringArray choices;
    for (const auto& id : { GlobalBPMScalar, _BROWSER_SORT_TYPE_PROP })
        choices.add (id.toString() + "=" + mSessionValueTree[id].toString());

    for (int i = 0; i < mSessionValueTree.getNumProperties(); ++i)
    {
        const auto name = mSessionValueTree.getPropertyName (i);
        if (name.toString().startsWith (parameterLockPrefix) && (bool) mSessionValueTree[name])
            choices.add (name.toString());
    }

    for (const auto& locks : mSessionValueTree)
        for (int i = 0; i < locks.getNumProperties(); ++i)
            if ((bool) locks[locks.getPropertyName (i)])
                choices.add (locks.getType().toString() + "." + locks.getPropertyName (i).toString());

    // Sorted: a lock taken off and put on again moves to the end of its tree, which is no change.
    choices.sort (false);
    return choices.joinIntoString ("\n");
}

// The returned tree shares its data with the session's child, so writes through it reach the
// session. A node number that _isLockChildType refuses, such as 12345, works here but is dropped
// by the next restore.
juce::ValueTree QRVSessionInfo::_getOrCreateLockChild (int nodeID)
{
    const juce::Identifier type (propertyLockPrefix + juce::String (nodeID));
    auto child = mSessionValueTree.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        mSessionValueTree.appendChild (child, nullptr);
    }
    return child;
}

//==============================================================================
void QRVSessionInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes inside lock children arrive here as well, hence the check that the scale belongs to
    // the root.
    if (tree == mSessionValueTree && property == QRVSessionInfoDefines::GlobalBPMScalar)
        _updateGlobalBPMScalar();

    _reportChangedUserChoices();
}

void QRVSessionInfo::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    _reportChangedUserChoices();
}

void QRVSessionInfo::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    _reportChangedUserChoices();
}

void QRVSessionInfo::_reportChangedUserChoices()
{
    if (mRestoring)
        return;

    auto choices = describeUserChoices();
    if (choices == mSeenUserChoices)
        return;

    // Stored before the call, so a report that leads back here finds equal texts and stops.
    mSeenUserChoices = std::move (choices);
    if (mProcessorInterface != nullptr)
        mProcessorInterface->reportUserStateChange();
}

// Pointing the tree at other data sends no property callbacks, so the scale is read again here.
void QRVSessionInfo::valueTreeRedirected (juce::ValueTree&)
{
    _updateGlobalBPMScalar();
}

void QRVSessionInfo::_updateGlobalBPMScalar()
{
    // Relaxed order is enough, since this one value publishes no other data.
    mGlobalBPMScalar.store (_validScale (mSessionValueTree.getProperty (QRVSessionInfoDefines::GlobalBPMScalar)),
                            std::memory_order_relaxed);
}
