// Loading the engine library: where it is found, the compatibility stamp,
// and the state errors around initialisation.
#include "src/engine/engine_bridge.h"
#include "app/src/engine/scripted_bridge_test.h"
#include "app/src/engine/scripted_engine.h"
#include "src/engine/engine_calls.h"
#include "src/engine/engine_entry_point_error.h"
#include "src/engine/engine_library.h"
#include "src/engine/engine_panic.h"
#include "src/engine/engine_state_error.h"
#include "wire/calls/system_trash_available_call.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zandel {
namespace {

using testing::await;
using testing::ScriptedEngine;

// The bridge opens the same loaded library that `engine` drives, so the effects of init can be
// read back from the script: the host is marked ready, yet the list of recorded calls stays empty.
TEST(EngineBridgeTest, InitHandsTheHostInterfaceOverAndSendsNoCall) {
  ScriptedEngine engine;
  EngineBridge bridge([] { return ScriptedEngine::locationOf(); });
  EXPECT_FALSE(bridge.isInitialised());
  await(bridge.init());
  EXPECT_TRUE(bridge.isInitialised());
  EXPECT_TRUE(engine.hostReady());
  EXPECT_TRUE(engine.calls().empty());
  // locationOf splits the path into folder and file name and the bridge joins them again, so the
  // comparison needs the absolute form of the path.
  EXPECT_EQ(bridge.libraryDebugText(),
            "opened by full path " + QFileInfo(ScriptedEngine::libraryPath()).absoluteFilePath());
}

TEST(EngineBridgeTest, StampMismatchLeavesTheBridgeUninitialised) {
  // One above, one below and one far off: a check that only refused newer or only older stamps
  // would let one of these through.
  for (const std::int32_t offset : {1, -1, 1 << 20}) {
    // A fresh handle resets the script, so the stamp of the previous round is gone. The new stamp
    // has to be set before init, which is where it is compared.
    ScriptedEngine engine;
    engine.setStamp(engineCompatibilityStamp + offset);
    EngineBridge bridge([] { return ScriptedEngine::locationOf(); });
    try {
      await(bridge.init());
      ADD_FAILURE() << "init accepted stamp offset " << offset;
    } catch (const EngineStateError& e) {
      const std::string text = e.what();
      const auto app = text.find(std::to_string(engineCompatibilityStamp));
      const auto lib = text.find(std::to_string(engineCompatibilityStamp + offset));
      EXPECT_NE(app, std::string::npos) << text;
      EXPECT_NE(lib, std::string::npos) << text;
      EXPECT_LT(app, lib) << "the application's stamp comes first: " << text;
    }
    EXPECT_FALSE(bridge.isInitialised());
    // Besides reporting itself uninitialised, the bridge must refuse to give out its api. The host
    // must not be ready either, which shows that a wrong stamp stops init before the host
    // interface is handed over.
    EXPECT_THROW(bridge.api(), EngineStateError);
    EXPECT_FALSE(engine.hostReady());
  }
}

TEST(EngineBridgeTest, SecondInitFailsAndKeepsTheFirstState) {
  ScriptedEngine engine;
  EngineBridge bridge([] { return ScriptedEngine::locationOf(); });
  await(bridge.init());
  // The address is compared, not the content: code holding a reference from the first init must
  // still be using the live object after the refused second one.
  EngineApi* first = &bridge.api();
  EXPECT_THROW(await(bridge.init()), EngineStateError);
  EXPECT_EQ(&bridge.api(), first);
}

TEST(EngineBridgeTest, CallsBeforeInitFailAtOnceAndSendNothing) {
  ScriptedEngine engine;
  EngineBridge bridge([] { return ScriptedEngine::locationOf(); });
  // The free call functions take no bridge argument and reach it through the process-wide
  // instance. It is cleared again before the local bridge goes out of scope, or later calls would
  // find a dangling pointer.
  EngineBridge::setInstanceForTesting(&bridge);
  // Thrown by the call itself, not by a task that fails later.
  EXPECT_THROW(setDecision(1, QStringLiteral("keep")), EngineStateError);
  EXPECT_THROW(countKeptPhotos(), EngineStateError);
  EXPECT_THROW(systemTrashAvailable(QStringLiteral("/a")), EngineStateError);
  EXPECT_THROW(scanLibrary({}, ScanOptionsDto{}), EngineStateError);
  EngineBridge::setInstanceForTesting(nullptr);
  EXPECT_TRUE(engine.calls().empty());
}

TEST(EngineBridgeTest, UnloadableLibraryFailsInitWithTheLoadError) {
  // An existing but empty folder, together with a name the system search cannot find either, makes
  // both ways of loading fail. The lambda holds `empty` by reference, so it is declared before the
  // bridge.
  QTemporaryDir empty;
  EngineBridge bridge([&] {
    return EngineLibraryLocation(QStringLiteral("libzandel_absent_engine.so"), empty.path(), QDir::currentPath(),
                                 false);
  });
  try {
    await(bridge.init());
    ADD_FAILURE() << "init succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("libzandel_absent_engine.so"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(bridge.isInitialised());
}

TEST(EngineBridgeTest, MissingEntryPointNamesItAndHowTheLibraryWasOpened) {
  // This library still has to export the reset function, since the constructor calls it. What it
  // lacks is the entry point for synchronous dispatch.
  ScriptedEngine engine(ScriptedEngine::incompleteLibraryPath());
  auto library = EngineLibrary::open(ScriptedEngine::locationOf(ScriptedEngine::incompleteLibraryPath()));
  try {
    // Looking the symbol up directly on the library shows the lookup's own error type, which the
    // bridge turns into a panic in the second half of the test.
    library->entry<ZandelDispatchSyncFn>(ZANDEL_SYMBOL_DISPATCH_SYNC);
    ADD_FAILURE() << "lookup succeeded";
  } catch (const EngineEntryPointError& e) {
    const QString text = QString::fromUtf8(e.what());
    EXPECT_TRUE(text.contains(QLatin1String(ZANDEL_SYMBOL_DISPATCH_SYNC))) << e.what();
    EXPECT_TRUE(text.contains(library->debugText())) << e.what();
  }

  // The synchronous call reports it as an engine panic.
  EngineBridge bridge([] { return ScriptedEngine::locationOf(ScriptedEngine::incompleteLibraryPath()); });
  // Init must succeed here, so an absent dispatch function goes unnoticed until the first call
  // that needs it.
  await(bridge.init());
  try {
    bridge.api().call<SystemTrashAvailableCall>({.path = "/a"});
    ADD_FAILURE() << "call succeeded";
  } catch (const EnginePanic& e) {
    // The panic text begins with a fixed marker and still carries the symbol name, so the cause of
    // the failed lookup is not lost on the way.
    EXPECT_TRUE(e.message().startsWith(QLatin1String("EXECUTE_SYNC_ABORT "))) << e.what();
    EXPECT_TRUE(e.message().contains(QLatin1String(ZANDEL_SYMBOL_DISPATCH_SYNC))) << e.what();
  }
}

// Where the library is looked for. Copies of the scripted engine stand in
// for the engine in each folder.
class EngineLibraryLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDir_ = QDir::currentPath();
    // qgetenv returns an empty array for an unset variable as well as for an empty one. The flag
    // keeps them apart so that TearDown can restore exactly what was there.
    hadEnvironment_ = qEnvironmentVariableIsSet("ENGINE_LIBRARY_DIR");
    previousEnvironment_ = qgetenv("ENGINE_LIBRARY_DIR");
    // The tests resolve relative folders against the working directory. If the change fails, the
    // assertion skips the test body, while TearDown still runs and restores the saved values.
    ASSERT_TRUE(QDir::setCurrent(workingDir_.path()));
  }
  void TearDown() override {
    // Leaving the temporary folder comes first, because it is deleted with the fixture and some
    // systems refuse to remove a current directory.
    QDir::setCurrent(previousDir_);
    if (hadEnvironment_) {
      qputenv("ENGINE_LIBRARY_DIR", previousEnvironment_);
    } else {
      qunsetenv("ENGINE_LIBRARY_DIR");
    }
  }

