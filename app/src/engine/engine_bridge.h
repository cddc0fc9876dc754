// The engine library, loaded once per process: finds and opens the library,
// checks that it was built for this application and builds the call stubs.
#pragma once

#include "src/engine/engine_api.h"
#include "src/engine/engine_library_location.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zandel {

class EngineLibrary;

class EngineBridge {
 public:
  // Finds the library at init time; tests hand in their own location.
  using LocateLibrary = std::function<EngineLibraryLocation()>;

  explicit EngineBridge(LocateLibrary locate = [] { return EngineLibraryLocation::fromEnvironment(); });
  ~EngineBridge();
  EngineBridge(const EngineBridge&) = delete;
  EngineBridge& operator=(const EngineBridge&) = delete;

  // The process-wide bridge.
  static EngineBridge& instance();
  // Makes `bridge` the process-wide one (tests); nullptr restores the real one.
  static void setInstanceForTesting(EngineBridge* bridge);

  // Loads the library, checks its compatibility stamp and builds the api.
  // Fails with EngineStateError when called twice or on a stamp mismatch,
  // and with the platform's load error when the library cannot be opened.
  // A failure leaves the bridge uninitialised.
  QCoro::Task<> init();

  bool isInitialised() const { return api_ != nullptr; }
  // The call stubs; throws EngineStateError before `init` succeeded.
  EngineApi& api();
  // How the library was opened; empty before `init` succeeded.
  QString libraryDebugText() const;

 private:
  LocateLibrary locate_;
  std::unique_ptr<EngineLibrary> library_;
  std::unique_ptr<EngineApi> api_;
};

}  // namespace zandel
