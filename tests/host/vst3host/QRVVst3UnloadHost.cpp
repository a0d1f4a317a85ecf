// A plain VST3 host that loads the plug-in's module itself (dlopen, ModuleEntry), makes instances
// from its factory, plays them, shows an editor in a window of its own, frees everything and
// closes the module again (ModuleExit, dlclose), as hosts do after a scan or when a project
// closes. What a host may do the plug-in must live through: the program prints "ok" last when
// every step returned and what it checks held.
//
//   tiravo_vst3_unload_host <.vst3 bundle> <scenario>
//
// Scenarios:
//   unloaded-and-loaded-again three rounds of: the module loaded, two instances made, one played
//                             on an audio thread with its editor open while the other is freed
//                             on another thread; the rest freed, the module closed and the process
//                             left running a while without it before the next round loads it again.
//                             The instances' requests go to whatever backend the environment names
//   load-cycles-<n>           n times: the module loaded, an instance made, played a little and
//                             freed, the module closed; the resident memory printed now and then
//   memory-cycles-<n>         load-cycles without the check of threads below: for a copy of the
//                             module stripped of what keeps it mapped, to see what each load leaves
// Except in memory-cycles, a closed module that the system unmapped must have left no thread of
// its own running.

#define INIT_CLASS_IID
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

int _fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    return 1;
}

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

bool _isMapped (const std::string& path)
{
    std::FILE* maps = std::fopen ("/proc/self/maps", "r");
    char line[4096];
    bool found = false;
    while (std::fgets (line, sizeof line, maps) != nullptr)
        found = found || std::strstr (line, path.c_str()) != nullptr;
    std::fclose (maps);
    return found;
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

/** The host's face to the plug-in: a name, and no objects of its own. Lives as long as the
    program. */
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "Unload host";
        for (int i = 0;; ++i)
            if ((name[i] = (Vst::TChar) text[i]) == 0)
                break;
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** The window frame of an editor: takes every size the editor asks for. */
class PlugFrame : public IPlugFrame
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        return view->onSize (size);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

HostApplication hostApplication;
PlugFrame plugFrame;

/** The plug-in's module and its factory. */
struct Module
{
    std::string path;
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    TUID componentClass {};

    bool load()
    {
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (handle) || (factory = getFactory()) == nullptr)
            return false;
        for (int32 index = 0; index < factory->countClasses(); ++index)
        {
            PClassInfo info;
            if (factory->getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (componentClass, info.cid, sizeof (TUID));
                return true;
            }
        }
        return false;
    }

    /** Frees the factory, leaves the module and closes it, as hosts do. */
    bool unload()
    {
        factory->release();
        factory = nullptr;
        auto exit = reinterpret_cast<bool (*) ()> (dlsym (handle, "ModuleExit"));
        const bool left = exit != nullptr && exit();
        const bool closed = dlclose (handle) == 0;
        handle = nullptr;
        return left && closed;
    }
};

/** One instance: its component and controller, played on an audio thread of the host's. */
class Instance
{
public:
    explicit Instance (Module& module) : mModule (module) {}

    bool make()
    {
        if (mModule.factory->createInstance (mModule.componentClass, Vst::IComponent::iid, (void**) &mComponent) != kResultOk
            || mComponent->initialize (&hostApplication) != kResultOk
            || mComponent->queryInterface (Vst::IAudioProcessor::iid, (void**) &mProcessor) != kResultOk)
            return false;

        TUID controllerClass;
        if (mComponent->getControllerClassId (controllerClass) != kResultOk
            || mModule.factory->createInstance (controllerClass, Vst::IEditController::iid, (void**) &mController) != kResultOk
            || mController->initialize (&hostApplication) != kResultOk)
            return false;
        _connect (true);
        return true;
    }