  static QString fileName() { return QFileInfo(ScriptedEngine::libraryPath()).fileName(); }

  // Copies the scripted engine into `folder` and returns the copy's path.
  static QString placeCopy(const QString& folder) {
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(fileName());
    // QFile::copy does not overwrite, so a second copy into the same folder within one test would
    // fail this expectation.
    EXPECT_TRUE(QFile::copy(ScriptedEngine::libraryPath(), target));
    return QFileInfo(target).absoluteFilePath();
  }

  // The development folder is looked up below the working directory, hence the copy goes under the
  // temporary folder that SetUp made current.
  QString developmentCopy() {
    return placeCopy(QDir(workingDir_.path()).filePath(EngineLibraryLocation::developmentFolder()));
  }

  static QString debugTextOfLoading(const EngineLibraryLocation& location) {
    return EngineLibrary::open(location)->debugText();
  }

  QTemporaryDir workingDir_;
  QTemporaryDir libraryDir_;

 private:
  QString previousDir_;
  bool hadEnvironment_ = false;
  QByteArray previousEnvironment_;
};

TEST_F(EngineLibraryLocationTest, EnvironmentFolderWinsOverTheDevelopmentFolder) {
  // With a copy in both folders either could be loaded, so the path in the debug text is what
  // tells which one won.
  developmentCopy();
  const QString expected = placeCopy(libraryDir_.path());
  qputenv("ENGINE_LIBRARY_DIR", libraryDir_.path().toLocal8Bit());
  EXPECT_EQ(debugTextOfLoading(EngineLibraryLocation::fromEnvironment(fileName())), "opened by full path " + expected);
}

