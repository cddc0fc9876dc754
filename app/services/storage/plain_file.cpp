#include "services/storage/plain_file.h"

#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace zandel {

std::optional<QString> openPlainFile(QFile& file, const QString& path, FinalLink link) {
  file.close();
#ifndef _WIN32
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int noFollow = link == FinalLink::refuse ? O_NOFOLLOW : 0;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow);
  if (fd < 0 && errno == ELOOP && noFollow != 0) return QStringLiteral("a link, which is not followed");
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return QStringLiteral("not a plain file");
  }
  // A plain file reads the same either way; clear the flag for the readers.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return file.errorString();
  }
  return std::nullopt;
#else
  // No FIFOs among Windows files; devices have no plain-file attributes.
  const QFileInfo info(path);
  if (link == FinalLink::refuse && (info.isSymLink() || info.isJunction())) {
    return QStringLiteral("a link, which is not followed");
  }
  if (!info.isFile()) return QStringLiteral("not a plain file");
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  return std::nullopt;
#endif
}

}  // namespace zandel
