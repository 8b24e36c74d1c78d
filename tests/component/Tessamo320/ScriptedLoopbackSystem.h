// A scripted /dev for the loopback writer: video nodes with the driver and card names they
// answer, whether they open and take the output format, and where their frames go (a file or the
// write end of a pipe standing in for the device).
#pragma once

#include "Tessamo320/LoopbackWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessamo320Test {

struct ScriptedNode {
    std::string path;
    std::string driver = "v4l2 loopback";
    std::string card = "Dummy video device";
    int openErrno = 0;                // open fails with this
    int formatErrno = 0;              // VIDIOC_S_FMT fails with this (EBUSY: another writer)
    std::uint32_t answerRowBytes = 0; // bytes per line the driver answers; 0 = as asked
    std::string file;                 // frames are appended here
    int pipeFd = -1;                  // or written to a duplicate of this descriptor
};

class ScriptedLoopbackSystem final : public Tessamo320::LoopbackSystem {
public:
    std::vector<ScriptedNode> nodes;
    std::int64_t now = 100000;
    int writeErrno = 0; // every write fails with this
    int listings = 0;
    std::vector<v4l2_format> formatsSet; // every VIDIOC_S_FMT asked
    std::map<int, std::size_t> openNodes;

    std::vector<std::string> ListVideoNodes() override
    {
        ++listings;
        std::vector<std::string> paths;
        for (const ScriptedNode& node : nodes)
            paths.push_back(node.path);
        return paths;
    }

    int Open(const std::string& path) override
    {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const ScriptedNode& node = nodes[i];
            if (node.path != path)
                continue;
            if (node.openErrno != 0) {
                errno = node.openErrno;
                return -1;
            }
            const int fd = node.pipeFd >= 0
                               ? ::dup(node.pipeFd)
                               : ::open(node.file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0)
                openNodes[fd] = i;
            return fd;
        }
        errno = ENOENT;
        return -1;
    }

    int Ioctl(int fd, unsigned long request, void* argument) override
    {
        const auto found = openNodes.find(fd);
        if (found == openNodes.end()) {
            errno = EBADF;
            return -1;
        }
        const ScriptedNode& node = nodes[found->second];
        if (request == VIDIOC_QUERYCAP) {
            auto* caps = static_cast<v4l2_capability*>(argument);
            Copy(caps->driver, sizeof caps->driver, node.driver);
            Copy(caps->card, sizeof caps->card, node.card);
            caps->capabilities = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE;
            return 0;
        }
        if (request == VIDIOC_S_FMT) {
            auto* format = static_cast<v4l2_format*>(argument);
            formatsSet.push_back(*format);
            if (node.formatErrno != 0) {
                errno = node.formatErrno;
                return -1;
            }
            if (node.answerRowBytes != 0) {
                format->fmt.pix.bytesperline = node.answerRowBytes;
                format->fmt.pix.sizeimage = node.answerRowBytes * format->fmt.pix.height;
            }
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }

    ssize_t Write(int fd, const void* bytes, std::size_t length) override
    {
        if (writeErrno != 0) {
            errno = writeErrno;
            return -1;
        }
        return ::write(fd, bytes, length);
    }

    void Close(int fd) override
    {
        openNodes.erase(fd);
        ::close(fd);
    }

    std::int64_t NowMilliseconds() override { return now; }

private:
    static void Copy(std::uint8_t* field, std::size_t size, const std::string& text)
    {
        for (std::size_t i = 0; i < size; ++i)
            field[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
    }
};

} // namespace Tessamo320Test
