// A plain LV2 host with the plug-in's UI embedded in a window of its own, as jalv and suil do it
// with no toolkit between: it loads the plug-in's library itself, makes instances and their UIs,
// gives each UI the host's idle calls on the thread that made it, and frees instances and UIs in
// the order and on the threads that a scenario names. What a host may do the plug-in must live
// through: the program prints "ok" last when every step returned and what it checks held.
//
//   tiravo_lv2_ui_host <bundle folder> <scenario>
//
// Scenarios (the main thread is the host's UI thread throughout):
//   ui-first                  instance and UI made; the UI freed, then the instance (the usual order)
//   instance-freed-elsewhere  the instance freed on another thread while the UI thread joins it, then
//                             idle and port events to the orphaned UI, then the UI freed
//   instance-first            the instance freed on the UI thread before its UI, then idle and port
//                             events, then the UI freed
//   ui-on-other-thread        the UI made, idled and freed on a thread other than the instance's
//   two-on-two-threads        two instances with UIs open, freed on two threads at once while the
//                             UI thread joins both, then both UIs freed
//   state-elsewhere           the state saved, restored and saved again on a worker thread that the
//                             UI thread joins while the UI is open
//   two-uis-of-one-instance   a second UI asked of an instance whose UI is open; both freed, then a
//                             third UI of the instance made, which must paint
//   resized-by-user           the editor's corner dragged larger through the X server: the new size
//                             reaches the host in an idle call ("skipped" without XTest)
//   reopened-while-playing    the UI opened, painted and freed 30 times while an audio thread runs
//                             the instance, then the audio stopped and the instance freed
//   unloaded-and-loaded-again three rounds of: the library loaded, two instances made, one played
//                             with its UI open while its state is saved on a worker thread, the
//                             other freed on another thread meanwhile; the rest freed, the library
//                             closed (dlclose) and the process left running a while without it
//                             before the next round loads it again. The instances' requests go to
//                             whatever backend the environment names (a slow one, in the test)
//   opened-beside-another-<n> n sessions of two instances, one played with its UI open while its
//                             state is saved on a worker thread, the other freed on another thread
//                             meanwhile, and a pause without instances after each; every UI paints
//   load-cycles-<n>           n times: the library loaded, an instance made, played a little and
//                             freed, the library closed; the resident memory printed now and then
//   memory-cycles-<n>         load-cycles without the check of threads below: for a copy of the
//                             library stripped of what keeps it mapped, to see what each load leaves
// Except in memory-cycles, a closed library that the system unmapped must have left no thread of
// its own running.
// Every scenario checks that each size the UI asked the host for reached it on the thread of the
// UI's host calls; ui-first also checks that the editor paints in the window, and asks for a scale
// of 1.25 and checks that the new size arrives.

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if QRV_HAS_XTEST
 #include <X11/extensions/XTest.h>
#endif
#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** The host's URI map: an id per URI, in order of first use; any thread. */
class UriMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mMutex);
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
    std::mutex mMutex;
    std::vector<std::string> mUris;
};

/** Fails the run with a message; the caller returns the code. */
int _fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    return 1;
}

/** The plug-in's library and what a host needs of it. */
struct Library
{
    void* handle = nullptr;
    const LV2_Descriptor* plugin = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    const LV2_Options_Interface* options = nullptr;
    const LV2_State_Interface* state = nullptr;
    std::string bundle;

    bool load (const std::string& bundleFolder)
    {
        folder = bundleFolder;
        bundle = bundleFolder + "/";
        handle = dlopen ((bundle + "libTiravo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor"));
        auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (handle, "lv2ui_descriptor"));
        if (pluginEntry == nullptr || uiEntry == nullptr)
            return false;
        plugin = pluginEntry (0);
        ui = uiEntry (0);
        if (plugin == nullptr || ui == nullptr || ui->extension_data == nullptr || plugin->extension_data == nullptr)
            return false;
        state = static_cast<const LV2_State_Interface*> (plugin->extension_data (LV2_STATE__interface));
        idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
        options = static_cast<const LV2_Options_Interface*> (ui->extension_data (LV2_OPTIONS__interface));
        return idle != nullptr && options != nullptr && state != nullptr;
    }

    /** Closes the library as a host does once its last instance and UI are gone. */
    bool unload()
    {
        const bool closed = dlclose (handle) == 0;
        handle = nullptr;
        plugin = nullptr;
        ui = nullptr;
        idle = nullptr;
        options = nullptr;
        state = nullptr;
        return closed;
    }

    std::string folder;
};

