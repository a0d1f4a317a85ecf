// A plain LV2 host, as small as a user's host is at the plug-in's side: lilv finds the plug-in in its
// bundle, and the host creates, activates, runs one block of 256 samples, deactivates and frees an
// instance, twelve times one after another, as a host does when it scans or loads a session. It
// links lilv and nothing else of ours, so the first instance pays for loading the plug-in's library
// and everything it needs. Prints "first=<ms>", "second=<ms>" and a "later=<ms>" line for each of
// the ten after them (each from lilv_plugin_instantiate to the end of lilv_instance_free), and
// "load=<ms>" for lilv's reading of the bundle, which a host does when it scans, before any
// instance.
//
//   tiravo_plain_lv2_host <bundle folder> <plug-in URI>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

double _msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The host's URI map: an id per URI, in order of first use. */
class UriMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < mUris.size(); ++i)
            if (mUris[i] == uri)
                return (LV2_URID) i + 1;
        mUris.emplace_back (uri);
        return (LV2_URID) mUris.size();
    }

    static LV2_URID callback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UriMap*> (handle)->map (uri);
    }

private:
    std::vector<std::string> mUris;
};

/** The buffers of every port: audio, control values at their defaults, and atom sequences (an empty
    input, an output with room for the plug-in's events). */
struct PortBuffers
{
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<std::vector<uint64_t>> atoms;
};

void _connectPorts (LilvWorld* world, const LilvPlugin* plugin, LilvInstance* instance, PortBuffers& buffers, UriMap& uris)
{
    LilvNode* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlPort = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    buffers.controls.assign (numPorts, 0.0f);
    buffers.audio.clear();
    buffers.atoms.clear();
    buffers.audio.reserve (numPorts);
    buffers.atoms.reserve (numPorts);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        if (lilv_port_is_a (plugin, port, audioPort))
        {
            lilv_instance_connect_port (instance, index, buffers.audio.emplace_back (blockSize, 0.0f).data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort))
        {
            buffers.controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &buffers.controls[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            auto& memory = buffers.atoms.emplace_back (1024, 0);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (memory.data());
            if (lilv_port_is_a (plugin, port, inputPort))
            {
                sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
                sequence->atom.type = uris.map (LV2_ATOM__Sequence);
            }
            else
            {
                sequence->atom.size = (uint32_t) (memory.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
                sequence->atom.type = uris.map (LV2_ATOM__Chunk);
            }
            lilv_instance_connect_port (instance, index, sequence);
        }
        else
        {
            lilv_instance_connect_port (instance, index, nullptr);
        }
    }

    for (auto* node : { audioPort, controlPort, atomPort, inputPort })
        lilv_node_free (node);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <bundle folder> <plug-in URI>\n", argv[0]);
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, (std::string (argv[1]) + "/").c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, argv[2]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s is not in %s\n", argv[2], argv[1]);
        return 1;
    }
    std::printf ("load=%f\n", _msSince (start));

    UriMap uris;
    LV2_URID_Map map { &uris, UriMap::callback };
    const int32_t blockLength = blockSize;
    const float rate = (float) sampleRate;
    const LV2_URID intType = uris.map (LV2_ATOM__Int);
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, uris.map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float),
          uris.map (LV2_ATOM__Float), &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    PortBuffers buffers;
    constexpr int numInstances = 12;
    for (int made = 0; made < numInstances; ++made)
    {
        const char* name = made == 0 ? "first" : made == 1 ? "second" : "later";
        start = std::chrono::steady_clock::now();
        LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "the plug-in could not be created\n");
            return 1;
        }
        _connectPorts (world, plugin, instance, buffers, uris);
        lilv_instance_activate (instance);
        lilv_instance_run (instance, blockSize);
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
        std::printf ("%s=%f\n", name, _msSince (start));
        std::fflush (stdout);
    }

    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    return 0;
}
