/*
 * Simulates a removable drive with a tmpfs. whyUnavailable moves the calling thread into its own
 * mount namespace, so it has to run before a drive is constructed on that thread. After that,
 * mounted_ and kept_ record whether a drive is at the mount point and whether one is set aside,
 * and each operation returns early when its flag shows nothing to do.
 */
#include "second_drive.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zandel::engine::trash::testing {
namespace {

bool writeFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Closing flushes the text, so a write the kernel rejects shows in the stream's state.
  out.close();
  return static_cast<bool>(out);
}

std::optional<std::string> enterPrivateMounts() {
  // Read before unshare: inside a new user namespace the ids stay unmapped until the maps are
  // written.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWNS) != 0) {
    const std::string first = std::strerror(errno);
    // Without root: a user namespace of our own may mount, when the system allows it.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return "no private mount namespace (" + first + "; user namespace: " + std::strerror(errno) + ")";
    }
    // Without privileges, the kernel accepts gid_map only after setgroups is denied.
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return std::string("cannot map the user into its namespace");
    }
  }
  // A new namespace can inherit shared propagation, which would carry mounts back outside; MS_MOVE
  // also fails under a shared parent mount.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SecondDrive::whyUnavailable() {
  // The static runs this once per process; later calls reuse the first answer.
  static const std::optional<std::string> why = enterPrivateMounts();
  if (!why) return std::nullopt;
  return "cannot mount a second drive here: " + *why + "; run the tests as root or allow user namespaces";
}

SecondDrive::SecondDrive(std::filesystem::path mountPoint, std::uint64_t bytes)
    : mountPoint_(std::move(mountPoint)), bytes_(bytes) {
  std::filesystem::create_directories(mountPoint_);
  mount();
}

SecondDrive::~SecondDrive() {
  // A drive still set aside has its own mount, which unmount() does not cover.
  if (kept_) ::umount2(keptAt_.c_str(), MNT_DETACH);
  unmount();
}

void SecondDrive::mount() {
  if (mounted_) return;
  const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
  if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    throw std::runtime_error(std::string("cannot mount the second drive: ") + std::strerror(errno));
  }
  mounted_ = true;
}

void SecondDrive::unmount() {
  if (!mounted_) return;
  ::umount2(mountPoint_.c_str(), MNT_DETACH);
  mounted_ = false;
}

void SecondDrive::unplug() {
  if (!mounted_) return;
  keptAt_ = mountPoint_.string() + ".unplugged";
  std::filesystem::create_directories(keptAt_);
  // Moving the mount keeps the same tmpfs and its files, whereas unmounting would discard them.
  if (::mount(mountPoint_.c_str(), keptAt_.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
    throw std::runtime_error(std::string("cannot unplug the second drive: ") + std::strerror(errno));
  }
  mounted_ = false;
  kept_ = true;
}

void SecondDrive::plugBackIn() {
  if (!kept_) return;
  if (::mount(keptAt_.c_str(), mountPoint_.c_str(), nullptr, MS_MOVE, nullptr) != 0) {
    throw std::runtime_error(std::string("cannot plug the second drive back in: ") + std::strerror(errno));
  }
  mounted_ = true;
  kept_ = false;
}

}  // namespace zandel::engine::trash::testing
