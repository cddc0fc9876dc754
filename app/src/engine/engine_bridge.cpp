/*
 * Loads the engine library, checks that it matches the application and connects the two sides.
 * `init` must succeed before `api` is used; it hands the engine the functions through which
 * replies and events come back, and arranges the engine's shutdown callback. The bridge stores the
 * library and the call stub at the very end, so a failed start leaves it uninitialised.
 */
#include "src/engine/engine_bridge.h"

#include "src/engine/engine_events.h"
#include "src/engine/engine_library.h"
#include "src/engine/engine_state_error.h"
#include "src/engine/reply_port.h"
#include "zandel_bridge.h"

#include <QCoreApplication>

namespace zandel {
namespace {

// Returned by reference, so `setInstanceForTesting` can assign through it and `instance` can read
// it.
EngineBridge*& testInstance() {
  static EngineBridge* bridge = nullptr;
  return bridge;
}

// The engine receives the address of this table, so it has static storage and is not a local of
// `init`. Its first field is the table's own size in bytes.
const ZandelHostInterface kHostInterface{static_cast<std::int32_t>(sizeof(ZandelHostInterface)), &ReplyPort::post,
                                         &EngineEvents::receive};

// The engine's shutdown callback runs once, when the application object goes.
ZandelShutdownCallback g_shutdownCallback = nullptr;

void runShutdownCallback() {
  if (g_shutdownCallback) g_shutdownCallback(nullptr);
}

void registerShutdownCallback(ZandelShutdownCallback callback) {
  // A second registration is ignored, since another post routine would run the callback twice.
  if (g_shutdownCallback || !callback) return;
  g_shutdownCallback = callback;
  qAddPostRoutine(runShutdownCallback);
}

}  // namespace

EngineBridge::EngineBridge(LocateLibrary locate) : locate_(std::move(locate)) {}

EngineBridge::~EngineBridge() = default;

EngineBridge& EngineBridge::instance() {
  // Looked up first, so a test's bridge is used without constructing the real one.
  if (EngineBridge* bridge = testInstance()) return *bridge;
  static EngineBridge bridge;
  return bridge;
}

void EngineBridge::setInstanceForTesting(EngineBridge* bridge) { testInstance() = bridge; }

// Nothing is awaited inside, so the work is done when the call returns; an exception is held in
// the task and reaches whoever awaits it.
QCoro::Task<> EngineBridge::init() {
  if (api_) throw EngineStateError("The engine bridge is already initialised; it must not be initialised twice.");

  std::unique_ptr<EngineLibrary> library = EngineLibrary::open(locate_());
  // Compared before anything else in the library is called: with 5 expected and 6 reported, `init`
  // stops here and the library is closed again.
  const std::int32_t stamp = library->entry<ZandelCompatibilityStampFn>(ZANDEL_SYMBOL_COMPATIBILITY_STAMP)();
  if (stamp != engineCompatibilityStamp) {
    throw EngineStateError(QStringLiteral("The engine compatibility stamp differs: the application expects %1, the "
                                          "library reports %2. The two sides are out of sync and must be rebuilt "
                                          "together.")
                               .arg(engineCompatibilityStamp)
                               .arg(stamp)
                               .toStdString());
  }
  // The stub keeps a reference to the library object; moving the `unique_ptr` below leaves that
  // object where it is, so the reference stays valid.
  auto api = std::make_unique<EngineApi>(*library);

  library->entry<ZandelStorePostFunctionFn>(ZANDEL_SYMBOL_STORE_POST_FUNCTION)(&ReplyPort::post);
  // The notifier lives on this (the UI) thread before the engine can report anything to it.
  EngineEvents::instance();
  library->entry<ZandelInitHostInterfaceFn>(ZANDEL_SYMBOL_INIT_HOST_INTERFACE)(&kHostInterface);
  registerShutdownCallback(library->entry<ZandelShutdownCallbackFn>(ZANDEL_SYMBOL_SHUTDOWN_CALLBACK)());

  library_ = std::move(library);
  api_ = std::move(api);
  co_return;
}

EngineApi& EngineBridge::api() {
  if (!api_) throw EngineStateError("The engine bridge has not been initialised; call EngineBridge::init first.");
  return *api_;
}

QString EngineBridge::libraryDebugText() const { return library_ ? library_->debugText() : QString(); }

}  // namespace zandel