TEST_F(EngineLibraryLocationTest, RelativeEnvironmentFolderCountsFromTheWorkingDirectory) {
  const QString expected = placeCopy(QDir(workingDir_.path()).filePath(QStringLiteral("engine")));
  qputenv("ENGINE_LIBRARY_DIR", "engine");
  EXPECT_EQ(debugTextOfLoading(EngineLibraryLocation::fromEnvironment(fileName())), "opened by full path " + expected);
}

TEST_F(EngineLibraryLocationTest, EnvironmentFolderWithoutTheFileSkipsTheDevelopmentFolder) {
  // The development copy exists but must not be used: setting the variable replaces that folder
  // even when the named one turns out to be empty.
  developmentCopy();
  qputenv("ENGINE_LIBRARY_DIR", libraryDir_.path().toLocal8Bit());
  // The plain name goes to the system's search, which finds the program's own
  // folder through its RUNPATH.
  const QString text = debugTextOfLoading(EngineLibraryLocation::fromEnvironment(fileName()));
  EXPECT_TRUE(text.startsWith("opened by plain name " + fileName() + " after ")) << text.toStdString();
}

TEST_F(EngineLibraryLocationTest, DevelopmentFolderOnlyOutsideReleaseBuilds) {
  const QString development = developmentCopy();
  qunsetenv("ENGINE_LIBRARY_DIR");
  // This wording means that no folder was tried at all, unlike the "after" form, which follows a
  // failed attempt in a folder.
  const QString plain = "opened by plain name " + fileName() + " with no candidate folder";
#ifdef NDEBUG
  EXPECT_EQ(debugTextOfLoading(EngineLibraryLocation::fromEnvironment(fileName())), plain);
#else
  EXPECT_EQ(debugTextOfLoading(EngineLibraryLocation::fromEnvironment(fileName())),
            "opened by full path " + development);
#endif
  // Passing false turns the development folder off in both build types, although the copy placed
  // above is still there to be found.
  EXPECT_EQ(debugTextOfLoading(EngineLibraryLocation(fileName(), std::nullopt, QDir::currentPath(), false)), plain);
}

TEST(EngineLibraryFileNameTest, PlatformForm) {
#ifdef Q_OS_WIN
  EXPECT_EQ(EngineLibraryLocation::defaultFileName(), "zandel_bridge.dll");
#else
  EXPECT_EQ(EngineLibraryLocation::defaultFileName(), "libzandel_bridge.so");
#endif
}

}  // namespace
}  // namespace zandel