/** The host's side of one plug-in instance and its UI: the features it hands over, the window the
    UI lives in, and every size the UI asked the host for, with the thread it asked on. */
class HostedInstance
{
public:
    HostedInstance (Library& library, UriMap& uris, Display* display)
        : mLibrary (library), mUris (uris), mDisplay (display)
    {
        const auto intType = uris.map (LV2_ATOM__Int);
        mBlockOptions[0] = { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &mBlockLength };
        mBlockOptions[1] = { LV2_OPTIONS_INSTANCE, 0, uris.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &mBlockLength };
        mBlockOptions[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        mMap = { &uris, UriMap::callback };
    }

    bool makeInstance()
    {
        const LV2_Feature mapFeature { LV2_URID__map, &mMap };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, mBlockOptions };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        mInstance = mLibrary.plugin->instantiate (mLibrary.plugin, sampleRate, mLibrary.bundle.c_str(), features);
        return mInstance != nullptr;
    }

    /** Shows the other's instance: a second UI of the same instance. */
    void showInstanceOf (const HostedInstance& other)
    {
        mInstance = other.mInstance;
    }

    /** Connects the ports and runs the instance in blocks on a thread of its own, at about the
        pace of real time, until stopPlaying(); a host's audio thread. */
    void startPlaying()
    {
        mSequenceType = mUris.map (LV2_ATOM__Sequence);
        mChunkType = mUris.map (LV2_ATOM__Chunk);
        mAtomIn.resize (64);
        mAtomOut.resize (8192 / sizeof (uint64_t));
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (mAtomIn.data());
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->atom.type = mSequenceType;
        for (auto& channel : mAudio)
            channel.assign (blockSize, 0.0f);
        for (uint32_t port = 0; port < 4; ++port)
            mLibrary.plugin->connect_port (mInstance, port, mAudio[port].data());
        mLibrary.plugin->connect_port (mInstance, 4, mAtomIn.data());
        mLibrary.plugin->connect_port (mInstance, 5, mAtomOut.data());
        mLibrary.plugin->connect_port (mInstance, 6, &mLatency);
        mLibrary.plugin->connect_port (mInstance, 7, &mFreeWheeling);
        mLibrary.plugin->connect_port (mInstance, 8, &mEnabled);
        mLibrary.plugin->activate (mInstance);
        mPlaying = true;
        mAudioThread = std::thread ([this]
        {
            for (uint64_t block = 0; mPlaying; ++block)
            {
                for (int i = 0; i < blockSize; ++i)
                    mAudio[0][(size_t) i] = mAudio[1][(size_t) i] = 0.25f * (float) std::sin (0.05 * (double) (block * blockSize + (uint64_t) i));
                auto* out = reinterpret_cast<LV2_Atom_Sequence*> (mAtomOut.data());
                out->atom.size = (uint32_t) (mAtomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
                out->atom.type = mChunkType;
                mLibrary.plugin->run (mInstance, blockSize);
                ++mBlocksRun;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
    }

    /** Stops the audio thread; returns the number of blocks it ran. */
    uint64_t stopPlaying()
    {
        mPlaying = false;
        mAudioThread.join();
        mLibrary.plugin->deactivate (mInstance);
        return mBlocksRun;
    }

    void freeInstance()
    {
        mLibrary.plugin->cleanup (mInstance);
        mInstance = nullptr;
    }

    /** Makes the UI in a new top-level window of the host, on the calling thread, which from then
        on makes every call of the UI. */
    bool makeUi()
    {
        mUiThread = std::this_thread::get_id();
        // Large enough for the editor at any scale it opens with and for a drag of its corner.
        mWindow = XCreateSimpleWindow (mDisplay, DefaultRootWindow (mDisplay), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (mDisplay, mWindow);
        // The window goes to the plug-in, whose own connection makes its editor's window inside it:
        // the server must have made ours first. A flush alone only sends the request, and the server
        // may take the plug-in's connection first, which then fails to make its window at all.
        XSync (mDisplay, False);

        const LV2_Feature mapFeature { LV2_URID__map, &mMap };
        const LV2_Feature accessFeature { LV2_INSTANCE_ACCESS_URI, mInstance };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (mWindow) };
        const LV2_Feature resizeFeature { LV2_UI__resize, &mResize };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* const features[] = { &mapFeature, &accessFeature, &parentFeature, &resizeFeature, &idleFeature, nullptr };
        LV2UI_Widget widget = nullptr;
        mUi = mLibrary.ui->instantiate (mLibrary.ui, mLibrary.plugin->URI, mLibrary.bundle.c_str(),
                                        [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                        this, &widget, features);
        return mUi != nullptr && widget != nullptr;
    }

    /** The host's idle calls, and a port event now and then, for the given time. */
    void idleFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        const float value = 0.0f;
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
        {
            mLibrary.idle->idle (mUi);
            if (round % 10 == 0)
                mLibrary.ui->port_event (mUi, 0, sizeof (float), 0, &value);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    /** Idles until the UI has asked for at least `count` sizes, or for the given time. */
    bool idleUntilRequests (size_t count, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (requests().size() < count && std::chrono::steady_clock::now() < end)
            idleFor (20);
        return requests().size() >= count;
    }

    /** Hands the UI a new scale through its options interface, as a host whose screen changed. */
    void setScale (float scale)
    {
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, mUris.map (LV2_UI__scaleFactor), sizeof (float), mUris.map (LV2_ATOM__Float), &scale },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        mLibrary.options->set (mUi, options);
    }

    /** The distinct colours in the UI's window now: the wrapper's black alone until the editor
        has painted. */
    size_t countColoursShown()
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (mDisplay, mWindow, &attributes) == 0)
            return 0;
        XImage* image = XGetImage (mDisplay, mWindow, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                   AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < image->height; y += 2)
            for (int x = 0; x < image->width; x += 2)
                colours.insert (XGetPixel (image, x, y));
        XDestroyImage (image);
        return colours.size();
    }

    /** Drags the pointer with the first button held, through the X server, from one place in the
        UI's window to another, idling meanwhile. False where the server offers no XTest. */
    bool drag (int fromX, int fromY, int toX, int toY)
    {
       #if QRV_HAS_XTEST
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (mDisplay, &eventBase, &errorBase, &major, &minor))
            return false;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (mDisplay, mWindow, DefaultRootWindow (mDisplay), 0, 0, &x, &y, &child);
        XTestFakeMotionEvent (mDisplay, -1, x + fromX, y + fromY, CurrentTime);
        XFlush (mDisplay);
        idleFor (100);
        XTestFakeButtonEvent (mDisplay, 1, True, CurrentTime);
        XFlush (mDisplay);
        idleFor (100);
        constexpr int steps = 12;
        for (int step = 1; step <= steps; ++step)
        {
            XTestFakeMotionEvent (mDisplay, -1, x + fromX + (toX - fromX) * step / steps,
                                  y + fromY + (toY - fromY) * step / steps, CurrentTime);
            XFlush (mDisplay);
            idleFor (30);
        }
        XTestFakeButtonEvent (mDisplay, 1, False, CurrentTime);
        XFlush (mDisplay);
        return true;
       #else
        return false;
       #endif
    }

    /** Idles until the UI's window shows the painted editor, or for 20 seconds. */
    bool idleUntilPainted()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (countColoursShown() < 16 && std::chrono::steady_clock::now() < end)
            idleFor (50);
        return countColoursShown() >= 16;
    }

    /** The instance's state, as a host saves it into a session: every property the plug-in
        stores, with its type. */
    using State = std::map<uint32_t, std::pair<uint32_t, std::string>>;

    State save()
    {
        State state;
        mLibrary.state->save (mInstance, _store, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return state;
    }

    bool restore (const State& state)
    {
        return mLibrary.state->restore (mInstance, _retrieve, const_cast<State*> (&state), 0, nullptr) == LV2_STATE_SUCCESS;
    }

    void freeUi()
    {
        mLibrary.ui->cleanup (mUi);
        mUi = nullptr;
        XDestroyWindow (mDisplay, mWindow);
        XFlush (mDisplay);
    }

    struct Request
    {
        int width, height;
        bool onUiThread;
    };

    std::vector<Request> requests()
    {
        const std::lock_guard<std::mutex> lock (mRequestsMutex);
        return mRequests;
    }

    /** 0 when every size the UI asked for came on the UI's thread and at least one came. */
    int checkRequests()
    {
        const auto all = requests();
        if (all.empty())
            return _fail ("the UI never asked the host for its size");
        for (const auto& request : all)
            if (! request.onUiThread)
                return _fail ("the UI asked the host for its size on a thread other than the host's UI thread");
        return 0;
    }

private:
    static LV2_State_Status _store (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                    uint32_t type, uint32_t)
    {
        (*static_cast<State*> (handle))[key] = { type, std::string (static_cast<const char*> (value), size) };
        return LV2_STATE_SUCCESS;
    }

    static const void* _retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        const auto& state = *static_cast<const State*> (handle);
        const auto found = state.find (key);
        if (found == state.end())
            return nullptr;
        *size = found->second.second.size();
        *type = found->second.first;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.second.data();
    }

    static int _onResize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& self = *static_cast<HostedInstance*> (handle);
        const std::lock_guard<std::mutex> lock (self.mRequestsMutex);
        self.mRequests.push_back ({ width, height, std::this_thread::get_id() == self.mUiThread });
        return 0;
    }

