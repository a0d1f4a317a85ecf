/*
 * Answers questions about the machine from two sources: texts come from /proc/cpuinfo, read afresh
 * at each request and searched line by line, and numbers come from sysconf. A source that gives
 * nothing yields an empty string or 0, except for the CPU count, which falls back to 1.
 */
#include "platform/QRVSystemInfoHelpers.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
    constexpr std::size_t kMaxBrandLength = 64;

    std::string _trim (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t\r\n");
        if (first == std::string::npos)
            return {};
        const auto last = text.find_last_not_of (" \t\r\n");
        return text.substr (first, last - first + 1);
    }

    std::string _readCpuInfo()
    {
        std::ifstream stream ("/proc/cpuinfo");
        std::stringstream text;
        // If the file did not open, this inserts nothing and the lookups then find no key.
        text << stream.rdbuf();
        return text.str();
    }
}

std::string QRVSystemInfoHelpers::findCpuInfoValue (const std::string& cpuInfoText, const std::string& key)
{
    std::istringstream lines (cpuInfoText);
    for (std::string line; std::getline (lines, line);)
    {
        // Only the first colon splits the line, so "model name : A: B" gives the value "A: B".
        const auto colon = line.find (':');
        if (colon != std::string::npos && _trim (line.substr (0, colon)) == key)
            return _trim (line.substr (colon + 1));
    }
    return {};
}

std::string QRVSystemInfoHelpers::getCpuBrandString()
{
    auto brand = findCpuInfoValue (_readCpuInfo(), "model name");
    if (brand.size() > kMaxBrandLength)
        brand.resize (kMaxBrandLength);
    return brand;
}

std::string QRVSystemInfoHelpers::getCpuVendor()
{
    return findCpuInfoValue (_readCpuInfo(), "vendor_id");
}

int QRVSystemInfoHelpers::getNumLogicalCpus()
{
    // Asked once: glibc reads /sys for it at every call.
    static const int count = []
    {
        const long online = sysconf (_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int> (online) : 1;
    }();
    return count;
}

std::uint64_t QRVSystemInfoHelpers::getPhysicalMemoryBytes()
{
    const long pages = sysconf (_SC_PHYS_PAGES);
    const long pageSize = sysconf (_SC_PAGE_SIZE);
    // sysconf reports failure as -1, which the unsigned casts below would turn into a huge number.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened first, so a 32-bit long cannot overflow: 2,097,152 pages of 4,096
    // bytes give 8,589,934,592.
    return static_cast<std::uint64_t> (pages) * static_cast<std::uint64_t> (pageSize);
}
