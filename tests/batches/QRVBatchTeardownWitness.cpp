// A batch of the tests' own: batch 12's groups, each followed by a witness. A witness checks the
// group before it when it is built (that group's copies exist at load) and again when it is
// destroyed (they still exist: copies go in the reverse order of construction, so every witness goes
// before the group it follows). The string pool and the class-level constants must outlive all of
// it. When the process exits, after the last witness, the record of all this is verified; a wrong
// record ends the process with a failure.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include "core/settings/QRVSessionInfo.h"
#include "engine/graph/QRVAudioGraphManager.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"

using namespace QRVBatchDefines;

namespace
{
    std::vector<std::string>& witnessRecord();

    void verifyWitnessRecord()
    {
        const std::vector<std::string> groups { "Named colours", "Tag tables", "Note names", "Note patterns",
                                                "Content tables", "Modulation matrix", "Parameter ids", "Node type",
                                                "Time and option names", "Tuning modes", "Node properties",
                                                "Text-case words" };
        std::vector<std::string> expected;

        for (const auto& group : groups)
            expected.push_back ("built after " + group);

        for (auto group = groups.rbegin(); group != groups.rend(); ++group)
            expected.push_back ("destroyed before " + *group);

        if (witnessRecord() == expected)
            return;

        std::fprintf (stderr, "Teardown witness: unexpected record:\n");

        for (const auto& line : witnessRecord())
            std::fprintf (stderr, "  %s\n", line.c_str());

        std::_Exit (EXIT_FAILURE);
    }

    /** Made on first use, by the first witness; its check is registered then, so it runs after
        every witness has been destroyed. Never freed: it must outlive them all. */
    std::vector<std::string>& witnessRecord()
    {
        static auto* record = []
        {
            std::atexit (verifyWitnessRecord);
            return new std::vector<std::string>();
        }();

        return *record;
    }

    /** The class-level constants and the string pool are still there. */
    bool sharedObjectsIntact()
    {
        return QRVSessionInfo::mSessionInfoChunkName == "SessionInfo"
            && QRVAudioGraphManager::CONNECTION_IDENTIFIER.getCharPointer()
                   == juce::Identifier ("Connection").getCharPointer();
    }

    class Witness
    {
    public:
        Witness (std::string group, std::function<bool()> groupIntact)
            : mGroup (std::move (group)), mGroupIntact (std::move (groupIntact))
        {
            witnessRecord().push_back ((mGroupIntact() && sharedObjectsIntact() ? "built after " : "NOT BUILT: ") + mGroup);
        }

        ~Witness()
        {
            witnessRecord().push_back ((mGroupIntact() && sharedObjectsIntact() ? "destroyed before " : "OUTLIVED: ") + mGroup);
        }

    private:
        std::string mGroup;
        std::function<bool()> mGroupIntact;
    };

    const Witness afterNamedColours ("Named colours", [] { return juce::Colours::aliceblue.getARGB() == 0xfff0f8ffu; });
}

#include "processor/batches/groups/QRVBatchTagTables.h"
namespace { const Witness afterTagTables ("Tag tables", [] { return tagging_table.getColumns().at (1).name == "tag_id"; }); }

#include "processor/batches/groups/QRVBatchNoteNames.h"
namespace
{
    const Witness afterNoteNames ("Note names", []
    {
        return QRVNoteStringsMix[1] == "C" + QRVSpecialCharacters::SharpSymbol + "/D" + QRVSpecialCharacters::FlatSymbol
            && QRVFlatEnharmonics.size() == 12;
    });
}

#include "processor/batches/groups/QRVBatchNotePatterns.h"
namespace
{
    const Witness afterNotePatterns ("Note patterns", []
    {
        return std::regex_match ("C#4", QRVNoteHelpers::QRVNoteRegexPatternUppercase);
    });
}

#include "processor/batches/groups/QRVBatchContentTables.h"
namespace
{
    const Witness afterContentTables ("Content tables", []
    {
        return QRVBackendContentDefines::AUDIO_PREVIEW_FILE_SLUG == "preview.va_mp3" && sample_table.getNumColumns() == 17;
    });
}

#include "processor/batches/groups/QRVBatchModulationMatrix.h"
namespace { const Witness afterModulationMatrix ("Modulation matrix", [] { return QRVModMatrixHelpers::NO_CONNECTION_STRING == "---"; }); }

#include "processor/batches/groups/QRVBatchParameterIds.h"
namespace { const Witness afterParameterIds ("Parameter ids", [] { return QRVParameters::StringID[7] == "QRVTiravoNode_Main_Scale"; }); }

#include "processor/batches/groups/QRVBatchNodeType.h"
namespace { const Witness afterNodeType ("Node type", [] { return QRVNodeDefines::NodeTypeString[0] == "QRVTiravoNode"; }); }

#include "processor/batches/groups/QRVBatchTimeAndOptionNames.h"
namespace
{
    const Witness afterTimeAndOptionNames ("Time and option names", []
    {
        // An Identifier made now from the same text shares the pooled string: the pool is alive.
        return QRVTimeDivisionBipolarInvertedStrings.size() == 63
            && TimeMappingIDs::SyncRateDottedInverted.getCharPointer()
                   == juce::Identifier ("SyncRateDottedInverted").getCharPointer();
    });
}

#include "processor/batches/groups/QRVBatchTuningModes.h"
namespace { const Witness afterTuningModes ("Tuning modes", [] { return QRVTuningModeStrings[3] == "Scale"; }); }

#include "processor/batches/groups/QRVBatchNodeProperties.h"
namespace
{
    const Witness afterNodeProperties ("Node properties", []
    {
        return QRVNodeBasePropertyIdentifiers.size() == 2 && QRVNodeBasePropertyIdentifiers[1] == juce::Identifier ("SubPresetName");
    });
}

#include "processor/batches/groups/QRVBatchTextCaseWords.h"
namespace { const Witness afterTextCaseWords ("Text-case words", [] { return QRVTextCaseSpecialWords[29] == "DC"; }); }