    Library& mLibrary;
    UriMap& mUris;
    Display* mDisplay;
    LV2_URID_Map mMap {};
    const int32_t mBlockLength = blockSize;
    LV2_Options_Option mBlockOptions[3] {};
    LV2UI_Resize mResize { this, _onResize };
    LV2_Handle mInstance = nullptr;
    LV2UI_Handle mUi = nullptr;
    Window mWindow = 0;
    std::thread::id mUiThread;
    uint32_t mSequenceType = 0, mChunkType = 0;
    std::vector<uint64_t> mAtomIn, mAtomOut;
    std::vector<float> mAudio[4];
    float mLatency = 0.0f, mFreeWheeling = 0.0f, mEnabled = 1.0f;
    std::atomic<bool> mPlaying { false };
    std::atomic<uint64_t> mBlocksRun { 0 };
    std::thread mAudioThread;
    std::mutex mRequestsMutex;
    std::vector<Request> mRequests;
};

/** The end of a scenario: the UI's size requests checked, then the UI freed, and the instance
    too unless the scenario freed it already. */
int _checkedAndFreed (HostedInstance& host, bool freeInstance)
{
    if (const int result = host.checkRequests(); result != 0)
        return result;
    host.freeUi();
    if (freeInstance)
        host.freeInstance();
    return 0;
}

