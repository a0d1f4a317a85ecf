#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

/** Stored content made to crash, hang or exhaust a reader: texts (as the bytes a file or a host
    state would hold) and things at a file's path that are not a readable file. Each comes with
    the words its refusal begins with (what follows "refused: "), so a test of any reader can check both
    that it refused and why. */
struct QRVHostileText
{
    const char* name;
    std::string bytes;
    const char* refusal;
    /** Where a host's state chunk (UTF-8 by its format, no byte order mark) refuses it otherwise. */
    const char* chunkRefusal = nullptr;

    const char* refusalAsChunk() const { return chunkRefusal != nullptr ? chunkRefusal : refusal; }
};

struct QRVHostilePath
{
    const char* name;
    /** Puts the thing at the path (whose folder exists and where nothing lies yet). */
    std::function<void (const juce::File&)> make;
    const char* refusal;
};

/** The texts: nesting that overflows a recursive parser (plain, after a document type that is
    never closed, after a quote that is never closed, inside an entity), entities that refer to
    themselves or multiply, external entities, too many attributes, elements or CDATA sections,
    junk, cut-off text and encodings, and a text larger than any stored document may be. */
std::vector<QRVHostileText> qrvHostileTexts();

/** The paths: a link to /dev/zero, a named pipe, a folder, a 100 MB file (sparse), files that
    cannot be read. */
std::vector<QRVHostilePath> qrvHostilePaths();

/** What lies at the path, without following a link or opening a pipe or device: its type, the
    link's target, and for a file its size and the hash of its bytes. Equal before and after
    means the path was left as it was. */
juce::String qrvDescribePath (const juce::File& path);
