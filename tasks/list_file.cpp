#include "tasks/list_file.h"

#include "tasks/exceptions.h"
#include "tasks/file_system.h"
#include "tasks/list_format.h"
#include "tasks/path_names.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links so that the save replaces the link's target and the link
// itself stays. Returns the final path, or sets errno and returns an empty string.
std::string resolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        target.resize(static_cast<size_t>(length));
        path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
    }
    errno = ELOOP;
    return {};
}

// A temporary file beside the list file that removes itself unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
        : m_path(directoryOf(target) + "/." + ExtractFileName(target) + ".XXXXXX"),
          m_handle(FileSystem::current().mkstemp(m_path.data())) {}
    ~TemporaryFile() {
        m_handle.reset();
        if (m_created && !m_renamed)
            FileSystem::current().unlink(m_path.c_str());
    }
    bool created() {
        m_created = m_handle.valid();
        return m_created;
    }
    int fd() const { return m_handle.get(); }
    const std::string& path() const { return m_path; }
    bool close() { return m_handle.reset(); }
    void renamed() { m_renamed = true; }

private:
    std::string m_path;
    FileHandle m_handle;
    bool m_created = false;
    bool m_renamed = false;
};

void syncDirectory(const std::string& directory) {
    FileHandle handle(
        FileSystem::current().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    // The rename has happened; a folder that cannot be flushed leaves it to the system.
    if (handle.valid())
        FileSystem::current().fsync(handle.get());
}

} // namespace

std::string ListFile::Read() const {
    FileSystem& fs = FileSystem::current();
    // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
    FileHandle handle(fs.open(m_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!handle.valid())
        raiseOpen(errno);
    struct stat status;
    if (fs.fstat(handle.get(), &status) != 0)
        raiseOpen(errno);
    if (S_ISDIR(status.st_mode))
        raiseOpen(EISDIR);
    if (!S_ISREG(status.st_mode))
        raiseOpen(EINVAL);

    std::string bytes;
    size_t used = 0;
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = fs.read(handle.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Stream read error");
        }
        if (got == 0)
            break;
        used += static_cast<size_t>(got);
    }
    bytes.resize(used);
    return bytes;
}

void ListFile::Save(const std::vector<std::string>& items) const {
    SaveText(JoinLines(items));
}

void ListFile::SaveText(const std::string& text) const {
    FileSystem& fs = FileSystem::current();
    const std::string target = resolveLinks(m_name);
    if (target.empty())
        raiseCreate(errno);

    mode_t mode = 0666 & ~processUmask();
    struct stat status;
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            raiseCreate(EISDIR);
        if (!S_ISREG(status.st_mode))
            raiseCreate(EINVAL);
        // A file the user may not write stays as it is, although its folder would let a rename
        // replace it.
        FileHandle probe(fs.open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
        if (!probe.valid())
            raiseCreate(errno);
        mode = status.st_mode & 07777;
    }

    TemporaryFile temporary(target);
    if (!temporary.created())
        raiseCreate(errno);
    fs.fchmod(temporary.fd(), mode);

    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = fs.write(temporary.fd(), data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EWriteError("Stream write error");
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (fs.fsync(temporary.fd()) != 0 || !temporary.close())
        throw EWriteError("Stream write error");
    if (fs.rename(temporary.path().c_str(), target.c_str()) != 0)
        raiseCreate(errno);
    temporary.renamed();
    syncDirectory(directoryOf(target));
}

void ListFile::raiseCreate(int error) const {
    throw EFCreateError(FormatMessage("Cannot create file \"%s\". %s",
                                      {ExpandFileName(m_name), SystemErrorMessage(error)}));
}

void ListFile::raiseOpen(int error) const {
    throw EFOpenError(FormatMessage("Cannot open file \"%s\". %s",
                                    {ExpandFileName(m_name), SystemErrorMessage(error)}));
}