int _uiFirst (HostedInstance& host)
{
    if (! host.idleUntilRequests (1, 10000))
        return _fail ("the UI never asked the host for its size");
    if (! host.idleUntilPainted())
        return _fail ("the UI's window shows no painted editor");
    const auto before = host.requests();
    host.setScale (1.25f);
    if (! host.idleUntilRequests (before.size() + 1, 10000))
        return _fail ("the UI asked for no new size at a scale of 1.25");
    const auto first = before.back();
    const auto scaled = host.requests().back();
    if (std::abs (scaled.width - first.width * 1.25) > 3 || std::abs (scaled.height - first.height * 1.25) > 3)
    {
        std::fprintf (stderr, "asked for %d x %d at a scale of 1.25, %d x %d before\n",
                      scaled.width, scaled.height, first.width, first.height);
        return 1;
    }
    return _checkedAndFreed (host, true);
}

int _instanceFreedElsewhere (HostedInstance& host)
{
    host.idleFor (500);
    std::thread freeing ([&] { host.freeInstance(); });
    freeing.join();
    host.idleFor (300);
    return _checkedAndFreed (host, false);
}

int _resizedByUser (HostedInstance& host)
{
    if (! host.idleUntilRequests (1, 10000) || ! host.idleUntilPainted())
        return _fail ("the UI never asked for its size or never painted");
    // The editor's corner, dragged outwards: the editor grows on the plug-in's message thread, and
    // the host hears of it in an idle call.
    const auto before = host.requests();
    const auto size = before.back();
    if (! host.drag (size.width - 4, size.height - 4, size.width + 96, size.height + 60))
    {
        std::printf ("skipped: the X server offers no XTest\n");
        return 0;
    }
    if (! host.idleUntilRequests (before.size() + 1, 10000))
        return _fail ("the editor dragged larger asked the host for no new size");
    const auto grown = host.requests().back();
    if (grown.width <= size.width || grown.height <= size.height)
    {
        std::fprintf (stderr, "asked for %d x %d after the drag, %d x %d before\n", grown.width, grown.height,
                      size.width, size.height);
        return 1;
    }
    return _checkedAndFreed (host, true);
}

