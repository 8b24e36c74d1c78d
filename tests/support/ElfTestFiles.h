// Damaged copies of a shared object, for tests of what may be handed to dlopen.
#pragma once

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <string>

namespace TessamoTest {

// The end of the file range the loadable segments of `elf` (a whole ELF file of this machine)
// map: a copy cut anywhere before it would fault when its pages are touched.
inline std::size_t LoadableEnd(const std::string& elf)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, elf.data(), sizeof header);
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment,
                    elf.data() + header.e_phoff + static_cast<std::size_t>(i) * sizeof segment,
                    sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// `elf` cut a page short of the end of its loadable segments.
inline std::string Truncated(const std::string& elf)
{
    return elf.substr(0, LoadableEnd(elf) - 4096);
}

// `elf` marked as built for another architecture.
inline std::string ForAnotherMachine(std::string elf)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, elf.data(), sizeof header);
    header.e_machine = header.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    std::memcpy(elf.data(), &header, sizeof header);
    return elf;
}

} // namespace TessamoTest
