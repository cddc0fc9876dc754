// Small review worlds for the tests: photos, groups and summaries built in a
// line, a host that records its message bars, and a decision writer that
// records the engine calls and can fail on a chosen one.
#pragma once

#include <QStringList>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screens/screen_test_support.h"
#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/review/review_decisions.h"
#include "screens/review/review_state.h"
#include "screens/review/review_tabs.h"

namespace zandel::testing {

struct PhotoSetup {
  bool keeper = false;
  std::optional<std::int64_t> takenAt;
  std::int64_t size = 1000;
  double blur = 500;
  bool unusable = false;
  std::optional<std::string> decision;
};

inline PhotoDto photo(std::int64_t id, PhotoSetup setup = {}) {
  PhotoDto p;
  p.id = id;
  p.path = "/photos/p" + std::to_string(id) + ".jpg";
  p.sizeBytes = setup.size;
  p.blurVariance = setup.blur;
  p.unusable = setup.unusable;
  p.suggestedKeep = setup.keeper;
  p.takenAt = setup.takenAt;
  p.decision = setup.decision;
  return p;
}

inline GroupDto group(std::int64_t id, const std::string& kind, std::vector<PhotoDto> photos, bool burst = false,
                      std::optional<double> similarity = std::nullopt) {
  return GroupDto{id, kind, burst, makeWireList(std::move(photos)), similarity};
}

inline ScanSummaryDto summary(std::vector<GroupDto> groups, std::vector<PhotoDto> screenshots = {},
                              std::vector<PhotoDto> unusable = {}, std::vector<PhotoDto> ungrouped = {}) {
  ScanSummaryDto s;
  s.groups = makeWireList(std::move(groups));
  s.screenshots = makeWireList(std::move(screenshots));
  s.unusable = makeWireList(std::move(unusable));
  s.ungrouped = makeWireList(std::move(ungrouped));
  return s;
}

// The tabs as the views read them, in one text: each tab with its label
// count, its listed groups (id, kind, photos in order, the summary group they
// came from) and its flat photos; then the initial tab and the live
// low-quality list.
inline std::string tabsText(const ReviewTabs& tabs) {
  std::ostringstream out;
  for (int i = 0; i < tabs.tabCount(); ++i) {
    const SwipeTabKind kind = *tabs.kindAt(i);
    out << tabViewName(kind).toStdString() << " (" << tabs.labelCount(kind) << ", " << tabs.visibleGroupCount(kind)
        << " listed):";
    for (const VisibleGroup& g : tabs.visibleGroups(kind)) {
      out << " [" << g.group.id << ' ' << g.group.kind << (g.group.isBurst ? " burst" : "")
          << (g.group.similarity ? " similarity" : "") << ':';
      for (const PhotoDto& p : *g.group.photos) out << ' ' << p.id;
      out << " of " << g.source.id << '/' << (g.source.photos ? g.source.photos->size() : 0) << ']';
    }
    for (const PhotoDto& p : tabs.flatPhotos(kind)) out << ' ' << p.id;
    out << '\n';
  }
  out << "initial " << tabs.initialTabIndex() << "; live low quality:";
  for (const PhotoDto& p : tabs.liveUnusable()) out << ' ' << p.id;
  return out.str();
}

class RecordingHost : public ReviewHost {
 public:
  bool shown = true;
  std::vector<ReviewMessage> messages;
  int clears = 0;
  bool isShown() const override { return shown; }
  void showMessage(const ReviewMessage& message) override { messages.push_back(message); }
  void clearMessages() override {
    ++clears;
    cleared = messages.size();
  }
  // Messages shown since the last clear.
  std::vector<ReviewMessage> live() const { return {messages.begin() + static_cast<long>(cleared), messages.end()}; }
  std::size_t cleared = 0;
};

// The engine's decision store as the writer sees it.
class RecordingWriter {
 public:
  QStringList calls;
  std::map<std::int64_t, std::optional<QString>> stored;
  int failAtCall = -1;  // 0-based number of the call that fails

  ReviewDecisions::DecisionWriter writer() {
    return [this](std::int64_t id, std::optional<QString> decision) -> QCoro::Task<> {
      const int number = static_cast<int>(calls.size());
      calls << QStringLiteral("%1 %2").arg(id).arg(decision.value_or(QStringLiteral("none")));
      if (number == failAtCall) throw std::runtime_error("engine refused");
      stored[id] = decision;
      co_return;
    };
  }
};

}  // namespace zandel::testing
