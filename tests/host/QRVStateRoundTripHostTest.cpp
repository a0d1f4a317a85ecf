/*
 * Checks that the built plug-in gives back a saved state unchanged when JUCE hosts it, once as
 * VST3 and once as LV2. For each shape, one instance takes host parameter values, and its saved
 * document is then made random as XML. A second instance loads that chunk while prepared and saves
 * it, and a third loads the second's save before it is prepared. The comparisons go from parameter
 * values through XML content to raw bytes. One seeded generator is handed through all the helpers,
 * so a draw added, removed or moved changes the states made after it.
 */
#include "host/QRVHostedPlugin.h"

#include "definitions/QRVParameters.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTiravoPathsElement.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace QRVStateRoundTripHostTest
{
namespace
{

// A project saved, reopened in a fresh instance and saved again: through JUCE's hosting of the
// built plug-in, random valid states come back whole and are saved again byte for byte.

namespace
{
    // The rate at which a state is made and first reopened; the second reopening uses 96000
    // instead, so a state that depended on the rate would show.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // One path as qrvWriteTiravoPaths takes it, with four numbers to a point. randomPaths
    // overwrites the defaults below.
    struct Path
    {
        int type = 4, routing = 3;
        double q = 0.7;
        std::vector<std::array<double, 4>> points;
    };

    /** Names a user can give: accents, combining marks, a joined emoji, CJK, right-to-left text
        with its marks, a no-break space, a zero-width joiner, markup characters, tab and line ends. */
    const juce::StringArray unusualNames {
        juce::CharPointer_UTF8 ("Caf\xc3\xa9 e\xcc\x81 \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x94\xac \xe5\x90\x8d\xe5\x89\x8d"),
        juce::CharPointer_UTF8 ("\xe2\x80\xae\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\xe2\x80\xac\xc2\xa0<&\"'>"),
        juce::CharPointer_UTF8 ("tab\there, line\nbreak\r\nand \xf0\x9d\x84\x9e \xef\xbb\xbf"),
        juce::CharPointer_UTF8 ("\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d\xcd\x8f x \xf4\x8f\xbf\xbd"),
    };

    // One draw in five takes an edge value, the others spread over -2.5 up to 3.5: a nextFloat()
    // of 0.5 gives -2.5 + 3.0 = 0.5. The sum is made in float and only then widened, so the number
    // written is one a float holds exactly and narrowing it again loses nothing.
    double coordinate (juce::Random& random)
    {
        const float edges[] { -2.5f, 3.5f, 0.0f, 1.0f };
        if (random.nextInt (5) == 0)
            return edges[random.nextInt (4)];
        return (double) (-2.5f + 6.0f * random.nextFloat());
    }

    // With pointsEach at 0 each path gets its own count of 1 to 8 points; any positive value fixes
    // the count for all of them. No paths at all is a valid request and gives an empty list.
    std::vector<Path> randomPaths (juce::Random& random, int numPaths, int pointsEach)
    {
        std::vector<Path> paths ((size_t) numPaths);
        for (auto& path : paths)
        {
            path.type = random.nextInt (12);
            path.routing = 1 + random.nextInt (5);
            // The two ends of the range, or a value between 0.001 and about 10. The third entry is
            // drawn even when it is not picked, so the choice does not shift the later draws.
            const float qs[] { 0.001f, 1000.0f, 0.001f + 10.0f * random.nextFloat() };
            path.q = (double) qs[random.nextInt (3)];
            path.points.resize ((size_t) (pointsEach > 0 ? pointsEach : 1 + random.nextInt (8)));
            for (auto& point : path.points)
                for (auto& value : point)
                    value = coordinate (random);
        }
        return paths;
    }

    // Walks down one level at a time and returns null as soon as a level is absent. The element
    // still belongs to the document, so the pointer must not outlive it or be deleted.
    juce::XmlElement* nodeElementOf (juce::XmlElement& document)
    {
        auto* state = document.getChildByName ("App_State");
        auto* nodes = state != nullptr ? state->getChildByName ("Node_Properties") : nullptr;
        return nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr;
    }

    /** Everything but the parameters (which the host sets, as automation does) made random in the
        plug-in's own document: paths, options, processing settings, locks, tempo scale, names. */
    void randomise (juce::XmlElement& document, juce::Random& random, int numPaths, int pointsEach)
    {
        // A fatal assertion returns from this function alone: the caller goes on, with the failure
        // recorded. It also establishes that App_State exists, which the lookup of
        // Global_Properties below relies on.
        auto* node = nodeElementOf (document);
        ASSERT_NE (node, nullptr);
        for (const auto* option : { "ParallelMode", "SoloFilterDifference", "AdaptiveQMode", "InputSendMode" })
            node->setAttribute (option, random.nextBool() ? 1 : 0);
        node->setAttribute ("LimitingOption", random.nextInt (3));
        node->setAttribute ("SubPresetName", unusualNames[random.nextInt (unusualNames.size())]);

        // The old element has to go first: a new child is added beside those already there, and a
        // lookup by name returns the first match, which would be the old one. Passing true deletes
        // it as well as unlinking it.
        if (auto* old = node->getChildByName ("TIRAVO"))
            node->removeChildElement (old, true);
        auto* tiravo = node->createNewChildElement ("TIRAVO");
        // Has to equal the number of paths written below; both come from numPaths.
        tiravo->setAttribute ("NUM_GROUPS", numPaths);
        tiravo->setAttribute ("CURRENT_Y_SCALE", random.nextInt (3));
        qrvWriteTiravoPaths (*tiravo, randomPaths (random, numPaths, pointsEach));

        auto* settings = document.getChildByName ("App_State")->getChildByName ("Global_Properties");
        settings->setAttribute ("OversamplingFactor", random.nextInt (3));
        settings->setAttribute ("InternalBlockSize", random.nextInt (6));

        auto* session = document.getChildByName ("SessionInfo");
        // Powers of two, which binary floating point holds exactly. The test compares this
        // attribute as text, so a value that was rounded on the way would fail there.
        const double scales[] { 0.25, 0.5, 1.0, 2.0, 4.0 };
        session->setAttribute ("GLOBAL_BPM_SCALAR", scales[random.nextInt (5)]);
        // A lock is only ever switched on here. One that is not drawn keeps whatever the plug-in's
        // document says, and an absent attribute reads as false when the test compares.
        for (const auto& id : QRVParameters::StringID)
            if (random.nextBool())
                session->setAttribute ("PARAM_LOCK_" + id, 1);
        // Created where the document has none, because the test looks this element up in the
        // written document and compares it whole, even when no lock is drawn.
        auto* locks = session->getChildByName ("LOCKED_PROPS_3");
        if (locks == nullptr)
            locks = session->createNewChildElement ("LOCKED_PROPS_3");
        for (const auto* option : { "ParallelMode", "AdaptiveQMode", "LimitingOption" })
            if (random.nextBool())
                locks->setAttribute (option, 1);

        auto* meta = document.getChildByName ("session_preset_meta");
        // Slashes are taken out so that the name stays a single component below /tmp, and tabs and
        // line ends go too. The name and pack attributes below keep all their characters.
        meta->setAttribute ("preset_file_path", "/tmp/" + unusualNames[random.nextInt (unusualNames.size())].removeCharacters ("/\t\r\n"));
        meta->setAttribute ("preset_file_name", unusualNames[random.nextInt (unusualNames.size())]);
        meta->setAttribute ("preset_file_pack", unusualNames[random.nextInt (unusualNames.size())]);
        // Comes from JUCE's own generator and not from the seeded one, so this attribute differs
        // from run to run while the other random values repeat.
        meta->setAttribute ("preset_file_uid", juce::Uuid().toString());
    }

    // The counterpart of getXmlFromBinary: it puts the edited document back into JUCE's binary
    // framing, the form in which the plug-in's chunk was read.
    juce::MemoryBlock chunkOf (const juce::XmlElement& document)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (document, chunk);
        return chunk;
    }

    /** The attributes of two elements and their children, in order, with numbers compared as the
        floats the plug-in keeps and texts as they are. */
    void expectSameContent (const juce::XmlElement& expected, const juce::XmlElement& actual, const juce::String& where)
    {
        // Equal counts here, with every expected name found below, mean that both elements have
        // the same set of attributes; their order does not matter. A failed assertion leaves only
        // this level of the recursion, so the siblings of this element are still compared.
        ASSERT_EQ (expected.getNumAttributes(), actual.getNumAttributes()) << where;
        for (int i = 0; i < expected.getNumAttributes(); ++i)
        {
            const auto name = expected.getAttributeName (i);
            const auto text = expected.getAttributeValue (i);
            ASSERT_TRUE (actual.hasAttribute (name)) << where << " " << name;
            const auto actualText = actual.getStringAttribute (name);
            // Numbers may be written differently and still be equal: "0.1" and "0.10000000149"
            // give the same float. The check for empty text is needed because an empty string
            // contains only allowed characters too, and would be read as 0.
            if (text.containsOnly ("-+.0123456789e") && text.isNotEmpty())
                EXPECT_EQ ((float) text.getDoubleValue(), (float) actualText.getDoubleValue()) << where << " " << name;
            else
                EXPECT_EQ (text, actualText) << where << " " << name;
        }

        ASSERT_EQ (expected.getNumChildElements(), actual.getNumChildElements()) << where;
        for (int i = 0; i < expected.getNumChildElements(); ++i)
            expectSameContent (*expected.getChildElement (i), *actual.getChildElement (i), where + "/" + expected.getChildElement (i)->getTagName());
    }

    // The parameter is the format's name. GoogleTest builds a new fixture for each test it runs,
    // so each format starts with a data home of its own.
    class HostedStateRoundTrip : public ::testing::TestWithParam<const char*>
    {
    protected:
        // Compared as a juce::String, since == on two char pointers would compare addresses and
        // not text.
        bool vst3() const { return juce::String (GetParam()) == "VST3"; }

        // Returns null when the plug-in cannot be created; callers check before they use it.
        std::unique_ptr<juce::AudioPluginInstance> createPrepared() const
        {
            auto plugin = qrvCreateHostedPlugin (vst3() ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
            if (plugin != nullptr)
                plugin->prepareToPlay (sampleRate, blockSize);
            return plugin;
        }

        // The buffer is processed in place, so it needs as many channels as the larger of the
        // input and output counts, and has two at least. It runs after values are set or a state
        // is loaded, before anything is read back.
        static void processOneBlock (juce::AudioPluginInstance& plugin)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
        }

        /** The plug-in's eight parameters in host index order, found by their identifiers: a
            VST3 host knows one by a number made from it, an LV2 host by a URI that ends in it (and
            a VST3 host adds its bypass, which the wrapper keeps beside the plug-in's document). */
        static std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
        {
            std::vector<juce::AudioProcessorParameter*> parameters;
            // The identifiers are the outer loop, so the result follows StringID whatever order
            // the host lists its parameters in. The inner loop does not stop at a match: a
            // parameter found twice makes the count below wrong and fails the test.
            for (const auto& id : QRVParameters::StringID)
                for (auto* parameter : plugin.getParameters())
                {
                    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
                    const auto hostID = hosted != nullptr ? hosted->getParameterID() : juce::String();
                    // The mask clears the sign bit, so a hash of -1 becomes 2147483647 and the
                    // text has no minus sign. The colon in the LV2 comparison keeps an identifier
                    // from matching a longer one that merely ends in it.
                    if (hostID == juce::String ((int) ((juce::uint32) id.hashCode() & 0x7fffffffu)) || hostID.endsWith (":" + id))
                        parameters.push_back (parameter);
                }
            EXPECT_EQ (parameters.size(), (size_t) QRVParameters::NUM_PARAMETERS);
            return parameters;
        }

        // Values are in the order of ownParameters, so two lists can be compared index by index,
        // even between instances.
        static std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
        {
            std::vector<float> values;
            for (auto* parameter : ownParameters (plugin))
                values.push_back (parameter->getValue());
            return values;
        }

        /** The plug-in's chunk as the host saves it. */
        juce::MemoryBlock save (juce::AudioPluginInstance& plugin) const
        {
            juce::MemoryBlock hostState;
            plugin.getStateInformation (hostState);
            return qrvPluginChunkInHostState (hostState, vst3());
        }

        /** A fresh instance given the chunk as a reopened project gives it: before it is
            prepared (as hosts open a project) or while it plays, at the given rate. */
        std::unique_ptr<juce::AudioPluginInstance> reopen (const juce::MemoryBlock& chunk, bool beforePreparing, double rate) const
        {
            auto plugin = qrvCreateHostedPlugin (vst3() ? qrvVst3Format() : qrvLv2Format(), rate, blockSize);
            if (plugin == nullptr)
                return plugin;

            // Exactly one of the two prepareToPlay calls runs, and the state is restored between
            // them. Moving the restore would make both cases test the same order.
            if (! beforePreparing)
                plugin->prepareToPlay (rate, blockSize);
            qrvRestorePluginChunk (*plugin, chunk, vst3());
            if (beforePreparing)
                plugin->prepareToPlay (rate, blockSize);
            processOneBlock (*plugin);
            return plugin;
        }

        /** The host's values set on a fresh instance, then the rest of its state made random. */
        juce::MemoryBlock makeRandomState (juce::Random& random, int numPaths, int pointsEach, std::vector<float>& setValues) const
        {
            // An empty block stands for failure, as a function that returns a value cannot use
            // ASSERT; the test asserts a size above 0. setValues is filled for the caller, who
            // later compares the reopened instances with it.
            auto plugin = createPrepared();
            if (plugin == nullptr)
                return {};

            setValues.clear();
            for (auto* parameter : ownParameters (*plugin))
            {
                const float edges[] { 0.0f, 1.0f, random.nextFloat() };
                setValues.push_back (edges[random.nextInt (3)]);
                parameter->setValueNotifyingHost (setValues.back());
            }
            processOneBlock (*plugin);
            // Confirms that the host reads back exactly what it set before the state is saved. A
            // difference found later then comes from saving or loading.
            EXPECT_EQ (hostValues (*plugin), setValues);

            const auto own = save (*plugin);
            auto document = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
            if (document == nullptr)
                return {};
            // The parameter values in the saved document are left as they are, so the chunk still
            // holds what setValues lists.
            randomise (*document, random, numPaths, pointsEach);
            return chunkOf (*document);
        }

        // Made before the test body runs and destroyed after it, so every plug-in instance, being
        // local to the test, lives within this home.
        const QRVTemporaryDataHome mDataHome;
    };
}

TEST_P (HostedStateRoundTrip, RandomValidStatesComeBackWholeAndAreSavedAgainByteForByte)
{
    // A pointsEach of 0 asks for random counts, as in randomPaths.
    struct Shape { int paths, pointsEach; };
    // Random shapes, then the largest state a project holds: 64 paths of 64 points.
    std::vector<Shape> shapes;
    // The path count cycles through 0, 3, 6 and 9: i = 5 gives 5 % 4 * 3 = 3. Each count comes up
    // four times, including the state without paths.
    for (int i = 0; i < 16; ++i)
        shapes.push_back ({ i % 4 * 3, 0 });
    shapes.push_back ({ 64, 64 });

    juce::Random random (0x5eed);
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE (juce::String (GetParam()) + " state " + juce::String ((int) i));
        std::vector<float> setValues;
        const auto written = makeRandomState (random, shapes[i].paths, shapes[i].pointsEach, setValues);
        ASSERT_GT (written.getSize(), (size_t) 0);

        const auto first = reopen (written, false, sampleRate);
        ASSERT_NE (first, nullptr);
        const auto saved = save (*first);
        // Loads what the first instance saved, not the chunk made by hand, in the other order and
        // at twice the rate. Neither may leave a trace in the bytes compared at the end.
        const auto second = reopen (saved, true, 96000.0);
        ASSERT_NE (second, nullptr);

        // Reopened twice, the values are the ones the host set, bit for bit.
        const auto firstValues = hostValues (*first);
        const auto secondValues = hostValues (*second);
        // Asserted, not just expected, because the loop below indexes all three lists by the same
        // p.
        ASSERT_EQ (firstValues.size(), setValues.size());
        ASSERT_EQ (secondValues.size(), setValues.size());
        for (size_t p = 0; p < setValues.size(); ++p)
        {
            // Compares the bits, so 0.0 and -0.0 count as different, which == would let pass.
            EXPECT_EQ (0, std::memcmp (&firstValues[p], &setValues[p], sizeof (float))) << "parameter " << p << ": set " << setValues[p] << ", reopened " << firstValues[p];
            EXPECT_EQ (0, std::memcmp (&secondValues[p], &setValues[p], sizeof (float))) << "parameter " << p << ": set " << setValues[p] << ", reopened twice " << secondValues[p];
        }

        // What the state held comes back, and the reopened project saves the same bytes again.
        const auto writtenDocument = juce::AudioProcessor::getXmlFromBinary (written.getData(), (int) written.getSize());
        const auto savedDocument = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (savedDocument, nullptr);
        expectSameContent (*writtenDocument->getChildByName ("App_State"), *savedDocument->getChildByName ("App_State"), "App_State");
        expectSameContent (*writtenDocument->getChildByName ("session_preset_meta"), *savedDocument->getChildByName ("session_preset_meta"), "meta");
        // SessionInfo is compared by chosen attributes, unlike the elements above, which must
        // match whole.
        for (const auto* key : { "GLOBAL_BPM_SCALAR", "SESSION_ID" })
            EXPECT_EQ (writtenDocument->getChildByName ("SessionInfo")->getStringAttribute (key),
                       savedDocument->getChildByName ("SessionInfo")->getStringAttribute (key)) << key;
        for (const auto& id : QRVParameters::StringID)
            EXPECT_EQ (writtenDocument->getChildByName ("SessionInfo")->getBoolAttribute ("PARAM_LOCK_" + id),
                       savedDocument->getChildByName ("SessionInfo")->getBoolAttribute ("PARAM_LOCK_" + id)) << id;
        expectSameContent (*writtenDocument->getChildByName ("SessionInfo")->getChildByName ("LOCKED_PROPS_3"),
                           *savedDocument->getChildByName ("SessionInfo")->getChildByName ("LOCKED_PROPS_3"), "locks");

        // The strictest check comes last: the comparisons above allow another spelling of a
        // number, this one allows no differing byte.
        EXPECT_TRUE (save (*second) == saved);
    }
}

// The strings are what GetParam() returns. vst3() treats every name but "VST3" as LV2, so another
// format would need a change there as well.
INSTANTIATE_TEST_SUITE_P (Formats, HostedStateRoundTrip, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVStateRoundTripHostTest
