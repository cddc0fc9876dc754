// One Zandel per user. Two processes would share the engine's data folder
// (the second could not open the trash) and the preferences, so a second
// start hands over to the first, which brings its window forward.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace zandel {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `key` names the instance; one per user (the lock lives in the user's
  // runtime or temporary folder, the socket name carries the user).
  explicit SingleInstance(QString key = QStringLiteral("zandel"), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the only one and now holds the claim (or no
  // claim can be written at all); false when another holds it, which has
  // then been asked to come forward.
  bool claim();

 signals:
  // Another start asked this instance to show its window.
  void activationRequested();

 private:
  void askRunningInstance();

  QString key_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace zandel
