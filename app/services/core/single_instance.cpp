#include "services/core/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zandel {
namespace {

QString userTag() {
  const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  return QString::number(qHash(QDir::homePath() + QLatin1Char('/') + user), 16);
}

QString lockFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

constexpr int kAnswerMs = 1000;

}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent),
      key_(key + QLatin1Char('-') + userTag()),
      lock_(lockFolder() + QLatin1Char('/') + key_ + QStringLiteral(".lock")) {
  // A lock is stale only when the process that took it is gone.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
  // Only a lock another process holds refuses the start: a lock file that
  // cannot be written at all must not keep the program from starting.
  if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError) {
    askRunningInstance();
    return false;
  }
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left behind by a crashed instance would refuse the name.
  QLocalServer::removeServer(key_);
  if (server_->listen(key_)) {
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* caller = server_->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        caller->disconnectFromServer();
        emit activationRequested();
      }
    });
  }
  return true;
}

void SingleInstance::askRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(key_);
  // Being accepted is the whole message.
  if (socket.waitForConnected(kAnswerMs)) socket.disconnectFromServer();
}

}  // namespace zandel
