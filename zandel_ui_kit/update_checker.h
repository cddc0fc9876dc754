// Asks the update site whether a newer version exists for this platform and
// keeps the answer where the screens can follow it.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "zandel_ui_kit/update_manifest.h"
#include "zandel_ui_kit/update_release.h"

namespace zandel {

enum class UpdateCheckStatus { idle, checking, upToDate, updateAvailable };

class UpdateChecker : public QObject {
  Q_OBJECT

 public:
  static constexpr char kPlatformKey[] = "windows-x64";
  static constexpr char kAppSlug[] = "app";

  struct Options {
    // Scheme and host of the update site; empty: no request is made.
    QString siteBase;
    // The running version and build number.
    QString version;
    QString buildNumber;
    // The longest wait for the whole answer.
    std::chrono::milliseconds timeout{5000};

    // The update site, version and build number this program was built with.
    static Options fromBuild();
  };

  explicit UpdateChecker(QString channel, QObject* parent = nullptr);
  UpdateChecker(QString channel, Options options, QObject* parent = nullptr);
  ~UpdateChecker() override;

  UpdateCheckStatus status() const { return status_; }
  // This platform's release while the status is updateAvailable.
  const std::optional<UpdateRelease>& release() const { return release_; }
  // The product name of the last manifest read.
  const std::optional<QString>& productName() const { return productName_; }
  const QString& channel() const { return channel_; }
  const QString& siteBase() const { return options_.siteBase; }

  // Runs one check; never fails. Any failure ends as upToDate.
  QCoro::Task<> check();

 signals:
  // After each status change.
  void changed();

 private:
  // The parsed manifest, or none for an answer other than 200; fails on a
  // network failure, the time-out or an invalid body.
  QCoro::Task<std::optional<UpdateManifest>> fetchManifest(QString platformKey, QString version, QString buildNumber);

  QString channel_;
  Options options_;
  UpdateCheckStatus status_ = UpdateCheckStatus::idle;
  std::optional<UpdateRelease> release_;
  std::optional<QString> productName_;
};

}  // namespace zandel