int _stateElsewhere (HostedInstance& host)
{
    host.idleFor (500);
    // A host that saves and restores its session on a worker thread, which its UI thread joins.
    HostedInstance::State saved, savedAgain;
    bool restored = false;
    std::thread worker ([&]
    {
        saved = host.save();
        restored = host.restore (saved);
        savedAgain = host.save();
    });
    worker.join();
    host.idleFor (300);
    if (saved.empty() || ! restored)
        return _fail ("the state was not saved or not restored");
    if (savedAgain != saved)
        return _fail ("the state saved after the restore is not the state restored");
    return _checkedAndFreed (host, true);
}

int _instanceFirst (HostedInstance& host)
{
    host.idleFor (500);
    host.freeInstance();
    host.idleFor (300);
    return _checkedAndFreed (host, false);
}

int _twoUisOfOneInstance (Library& library, UriMap& uris, Display* display)
{
    HostedInstance host (library, uris, display), second (library, uris, display), third (library, uris, display);
    if (! host.makeInstance() || ! host.makeUi())
        return _fail ("the instance or its UI could not be made");
    // The plug-in may refuse the second UI; one that it makes must work as the first does.
    second.showInstanceOf (host);
    const bool secondShown = second.makeUi();
    for (int round = 0; round < 25; ++round)
    {
        host.idleFor (10);
        if (secondShown)
            second.idleFor (10);
    }
    if (host.checkRequests() != 0 || (secondShown && second.checkRequests() != 0))
        return 1;
    host.freeUi();
    if (secondShown)
    {
        second.idleFor (300);
        second.freeUi();
    }

    // With both gone the instance shows a UI again, which paints.
    third.showInstanceOf (host);
    if (! third.makeUi())
        return _fail ("no UI could be made after the first two were freed");
    if (! third.idleUntilPainted())
        return _fail ("the UI made after the first two were freed shows no painted editor");
    third.freeUi();
    host.freeInstance();
    return 0;
}

int _reopenedWhilePlaying (HostedInstance& host)
{
    host.startPlaying();
    int result = 0;
    for (int round = 0; round < 30 && result == 0; ++round)
    {
        if (! host.makeUi())
            result = _fail ("the UI could not be made again");
        // Every few rounds the editor must paint; between them it is freed as soon as it stands.
        else if ((round % 10 == 0 || round == 29) && ! host.idleUntilPainted())
            result = _fail ("a reopened UI shows no painted editor");
        else
            host.idleFor (round % 3 == 0 ? 100 : 20);
        if (result == 0)
            host.freeUi();
    }
    const auto blocks = host.stopPlaying();
    if (result != 0)
        return result;
    if (blocks < 100)
        return _fail ("the audio thread ran too few blocks while the UI came and went");
    if (const int requests = host.checkRequests(); requests != 0)
        return requests;
    host.freeInstance();
    return 0;
}

/** A session of two instances: one played with its UI open while a worker thread saves its state
    and the other is freed on a thread of its own, `whileOpen` meanwhile on this thread once the UI
    has made its requests; then the audio stopped and the UI and the instance checked and freed. */
template <typename WhileOpen>
int _playedBesideAnother (Library& library, UriMap& uris, Display* display, WhileOpen&& whileOpen)
{
    HostedInstance played (library, uris, display), other (library, uris, display);
    if (! played.makeInstance() || ! other.makeInstance() || ! played.makeUi())
        return _fail ("the instances or the UI could not be made");
    played.startPlaying();
    HostedInstance::State saved;
    std::thread saving ([&] { saved = played.save(); });
    std::thread freeing ([&] { other.freeInstance(); });
    played.idleUntilRequests (1, 10000);
    whileOpen (played);
    saving.join();
    freeing.join();
    played.stopPlaying();
    if (saved.empty())
        return _fail ("the state saved while the UI was open is empty");
    return _checkedAndFreed (played, true) != 0 ? 1 : 0;
}

