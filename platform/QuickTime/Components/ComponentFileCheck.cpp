// The check a component file passes before dlopen sees it. Everything is read with pread, never
// mapped, so a file shorter than it claims to be only fails the check.
#include "QuickTime/Components.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// The ELF header of the library this code is in: its class, byte order and machine are this
// process's.
const Header* OwnHeader()
{
    // dladdr gives the load address of the object that contains CheckComponentFile, and the ELF
    // header is mapped there. The lookup runs once, and a null from a failed lookup is kept as
    // well.
    static const Header* header = [] {
        Dl_info info{};
        const bool found = ::dladdr(reinterpret_cast<const void*>(&CheckComponentFile), &info) != 0;
        return found ? static_cast<const Header*>(info.dli_fbase) : nullptr;
    }();
    return header;
}

// pread may return fewer bytes than asked, so the loop goes on until `size` is used up. End of
// file (0) and errors (-1) both give false, and the descriptor's own file position does not move.
bool ReadAt(int fd, void* out, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// [offset, offset + size) lies inside a file of `fileSize` bytes (without overflowing).
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    // The first test keeps the subtraction from wrapping. With a file of 100 bytes, offset 90 and
    // size 20 fail because 20 > 10, while offset 100 and size 0 pass.
    return offset <= fileSize && size <= fileSize - offset;
}

// Returns false in every case, so that a failed check can store its reason and return in one
// statement.
bool Refuse(char* why, std::size_t whySize, const char* reason)
{
    if (why != nullptr && whySize > 0)
        std::snprintf(why, whySize, "%s", reason);
    return false;
}

} // namespace

bool CheckComponentFile(int fd, char* why, std::size_t whySize)
{
    struct stat status {};
    // Only a regular file has an st_size that the range checks below can rely on.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Refuse(why, whySize, "not a regular file");
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    Header header{};
    if (fileSize < sizeof header || !ReadAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refuse(why, whySize, "not an ELF file");
    const Header* own = OwnHeader();
    if (own == nullptr)
        return Refuse(why, whySize, "this machine's ELF header cannot be read");
    // This has to precede any use of the header's later fields: Header has the layout of this
    // process's class, and a file of the other class places them elsewhere.
    if (header.e_ident[EI_CLASS] != own->e_ident[EI_CLASS] ||
        header.e_ident[EI_DATA] != own->e_ident[EI_DATA] || header.e_machine != own->e_machine)
        return Refuse(why, whySize, "an ELF file for another kind of machine");
    if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
        return Refuse(why, whySize, "an ELF file of an unknown version");
    if (header.e_type != ET_DYN)
        return Refuse(why, whySize, "not a shared object");
    // PN_XNUM marks a count too large for e_phnum and kept elsewhere, so it is refused. The entry
    // size must match because the table is read straight into an array of ProgramHeader. In a
    // 64-bit process an entry takes 56 bytes, so 3 entries need 168 bytes from e_phoff on.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
        header.e_phnum == PN_XNUM ||
        !Inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ProgramHeader), fileSize))
        return Refuse(why, whySize, "its program headers are damaged or past the end of the file");
    std::vector<ProgramHeader> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ProgramHeader),
                static_cast<off_t>(header.e_phoff)))
        return Refuse(why, whySize, "its program headers cannot be read");
    bool loadable = false;
    for (const ProgramHeader& segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        // PT_DYNAMIC has its range checked too but does not count as loadable, so a file with
        // nothing else is refused after the loop.
        loadable = loadable || segment.p_type == PT_LOAD;
        if (!Inside(segment.p_offset, segment.p_filesz, fileSize))
            return Refuse(why, whySize, "a segment runs past the end of the file (truncated?)");
        // The opposite case is normal: memory beyond the file's bytes is zero-filled, as for .bss.
        if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz)
            return Refuse(why, whySize, "a segment is larger in the file than in memory");
    }
    if (!loadable)
        return Refuse(why, whySize, "no loadable segment");
    return true;
}
