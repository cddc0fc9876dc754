/*
 * A check builds the manifest address from the platform key, version, build number and channel,
 * downloads it with a short-lived network client, parses it on a worker thread and compares the
 * offered version with the running one. check() owns the visible state and turns failures of the
 * fetch into upToDate, while fetchManifest() reports them by throwing and returns an empty
 * optional for an HTTP status other than 200. Both suspend, and the checker may be destroyed
 * meanwhile, so check() tests a QPointer before it touches members again.
 */
#include "zandel_ui_kit/update_checker.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>

#include "zandel/build_config.h"
#include "zandel_ui_kit/semantic_version.h"

namespace zandel {
namespace {

// A query value encoded as a form component: unreserved characters stay,
// spaces become "+", everything else is percent-encoded.
QString queryComponent(const QString& value) {
  // A literal plus is already "%2B" when the replacement runs, so it cannot be confused with a
  // space: "a b+c" becomes "a%20b%2Bc" and then "a+b%2Bc".
  return QString::fromLatin1(QUrl::toPercentEncoding(value).replace("%20", "+"));
}

// A manifest is a few kilobytes; a larger answer is not one, and reading or
// parsing it would only cost memory and time.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;

struct ParsedManifest {
  std::optional<UpdateManifest> manifest;
  QString error;  // why the bytes are no manifest
};

// Runs on a worker thread, so it works on its argument alone. A failure travels back as text in
// the result, and fetchManifest() turns it into an UpdateManifestError again.
ParsedManifest parseManifest(const QByteArray& bytes) {
  try {
    const std::optional<JsonValue> body = JsonValue::parse(bytes);
    if (!body || !body->isObject()) return {std::nullopt, QStringLiteral("update manifest is not a JSON object")};
    return {UpdateManifest::fromJson(*body), {}};
  } catch (const std::exception& error) {
    return {std::nullopt, QString::fromUtf8(error.what())};
  }
}

}  // namespace

UpdateChecker::Options UpdateChecker::Options::fromBuild() {
  Options options;
  options.siteBase = QString::fromUtf8(build::kUpdateSite);
  options.version = QString::fromLatin1(build::kVersion);
  options.buildNumber = QString::fromLatin1(build::kBuildNumber);
  return options;
}

UpdateChecker::UpdateChecker(QString channel, QObject* parent)
    : UpdateChecker(std::move(channel), Options::fromBuild(), parent) {}

// Trailing slashes are cut because fetchManifest() adds its own. A base of nothing but slashes
// ends up empty and counts as no site.
UpdateChecker::UpdateChecker(QString channel, Options options, QObject* parent)
    : QObject(parent), channel_(std::move(channel)), options_(std::move(options)) {
  while (options_.siteBase.endsWith(u'/')) options_.siteBase.chop(1);
}

UpdateChecker::~UpdateChecker() = default;

QCoro::Task<> UpdateChecker::check() {
  QPointer<UpdateChecker> self(this);
  status_ = UpdateCheckStatus::checking;
  emit changed();
  // A slot connected to changed() may have deleted the checker during the emit.
  if (!self) co_return;

  const QString platformKey = QString::fromLatin1(kPlatformKey);
  UpdateCheckStatus result = UpdateCheckStatus::upToDate;
  std::optional<UpdateRelease> found;
  try {
    const QString version = options_.version;
    const std::optional<UpdateManifest> manifest = co_await fetchManifest(platformKey, version, options_.buildNumber);
    if (!self) co_return;
    if (manifest) {
      // Stored even when the manifest offers this platform nothing; after a failed check the
      // previous name stays.
      productName_ = manifest->productName;
      const std::optional<UpdateRelease> release = (*manifest)[platformKey];
      if (release && isNewerVersion(release->latest, version)) {
        result = UpdateCheckStatus::updateAvailable;
        found = release;
      }
    }
  } catch (...) {
    // No network, a slow or bad answer: treated as up to date.
  }
  // Needed a second time: an exception skips the test inside the try block, and the checker may be
  // gone by then as well.
  if (!self) co_return;
  status_ = result;
  // Set before the emit so that slots see a matching status and release. Without an update, found
  // is empty and clears an earlier offer.
  release_ = std::move(found);
  emit changed();
}

QCoro::Task<std::optional<UpdateManifest>> UpdateChecker::fetchManifest(QString platformKey, QString version,
                                                                        QString buildNumber) {
  if (options_.siteBase.isEmpty()) throw std::runtime_error("no update site configured");
  QUrl url(options_.siteBase + u'/' + QLatin1String(kAppSlug) + QStringLiteral("/updates/manifest.json"));
  if (!url.isValid() || url.scheme().isEmpty()) throw std::runtime_error("update site is not an address");
  url.setQuery(QStringLiteral("p=") + queryComponent(platformKey) + QStringLiteral("&v=") + queryComponent(version) +
                   QStringLiteral("&b=") + queryComponent(buildNumber) + QStringLiteral("&c=") +
                   queryComponent(channel_),
               QUrl::StrictMode);

  // Copied before the first suspension; from here on no member is touched, since the checker may
  // not survive the wait.
  const std::chrono::milliseconds timeout = options_.timeout;
  // Declared before the reply, so the reply is destroyed first and the client, its parent, does
  // not delete it a second time.
  QNetworkAccessManager client;
  std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(url)));
  bool tooLarge = false;
  // An announced total stops an oversized body early; the total is -1 when unknown, so the
  // received count is tested too. The abort finishes the reply, and tooLarge tells that apart from
  // a normal end.
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                   [&tooLarge, raw = reply.get()](qint64 received, qint64 total) {
                     if (received > kMaxManifestBytes || total > kMaxManifestBytes) {
                       tooLarge = true;
                       raw->abort();
                     }
                   });
  auto watched = qCoro(reply.get());
  const bool finished = co_await watched.waitForFinished(timeout);
  if (!finished) {
    reply->abort();
    throw std::runtime_error("update manifest timed out");
  }
  if (tooLarge || reply->bytesAvailable() > kMaxManifestBytes)
    throw UpdateManifestError("update manifest is too large");
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without an HTTP status no answer arrived at all, for instance when the connection failed.
  if (!status.isValid()) throw std::runtime_error("update manifest request failed");
  if (status.toInt() != 200) co_return std::nullopt;
  // Parsed on a worker thread: the window stays responsive whatever the server sent.
  const QByteArray bytes = reply->read(kMaxManifestBytes);
  QFuture<ParsedManifest> parsing = QtConcurrent::run(parseManifest, bytes);
  const ParsedManifest parsed = co_await parsing;
  if (!parsed.manifest) throw UpdateManifestError(parsed.error.toStdString());
  co_return *parsed.manifest;
}

}  // namespace zandel