/** opened-beside-another-<n>: n sessions of two instances, one played with its UI open while its
    state is saved on a worker thread and the other is freed on a thread of its own, with the host
    going on a while without instances between them; every UI must paint. */
int _openedBesideAnother (Library& library, UriMap& uris, Display* display, int sessions)
{
    int blank = 0;
    for (int session = 0; session < sessions; ++session)
    {
        if (_playedBesideAnother (library, uris, display, [&] (HostedInstance& played) { blank += played.idleUntilPainted() ? 0 : 1; }) != 0)
            return 1;
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    }
    if (blank != 0)
    {
        std::fprintf (stderr, "%d of %d UIs showed no painted editor\n", blank, sessions);
        return 1;
    }
    return 0;
}

/** The threads of this process now. */
int _countThreads()
{
    int threads = 0;
    if (auto* folder = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (folder))
            threads += entry->d_name[0] != '.';
        closedir (folder);
    }
    return threads;
}

/** Whether a file of the folder is mapped into this process. */
bool _isMapped (const std::string& folder)
{
    std::FILE* maps = std::fopen ("/proc/self/maps", "r");
    char line[4096];
    bool found = false;
    while (std::fgets (line, sizeof line, maps) != nullptr)
        found = found || std::strstr (line, folder.c_str()) != nullptr;
    std::fclose (maps);
    return found;
}

/** One round of a host that loads the library for a session and closes it at the session's end:
    two instances, one played with its UI open while a worker thread saves its state and the other
    is freed on a thread of its own; then the audio stopped, the UI and the instance freed, and the
    library closed. */
int _sessionThenUnload (Library& library, UriMap& uris, Display* display)
{
    if (_playedBesideAnother (library, uris, display, [] (HostedInstance& played) { played.idleFor (500); }) != 0)
        return 1;
    if (! library.unload())
        return _fail ("the library could not be closed");
    return 0;
}

/** 0 when, the library closed, the system has either kept it (a library it may not unload) or
    unmapped it with none of its threads left: one that still ran, or waited in the system, would
    go on in code that is gone. */
int _checkClosed (const Library& library, int hostThreads)
{
    if (_isMapped (library.folder))
        return 0;
    if (_countThreads() != hostThreads)
    {
        std::fprintf (stderr, "%d threads still run with the library unmapped, %d before it was loaded\n",
                      _countThreads(), hostThreads);
        return 1;
    }
    return 0;
}

/** unloaded-and-loaded-again: three sessions, each with the library loaded for it and closed after it. */
int _unloadedAndLoadedAgain (Library& library, UriMap& uris, Display* display, int hostThreads)
{
    for (int round = 0; round < 3; ++round)
    {
        if (library.handle == nullptr && ! library.load (library.folder))
            return _fail ("the library could not be loaded again after it was closed");
        if (_sessionThenUnload (library, uris, display) != 0 || _checkClosed (library, hostThreads) != 0)
            return 1;
        // The host goes on without the library for a while.
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    }
    return 0;
}

/** The resident memory of this process now, in kB. */
long _residentKilobytes()
{
    std::FILE* status = std::fopen ("/proc/self/status", "r");
    char line[256];
    long kilobytes = -1;
    while (std::fgets (line, sizeof line, status) != nullptr)
        if (std::strncmp (line, "VmRSS:", 6) == 0)
            kilobytes = std::atol (line + 6);
    std::fclose (status);
    return kilobytes;
}

/** load-cycles-<n> and memory-cycles-<n>: what each load and close of the library leaves behind shows in
    the memory. */
