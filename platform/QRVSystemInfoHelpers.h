#pragma once

#include <cstdint>
#include <string>

/** Facts about the machine for the log header and usage events, read from /proc and sysconf. */
namespace QRVSystemInfoHelpers
{
    /** The processor's brand text ("model name" of /proc/cpuinfo), at most 64 bytes as the
        system reports it; empty when it cannot be read. */
    std::string getCpuBrandString();

    /** The 12-character CPU vendor text ("vendor_id" of /proc/cpuinfo); empty when unknown. */
    std::string getCpuVendor();

    /** The logical CPUs online when first asked (sysconf), at least 1. JUCE's count reads
        /proc/cpuinfo four times, which a virtual machine makes slow. */
    int getNumLogicalCpus();

    /** Physical memory in bytes; 0 when the system does not say. */
    std::uint64_t getPhysicalMemoryBytes();

    /** Parses the text of /proc/cpuinfo for the value of the first line whose key is the given one. */
    std::string findCpuInfoValue (const std::string& cpuInfoText, const std::string& key);
}
