#include "support/QRVLoopbackHttpServer.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

// A host that closes the plug-in's library (dlclose) once a session's last instance is gone, after
// a plug-in scan or when a project closes, and loads it again for the next: the process goes on
// without it, no thread of the library's runs once the system has unmapped it, and the next load
// works as the first. The hosts are the tests' plain LV2 and VST3 host programs, which load the
// library with dlopen; an LV2 session has an editor open and a state saved on a worker thread, a
// VST3 one an editor open; the instances' requests (the update check, the session's events) go to
// a loopback server that answers only after a while, so that they are still under way when their
// instances go.
//
// The system never unmaps a library that has unique symbols, which GCC gives the static data of a
// few inline templates of the standard library: the tests also run a copy whose unique symbols are
// bound as weak ones, as another compiler would build the library.

namespace QRVPluginUnloadHostTest
{
namespace
{

/** The loopback backend: every answer a few seconds late. */
class SlowBackend
{
public:
    SlowBackend()
    {
        QRVLoopbackHttpServer::Reply reply;
        reply.delayMs = 2500;
        reply.body = "{}";
        mServer.setDefaultReply (reply);
    }

    juce::String getAddress() const { return mServer.getBaseAddress(); }

private:
    QRVLoopbackHttpServer mServer;
};

/** Rewrites the ELF64 library at the path in place: every unique symbol of its dynamic symbol
    table bound as a weak one, and where `andNodelete` its DF_1_NODELETE flag taken away. False
    when the file is not such a library. */
bool withoutUnloadGuards (const juce::File& library, bool andNodelete)
{
    const int file = open (library.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    if (file < 0)
        return false;
    const auto readAt = [file] (void* into, size_t bytes, off_t offset)
    {
        return pread (file, into, bytes, offset) == (ssize_t) bytes;
    };
    const auto writeAt = [file] (const void* from, size_t bytes, off_t offset)
    {
        return pwrite (file, from, bytes, offset) == (ssize_t) bytes;
    };

    Elf64_Ehdr header;
    bool done = readAt (&header, sizeof (header), 0) && std::memcmp (header.e_ident, ELFMAG, SELFMAG) == 0
                && header.e_ident[EI_CLASS] == ELFCLASS64;
    for (int index = 0; done && index < header.e_shnum; ++index)
    {
        Elf64_Shdr section;
        done = readAt (&section, sizeof (section), (off_t) (header.e_shoff + (size_t) index * sizeof (section)));
        if (done && section.sh_type == SHT_DYNSYM)
        {
            std::vector<Elf64_Sym> symbols (section.sh_size / sizeof (Elf64_Sym));
            const auto bytes = symbols.size() * sizeof (Elf64_Sym);
            done = readAt (symbols.data(), bytes, (off_t) section.sh_offset);
            for (auto& symbol : symbols)
                if (ELF64_ST_BIND (symbol.st_info) == STB_GNU_UNIQUE)
                    symbol.st_info = (unsigned char) ELF64_ST_INFO (STB_WEAK, ELF64_ST_TYPE (symbol.st_info));
            done = done && writeAt (symbols.data(), bytes, (off_t) section.sh_offset);
        }
        else if (done && andNodelete && section.sh_type == SHT_DYNAMIC)
        {
            std::vector<Elf64_Dyn> entries (section.sh_size / sizeof (Elf64_Dyn));
            const auto bytes = entries.size() * sizeof (Elf64_Dyn);
            done = readAt (entries.data(), bytes, (off_t) section.sh_offset);
            for (auto& entry : entries)
                if (entry.d_tag == DT_FLAGS_1)
                    entry.d_un.d_val &= ~(Elf64_Xword) DF_1_NODELETE;
            done = done && writeAt (entries.data(), bytes, (off_t) section.sh_offset);
        }
    }
    close (file);
    return done;
}

/** The library as the host loads it: as built; as another compiler would build it (no unique
    symbols); or as a copy that the system unmaps when it is closed, for what each load leaves. */
enum class Form { asBuilt, withoutUniqueSymbols, unloadable };

/** What a test hosts: the plug-in in a format, in a form. */
struct Library
{
    bool isVst3;
    Form form;
};

/** The bundle as the host finds it: the built one, or a copy of it in `folder` in the library's
    form. Empty when the copy could not be made. */
juce::File bundleOf (const Library& library, const juce::File& folder)
{
    const juce::File built (library.isVst3 ? TIRAVO_VST3_BUNDLE : TIRAVO_LV2_BUNDLE);
    if (library.form == Form::asBuilt)
        return built;

    const auto copy = folder.getChildFile (built.getFileName());
    const auto file = library.isVst3 ? copy.getChildFile ("Contents/x86_64-linux/Tiravo.so") : copy.getChildFile ("libTiravo.so");
    if (! built.copyDirectoryTo (copy) || ! withoutUnloadGuards (file, library.form == Form::unloadable))
        return {};
    return copy;
}

struct Outcome
{
    bool finished = false;
    juce::uint32 exitCode = 0;
    juce::String output;
};

/** Runs the host program of the library's format on the bundle and scenario, with the backend's
    address in its environment; a run still going after the hang guard is ended. */
Outcome runHost (const Library& library, const juce::File& bundle, const juce::String& scenario,
                 const juce::String& backend)
{
    juce::ChildProcess host;
    Outcome outcome;
    if (! host.start (juce::StringArray { "env", "TIRAVO_API_HOST=" + backend,
                                          library.isVst3 ? TIRAVO_VST3_UNLOAD_HOST : TIRAVO_LV2_UI_HOST,
                                          bundle.getFullPathName(), scenario }))
        return outcome;
    outcome.finished = host.waitForProcessToFinish (2 * qrvHangGuardMs);
    if (! outcome.finished)
        host.kill();
    outcome.output = host.readAllProcessOutput();
    outcome.exitCode = host.getExitCode();
    return outcome;
}

/** Runs the scenario on the library, and checks that the host ended by itself with exit code 0
    after saying "ok" (which a crash leaves out). */
void expectHostEndsWell (const Library& library, const juce::String& scenario)
{
    // The host's data home, which also holds the copy of the bundle.
    const QRVTemporaryDataHome dataHome;
    const auto bundle = bundleOf (library, dataHome.getRoot());
    ASSERT_NE (bundle, juce::File());
    const SlowBackend backend;

    const auto outcome = runHost (library, bundle, scenario, backend.getAddress());
    ASSERT_TRUE (outcome.finished) << "the host hung:\n" << outcome.output;
    EXPECT_EQ (outcome.exitCode, 0u) << outcome.output;
    EXPECT_TRUE (outcome.output.contains ("ok\n")) << outcome.output;
}

std::string nameOf (const ::testing::TestParamInfo<Library>& info)
{
    const char* forms[] { "AsBuilt", "WithoutUniqueSymbols", "Unloadable" };
    return std::string (info.param.isVst3 ? "Vst3" : "Lv2") + forms[(int) info.param.form];
}

class PluginUnload : public ::testing::TestWithParam<Library> {};

TEST_P (PluginUnload, AHostThatClosesTheLibraryAfterEachSessionGoesOnAndLoadsItAgain)
{
    expectHostEndsWell (GetParam(), "unloaded-and-loaded-again");
}

TEST_P (PluginUnload, AHostThatLoadsAndClosesTheLibraryForEachInstanceGoesOn)
{
    expectHostEndsWell (GetParam(), "load-cycles-30");
}

INSTANTIATE_TEST_SUITE_P (Libraries, PluginUnload,
                          ::testing::Values (Library { false, Form::asBuilt }, Library { false, Form::withoutUniqueSymbols },
                                             Library { true, Form::asBuilt }, Library { true, Form::withoutUniqueSymbols }),
                          nameOf);

// Loads and closes one after another leave nothing of the library's behind: in the sanitizer build
// the host's leak check fails its exit code. The built library is never unmapped, so each load here
// is of a copy that the system does unmap, also without its DF_1_NODELETE flag: what a load makes
// for the rest of the process must not outlast the unload.
class PluginReload : public ::testing::TestWithParam<Library> {};

TEST_P (PluginReload, TheLibraryLoadedAndClosedAgainAndAgainLeavesNothingBehind)
{
    expectHostEndsWell (GetParam(), "memory-cycles-20");
}

INSTANTIATE_TEST_SUITE_P (Libraries, PluginReload,
                          ::testing::Values (Library { false, Form::unloadable }, Library { true, Form::unloadable }),
                          nameOf);

} // namespace
} // namespace QRVPluginUnloadHostTest
