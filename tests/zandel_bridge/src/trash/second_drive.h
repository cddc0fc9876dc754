// A small tmpfs mounted as a second drive. Mounting happens in a private
// mount namespace of the test process (the calling thread), so nothing shows
// outside it; where no namespace can be had, tests skip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zandel::engine::trash::testing {

class SecondDrive {
 public:
  // Why no drive can be mounted here; nothing when one can.
  static std::optional<std::string> whyUnavailable();

  SecondDrive(std::filesystem::path mountPoint, std::uint64_t bytes);
  ~SecondDrive();
  SecondDrive(const SecondDrive&) = delete;
  SecondDrive& operator=(const SecondDrive&) = delete;

  const std::filesystem::path& path() const { return mountPoint_; }
  // Plugs a fresh, empty drive in; unplugs it.
  void mount();
  void unmount();
  // Unplugs the drive and plugs the same one in again, its files kept meanwhile out of sight.
  void unplug();
  void plugBackIn();

 private:
  std::filesystem::path mountPoint_;
  std::filesystem::path keptAt_;
  std::uint64_t bytes_;
  bool mounted_ = false;
  bool kept_ = false;
};

}  // namespace zandel::engine::trash::testing
