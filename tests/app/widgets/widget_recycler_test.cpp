#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "widgets/widget_recycler.h"

namespace zandel {
namespace {

TEST(WidgetRecyclerTest, KeepsAKeysWidgetReusesReleasedOnesAndMakesNewOnesOnlyWhenThePoolIsEmpty) {
  QWidget parent;
  std::vector<QWidget*> released;
  WidgetRecycler<int, QWidget> recycler([&] { return new QWidget(&parent); },
                                        [&](QWidget* widget) { released.push_back(widget); });

  const auto first = recycler.take(1);
  const auto second = recycler.take(2);
  first.widget->show();
  second.widget->show();
  recycler.endPass();
  EXPECT_TRUE(first.needsBinding && second.needsBinding);
  EXPECT_EQ(recycler.createdCount(), 2u);

  // A pass keeps key 2 as it was bound; key 1 goes back, and the next pass's key 3 takes its widget.
  const auto kept = recycler.take(2);
  EXPECT_EQ(kept.widget, second.widget);
  EXPECT_FALSE(kept.needsBinding);
  recycler.endPass();
  EXPECT_EQ(released, (std::vector<QWidget*>{first.widget}));
  EXPECT_TRUE(first.widget->isHidden());
  const auto reused = recycler.take(3);
  EXPECT_EQ(reused.widget, first.widget);
  EXPECT_TRUE(reused.needsBinding);
  recycler.endPass();
  EXPECT_EQ(recycler.createdCount(), 2u);
  EXPECT_EQ(recycler.bound().size(), 1u);

  // New content: everything goes back, and the same key is bound afresh.
  recycler.releaseAll();
  EXPECT_TRUE(recycler.bound().empty());
  EXPECT_TRUE(recycler.take(3).needsBinding);
  EXPECT_EQ(recycler.createdCount(), 2u);
}

}  // namespace
}  // namespace zandel