int _loadCycles (Library& library, UriMap& uris, Display* display, int cycles, int hostThreads, bool checkThreads)
{
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        if (library.handle == nullptr && ! library.load (library.folder))
            return _fail ("the library could not be loaded again after it was closed");
        {
            HostedInstance host (library, uris, display);
            if (! host.makeInstance())
                return _fail ("the instance could not be made");
            host.startPlaying();
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            host.stopPlaying();
            host.freeInstance();
        }
        if (! library.unload())
            return _fail ("the library could not be closed");
        if (checkThreads && _checkClosed (library, hostThreads) != 0)
            return 1;
        if (cycle == 1 || cycle == 10 || cycle % 100 == 0)
            std::printf ("cycle %d rss %ld kB\n", cycle, _residentKilobytes());
    }
    return 0;
}

int _run (const std::string& scenario, Library& library, UriMap& uris, Display* display, int hostThreads)
{
    if (scenario.rfind ("load-cycles-", 0) == 0)
        return _loadCycles (library, uris, display, std::atoi (scenario.c_str() + 12), hostThreads, true);
    if (scenario.rfind ("memory-cycles-", 0) == 0)
        return _loadCycles (library, uris, display, std::atoi (scenario.c_str() + 14), hostThreads, false);

    if (scenario.rfind ("opened-beside-another-", 0) == 0)
        return _openedBesideAnother (library, uris, display, std::atoi (scenario.c_str() + 22));
    if (scenario == "unloaded-and-loaded-again")
        return _unloadedAndLoadedAgain (library, uris, display, hostThreads);

    if (scenario == "ui-on-other-thread")
    {
        HostedInstance host (library, uris, display);
        if (! host.makeInstance())
            return _fail ("the instance could not be made");
        int result = 0;
        std::thread uiThread ([&]
        {
            if (! host.makeUi())
            {
                result = _fail ("the UI could not be made");
                return;
            }
            host.idleFor (500);
            result = host.checkRequests();
            host.freeUi();
        });
        uiThread.join();
        host.freeInstance();
        return result;
    }

    if (scenario == "two-on-two-threads")
    {
        HostedInstance first (library, uris, display), second (library, uris, display);
        if (! first.makeInstance() || ! second.makeInstance() || ! first.makeUi() || ! second.makeUi())
            return _fail ("the instances or their UIs could not be made");
        for (int round = 0; round < 25; ++round)
        {
            first.idleFor (10);
            second.idleFor (10);
        }
        std::thread freeFirst ([&] { first.freeInstance(); });
        std::thread freeSecond ([&] { second.freeInstance(); });
        freeFirst.join();
        freeSecond.join();
        first.idleFor (100);
        second.idleFor (100);
        if (first.checkRequests() != 0 || second.checkRequests() != 0)
            return 1;
        first.freeUi();
        second.freeUi();
        return 0;
    }

    if (scenario == "two-uis-of-one-instance")
        return _twoUisOfOneInstance (library, uris, display);

    HostedInstance host (library, uris, display);
    if (! host.makeInstance() || ! host.makeUi())
        return _fail ("the instance or its UI could not be made");
    if (scenario == "ui-first")
        return _uiFirst (host);
    if (scenario == "instance-freed-elsewhere")
        return _instanceFreedElsewhere (host);
    if (scenario == "instance-first")
        return _instanceFirst (host);
    if (scenario == "state-elsewhere")
        return _stateElsewhere (host);
    if (scenario == "resized-by-user")
        return _resizedByUser (host);
    if (scenario == "reopened-while-playing")
    {
        // Opened again and again from here on: this first UI goes at once.
        host.freeUi();
        return _reopenedWhilePlaying (host);
    }
    return _fail ("no such scenario");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <bundle folder> <scenario>\n", argv[0]);
        return 2;
    }

    XInitThreads();
    // Like a host without a toolkit, it keeps Xlib's own error handler, which ends the process at
    // the first X error (on the plug-in's connection too): the plug-in's window code must cause
    // none, on this display without a window manager as well.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return _fail ("no X display");

    const int hostThreads = _countThreads();
    Library library;
    if (! library.load (argv[1]))
        return _fail ("the plug-in's library or its UI could not be loaded");

    UriMap uris;
    const int result = _run (argv[2], library, uris, display, hostThreads);
    XCloseDisplay (display);
    if (result == 0)
        std::printf ("ok\n");
    std::fflush (stdout);
    // The plug-in's library stays loaded, as hosts keep it: its runtime ends with the process.
    return result;
}