    /** Prepares the instance and runs blocks on a thread of its own at about real-time pace,
        until stopPlaying(). */
    bool startPlaying()
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        if (mProcessor->setupProcessing (setup) != kResultOk)
            return false;
        for (auto direction : { Vst::kInput, Vst::kOutput })
        {
            auto& buses = direction == Vst::kInput ? mInputs : mOutputs;
            buses.resize ((size_t) mComponent->getBusCount (Vst::kAudio, direction));
            for (int32 index = 0; index < (int32) buses.size(); ++index)
            {
                Vst::BusInfo info;
                mComponent->getBusInfo (Vst::kAudio, direction, index, info);
                mComponent->activateBus (Vst::kAudio, direction, index, true);
                buses[(size_t) index].numChannels = info.channelCount;
                buses[(size_t) index].channelBuffers32 = _channels ((size_t) info.channelCount);
            }
        }
        mComponent->setActive (true);
        mProcessor->setProcessing (true);
        mPlaying = true;
        mAudioThread = std::thread ([this]
        {
            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.numSamples = blockSize;
            data.numInputs = (int32) mInputs.size();
            data.numOutputs = (int32) mOutputs.size();
            data.inputs = mInputs.data();
            data.outputs = mOutputs.data();
            for (uint64_t block = 0; mPlaying; ++block)
            {
                for (auto& bus : mInputs)
                    for (int32 channel = 0; channel < bus.numChannels; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            bus.channelBuffers32[channel][i] = 0.25f * (float) std::sin (0.05 * (double) (block * blockSize + (uint64_t) i));
                mProcessor->process (data);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
        return true;
    }

    void stopPlaying()
    {
        mPlaying = false;
        mAudioThread.join();
        mProcessor->setProcessing (false);
        mComponent->setActive (false);
    }

    /** Opens the editor in a new top-level window of the host. */
    bool openEditor (Display* display)
    {
        mView = mController->createView (Vst::ViewType::kEditor);
        if (mView == nullptr || mView->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return false;
        mDisplay = display;
        mWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, mWindow);
        // The window must exist at the server before the plug-in, on a connection of its own, makes
        // its child: sent is not enough.
        XSync (display, False);
        mView->setFrame (&plugFrame);
        return mView->attached (reinterpret_cast<void*> (mWindow), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    void closeEditor()
    {
        mView->removed();
        mView->release();
        mView = nullptr;
        XDestroyWindow (mDisplay, mWindow);
        XFlush (mDisplay);
    }

    void free()
    {
        _connect (false);
        mController->terminate();
        mController->release();
        mProcessor->release();
        mComponent->terminate();
        mComponent->release();
        mController = nullptr;
        mProcessor = nullptr;
        mComponent = nullptr;
    }

private:
    /** Connects the component and the controller to each other, or parts them, as hosts do. */
    void _connect (bool connect)
    {
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        if (mComponent->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint) == kResultOk
            && mController->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint) == kResultOk)
        {
            if (connect)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
            else
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
    }

    Vst::Sample32** _channels (size_t count)
    {
        mChannels.emplace_back (count);
        for (auto& channel : mChannels.back())
        {
            mSamples.emplace_back ((size_t) blockSize, 0.0f);
            channel = mSamples.back().data();
        }
        return mChannels.back().data();
    }

    Module& mModule;
    Vst::IComponent* mComponent = nullptr;
    Vst::IAudioProcessor* mProcessor = nullptr;
    Vst::IEditController* mController = nullptr;
    IPlugView* mView = nullptr;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    std::vector<Vst::AudioBusBuffers> mInputs, mOutputs;
    std::vector<std::vector<Vst::Sample32*>> mChannels;
    std::vector<std::vector<float>> mSamples;
    std::atomic<bool> mPlaying { false };
    std::thread mAudioThread;
};

/** 0 when, the module closed, the system has either kept it (a library it may not unload) or
    unmapped it with none of its threads left: one that still ran, or waited in the system, would
    go on in code that is gone. */
int _checkClosed (const Module& module, int hostThreads)
{
    if (_isMapped (module.path) || _countThreads() == hostThreads)
        return 0;
    std::fprintf (stderr, "%d threads still run with the module unmapped, %d before it was loaded\n",
                  _countThreads(), hostThreads);
    return 1;
}

int _sessionThenUnload (Module& module, Display* display)
{
    Instance played (module), other (module);
    if (! played.make() || ! other.make())
        return _fail ("the instances could not be made");
    if (! played.startPlaying())
        return _fail ("the instance could not be prepared");
    const bool opened = played.openEditor (display);
    std::thread freeing ([&] { other.free(); });
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    freeing.join();
    if (opened)
        played.closeEditor();
    played.stopPlaying();
    played.free();
    if (! opened)
        return _fail ("the editor could not be opened");
    return module.unload() ? 0 : _fail ("the module could not be left and closed");
}

/** unloaded-and-loaded-again: three sessions, each with the module loaded for it and closed after it. */
int _unloadedAndLoadedAgain (Module& module, Display* display, int hostThreads)
{
    for (int round = 0; round < 3; ++round)
    {
        if (! module.load())
            return _fail ("the module could not be loaded");
        if (_sessionThenUnload (module, display) != 0 || _checkClosed (module, hostThreads) != 0)
            return 1;
        // The host goes on without the module for a while.
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    }
    return 0;
}

/** load-cycles-<n> and memory-cycles-<n>: what each load and close of the module leaves behind shows in
    the memory. */
int _loadCycles (Module& module, int cycles, int hostThreads, bool checkThreads)
{
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        if (! module.load())
            return _fail ("the module could not be loaded");
        {
            Instance instance (module);
            if (! instance.make() || ! instance.startPlaying())
                return _fail ("the instance could not be made or prepared");
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            instance.stopPlaying();
            instance.free();
        }
        if (! module.unload())
            return _fail ("the module could not be left and closed");
        if (checkThreads && _checkClosed (module, hostThreads) != 0)
            return 1;
        if (cycle == 1 || cycle == 10 || cycle % 100 == 0)
            std::printf ("cycle %d rss %ld kB\n", cycle, _residentKilobytes());
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <.vst3 bundle> <scenario>\n", argv[0]);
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
    Module module;
    const std::string bundle = argv[1];
    module.path = bundle + "/Contents/x86_64-linux/" + bundle.substr (bundle.find_last_of ('/') + 1, bundle.size() - bundle.find_last_of ('/') - 6) + ".so";

    const std::string scenario = argv[2];
    int result = 1;
    if (scenario == "unloaded-and-loaded-again")
        result = _unloadedAndLoadedAgain (module, display, hostThreads);
    else if (scenario.rfind ("load-cycles-", 0) == 0)
        result = _loadCycles (module, std::atoi (scenario.c_str() + 12), hostThreads, true);
    else if (scenario.rfind ("memory-cycles-", 0) == 0)
        result = _loadCycles (module, std::atoi (scenario.c_str() + 14), hostThreads, false);
    else
        _fail ("no such scenario");

    XCloseDisplay (display);
    if (result == 0)
        std::printf ("ok\n");
    std::fflush (stdout);
    return result;
}
